/*
 * Turns a binary section into a checked grammar and walks through it record by record and field by
 * field. load_sect_sf proves every offset, list and name that can be reached and decodes them into
 * vectors; the functions after it index those vectors without testing again, so they may be used
 * only after a load that returned 0. A grammar_state holds the position: reset_grammar puts it on
 * the start row, enter_record_type follows the successors of the row, and advance_field those of
 * the current rule. The grammar keeps a view of the section, whose bytes must outlive it.
 */
#include "zor10/grammar.h"

#include <algorithm>

#include "lib/bytes.h"
#include "zor10/tevql04/record.h"

namespace zor10 {

namespace {

constexpr std::size_t rule_size = 14;
constexpr std::size_t desc_size = 12;
// Ends each list. may_end_mark is an entry of its own inside a successor list and says that the
// data or the record may stop here.
constexpr std::int16_t list_end = -1;

// The sizes of the section head and of each kind of row, and the byte offsets of their words.
namespace sf_section {
// Offsets in the head are 16-bit words that count bytes from the start of the section.
inline constexpr std::size_t size = 24;
inline constexpr std::size_t desc_table = 8;
inline constexpr std::size_t desc_count = 10;
inline constexpr std::size_t rectype_table = 12;
inline constexpr std::size_t rule_table = 16;
inline constexpr std::size_t list_area = 20;
inline constexpr std::size_t name_area = 22;
}  // namespace sf_section
namespace rectype_row {
// The word at offset 0 is the record type; rule and descriptor rows likewise begin with their
// field number, so those offsets have no constant.
inline constexpr std::size_t size = 8;
inline constexpr std::size_t first_rule = 2;
inline constexpr std::size_t rule_count = 4;
inline constexpr std::size_t successors = 6;
}  // namespace rectype_row
namespace rule_word {
inline constexpr std::size_t desc = 2;
inline constexpr std::size_t once = 6;
inline constexpr std::size_t kind = 10;
inline constexpr std::size_t successors = 12;
}  // namespace rule_word
namespace desc_word {
inline constexpr std::size_t min_len = 2;
inline constexpr std::size_t max_len = 4;
inline constexpr std::size_t type = 6;
inline constexpr std::size_t name = 8;
inline constexpr std::size_t checks = 10;
}  // namespace desc_word
// Field numbers 0 to 9999 get a direct table from number to descriptor row; the others are
// searched for.
constexpr int label_fields = 10000;

// A signed word of the section through the one checked reader: 0 outside it, which the loader's checks
// refuse before the grammar is used.
std::int16_t word(std::span<const std::uint8_t> s, std::size_t at) {
    return LeReader(s, at).i16();
}

// List indexes count words, not bytes: with list_at = 100, index 5 lies at byte 110.
std::size_t list_pos(const grammar& g, std::uint16_t index) {
    return g.list_at + 2 * static_cast<std::size_t>(index);
}

std::size_t row_pos(const grammar& g, int row) {
    return g.rectype_at + rectype_row::size * static_cast<std::size_t>(row);
}

// Rules of all record types share one table, and a type owns the run that starts at first. With
// first = 10, index 2 is rule 12 of the table.
std::size_t rule_pos(const grammar& g, int first, int index) {
    return g.rule_at + rule_size * static_cast<std::size_t>(first + index);
}

std::size_t desc_pos(const grammar& g, int row) {
    return g.desc_at + desc_size * static_cast<std::size_t>(row);
}

bool fits(const grammar& g, std::size_t at, std::size_t n) {
    // Subtracting instead of adding at + n avoids an overflow, and at must be tested first or the
    // subtraction would wrap. In 100 bytes, at = 98 leaves room for n = 2 but not for 4.
    return at <= g.section.size() && g.section.size() - at >= n;
}

// A NUL-terminated text that ends inside the section.
bool text_fits(const grammar& g, std::size_t at) {
    // Tested first because an iterator past the end of the section must not be formed.
    if (at >= g.section.size()) return false;
    return std::find(g.section.begin() + static_cast<std::ptrdiff_t>(at), g.section.end(), 0) !=
           g.section.end();
}

// A list of words that ends with -1 inside the section, each entry accepted by `ok`.
template <class Ok>
bool list_fits(const grammar& g, std::uint16_t index, Ok&& ok) {
    for (std::size_t at = list_pos(g, index);; at += 2) {
        // Also bounds the loop: a list without an end mark runs to the end of the section and is
        // refused there. The end mark itself is never shown to ok.
        if (!fits(g, at, 2)) return false;
        const std::int16_t v = word(g.section, at);
        if (v == list_end) return true;
        if (!ok(v)) return false;
    }
}

std::string_view text_at(const grammar& g, std::size_t at) {
    const auto* begin = reinterpret_cast<const char*>(g.section.data()) + at;
    std::size_t n = 0;
    while (at + n < g.section.size() && begin[n] != '\0') ++n;
    // A view into the section, not a copy, so it lives no longer than the section's bytes.
    return {begin, n};
}

bool desc_fits(const grammar& g, int row, bool with_checks) {
    if (row < 0 || row >= g.desc_count) return false;
    const std::size_t at = desc_pos(g, row);
    if (!text_fits(g, g.name_at + static_cast<std::uint16_t>(word(g.section, at + desc_word::name))))
        return false;
    // labels_fit needs the name alone; row_fits asks for the check list too, before any rule may
    // use the descriptor.
    if (!with_checks) return true;
    // The check list ends at its first negative value.
    for (std::size_t p = list_pos(g, static_cast<std::uint16_t>(word(g.section, at + desc_word::checks)));;
         p += 2) {
        if (!fits(g, p, 2)) return false;
        const std::int16_t k = word(g.section, p);
        if (k < 0) return true;
        // This limit lets check_content index check_table with the number without a test of its
        // own.
        if (k >= field_check_count) return false;
    }
}

// Decodes a descriptor row from the section bytes; every read stays inside the section.
field_desc decode_desc(const grammar& g, int row) {
    const std::size_t at = desc_pos(g, row);
    field_desc d;
    d.field = word(g.section, at);
    d.min_len = word(g.section, at + desc_word::min_len);
    d.max_len = word(g.section, at + desc_word::max_len);
    d.type = word(g.section, at + desc_word::type);
    d.name = text_at(g, g.name_at + static_cast<std::uint16_t>(word(g.section, at + desc_word::name)));
    const std::size_t list = list_pos(g, static_cast<std::uint16_t>(word(g.section, at + desc_word::checks)));
    std::size_t n = 0;
    while (list + 2 * n + 2 <= g.section.size() && word(g.section, list + 2 * n) >= 0) ++n;
    // Keeps the check numbers as raw bytes without the closing negative value. labels_fit decodes
    // descriptors whose list was not tested, so the loop above stops at the section's end and min
    // keeps subspan from starting beyond it.
    d.checks = g.section.subspan(std::min(list, g.section.size()), 2 * n);
    return d;
}

// A successor list of record-type rows: each entry the end mark or a row inside the section.
bool rectype_list_fits(const grammar& g, std::uint16_t index, std::vector<int>& rows) {
    return list_fits(g, index, [&](std::int16_t v) {
        if (v == may_end_mark) return true;
        // A negative row is refused before row_pos casts it to an unsigned size. No count of rows
        // is read from the head, so a row is good when its 8 bytes lie inside the section.
        if (v < 0 || !fits(g, row_pos(g, v), rectype_row::size)) return false;
        rows.push_back(v);
        return true;
    });
}

// The decoded row `row`, made when it is first needed.
record_type_row& row_entry(grammar& g, int row) {
    // Growing may move the vector, so a returned reference holds only until the next call.
    if (static_cast<std::size_t>(row) >= g.rows.size()) g.rows.resize(static_cast<std::size_t>(row) + 1);
    return g.rows[static_cast<std::size_t>(row)];
}

// Checks one record type with its rules and stores them decoded. The types that may follow it are
// added to next, which is how rows_fit finds further rows.
bool row_fits(grammar& g, int row, std::vector<int>& next, std::vector<bool>& desc_checked, int& max_rules) {
    const std::size_t at = row_pos(g, row);
    const int first = word(g.section, at + rectype_row::first_rule);
    const int count = word(g.section, at + rectype_row::rule_count);
    if (first < 0 || count < 0 ||
        !fits(g, rule_pos(g, first, 0), rule_size * static_cast<std::size_t>(count)))
        return false;
    // The largest count later sizes the occurrence counters in reset_grammar.
    max_rules = std::max(max_rules, count);
    // The vector only grows and keeps the numbering of the section's table, so a rule has the same
    // index in both. Slots that no reached record type owns stay at their defaults.
    if (g.rules.size() < static_cast<std::size_t>(first) + static_cast<std::size_t>(count))
        g.rules.resize(static_cast<std::size_t>(first) + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::size_t r = rule_pos(g, first, i);
        const int desc = word(g.section, r + rule_word::desc);
        // Has to come before the lookup in desc_checked, which is as long as the descriptor table.
        if (desc < 0 || desc >= g.desc_count) return false;
        // Many rules can share a descriptor; it is tested and decoded for the first of them only.
        if (!desc_checked[static_cast<std::size_t>(desc)]) {
            if (!desc_fits(g, desc, true)) return false;
            desc_checked[static_cast<std::size_t>(desc)] = true;
            g.descs[static_cast<std::size_t>(desc)] = decode_desc(g, desc);
        }
        const auto successors = static_cast<std::uint16_t>(word(g.section, r + rule_word::successors));
        // Successors of a rule count from the type's own first rule, so they must be below count:
        // a type with 4 rules may name 0 to 3.
        const bool ok = list_fits(g, successors,
                                  [&](std::int16_t v) { return v == may_end_mark || (v >= 0 && v < count); });
        if (!ok) return false;
        g.rules[static_cast<std::size_t>(first) + static_cast<std::size_t>(i)] = {
            word(g.section, r), static_cast<std::int16_t>(desc), word(g.section, r + rule_word::once),
            word(g.section, r + rule_word::kind), successors};
    }
    const auto successors = static_cast<std::uint16_t>(word(g.section, at + rectype_row::successors));
    if (!rectype_list_fits(g, successors, next)) return false;
    row_entry(g, row) = {word(g.section, at), first, count, successors};
    return true;
}

void enter_row(const grammar& g, grammar_state& s, int row) {
    const record_type_row& r = g.rows[static_cast<std::size_t>(row)];
    s.row = row;
    s.rules_first = r.rules_first;
    s.rules_count = r.rules_count;
    s.rule = 0;
    // Clears only the counters this type uses; later ones may hold old counts, but reads stop at
    // rules_count. reset_grammar must have sized the vector before.
    std::fill_n(s.occurrences.begin(), s.rules_count, std::int16_t{0});
}

const field_rule& rule_of(const grammar& g, const grammar_state& s, int index) {
    return g.rules[static_cast<std::size_t>(s.rules_first) + static_cast<std::size_t>(index)];
}

// The successor list of the current field rule, and of the current record type.
const std::int16_t* rule_successors(const grammar& g, const grammar_state& s) {
    // Lists are addressed by the same word index as in the section, because g.lists starts at
    // list_at.
    return &g.lists[rule_of(g, s, s.rule).successors];
}
const std::int16_t* row_successors(const grammar& g, const grammar_state& s) {
    return &g.lists[g.rows[static_cast<std::size_t>(s.row)].successors];
}

// The first entry of a successor list that `matches`, or list_end when none does.
template <class Match>
std::int16_t find_successor(const std::int16_t* list, Match&& matches) {
    // Needs no length, since the loader accepted only lists that end with list_end. A predicate
    // can still meet may_end_mark and must refuse it before using the entry as an index.
    for (;; ++list) {
        if (*list == list_end || matches(*list)) return *list;
    }
}

bool is_end_mark(std::int16_t v) {
    return v == may_end_mark;
}

// Every descriptor that get_field_label can find has a name inside the section.
bool labels_fit(grammar& g) {
    g.label_row.assign(label_fields, -1);
    for (int d = 0; d < g.desc_count; ++d) {
        const int f = word(g.section, desc_pos(g, d));
        // The first descriptor of a field number wins, as in the search of get_field_label; later
        // ones are skipped and get decoded only if a rule uses them.
        if (f < 0 || f >= label_fields || g.label_row[static_cast<std::size_t>(f)] >= 0) continue;
        if (!desc_fits(g, d, false)) return false;
        g.label_row[static_cast<std::size_t>(f)] = static_cast<std::int16_t>(d);
        g.descs[static_cast<std::size_t>(d)] = decode_desc(g, d);
    }
    // Fields outside 0-9999 are found by a search, which stops at their first descriptor: only that
    // one's name is checked.
    std::vector<std::int16_t> outside_seen;
    for (int d = 0; d < g.desc_count; ++d) {
        const std::int16_t f = word(g.section, desc_pos(g, d));
        if (f >= 0 && f < label_fields) continue;
        if (std::find(outside_seen.begin(), outside_seen.end(), f) != outside_seen.end()) continue;
        outside_seen.push_back(f);
        if (!desc_fits(g, d, false)) return false;
        g.descs[static_cast<std::size_t>(d)] = decode_desc(g, d);
    }
    return true;
}

// Every record-type row reachable from the start state fits, with its field rules; `max_rules` is the
// most rules of one of them. Of the start row only its successor list is read; its field rules count
// only when some successor list leads back to it.
bool rows_fit(grammar& g, int& max_rules) {
    std::vector<bool> row_seen;
    // Shared by all rows, so that a descriptor is tested with its checks once for the whole
    // grammar.
    std::vector<bool> desc_checked(static_cast<std::size_t>(g.desc_count), false);
    std::vector<int> todo;
    const auto start_successors =
        static_cast<std::uint16_t>(word(g.section, row_pos(g, 0) + rectype_row::successors));
    if (!rectype_list_fits(g, start_successors, todo)) return false;
    // Row 0 is stored with its type and successors, all that leaving it takes. If a successor list
    // leads back to it, row_fits fills the whole entry.
    record_type_row& start = row_entry(g, 0);
    start.type = word(g.section, row_pos(g, 0));
    start.successors = start_successors;
    while (!todo.empty()) {
        const int row = todo.back();
        todo.pop_back();
        if (static_cast<std::size_t>(row) >= row_seen.size())
            row_seen.resize(static_cast<std::size_t>(row) + 1);
        // Successor lists may form circles, and a row may be queued twice; without this test the
        // loop would not end.
        if (row_seen[static_cast<std::size_t>(row)]) continue;
        row_seen[static_cast<std::size_t>(row)] = true;
        if (!row_fits(g, row, todo, desc_checked, max_rules)) return false;
    }
    return true;
}

}  // namespace

int load_sect_sf(grammar& g, std::span<const std::uint8_t> section) {
    // Drops an earlier grammar before anything is tested. A return of -1 leaves this one partly
    // filled, so it must not be used.
    g = grammar{};
    if (section.size() < sf_section::size) return -1;
    g.section = section;
    // The casts keep large offsets positive: the word 0x9000 reads as -28672 and becomes 36864.
    g.desc_at = static_cast<std::uint16_t>(word(section, sf_section::desc_table));
    g.desc_count = static_cast<std::uint16_t>(word(section, sf_section::desc_count));
    g.rectype_at = static_cast<std::uint16_t>(word(section, sf_section::rectype_table));
    g.rule_at = static_cast<std::uint16_t>(word(section, sf_section::rule_table));
    g.list_at = static_cast<std::uint16_t>(word(section, sf_section::list_area));
    g.name_at = static_cast<std::uint16_t>(word(section, sf_section::name_area));
    // The whole descriptor table is proved here, so labels_fit can read the field number of any
    // row.
    if (!fits(g, g.desc_at, desc_size * static_cast<std::size_t>(g.desc_count))) return -1;
    if (!fits(g, row_pos(g, 0), rectype_row::size)) return -1;
    // The list area as words: every list that the checks below accept ends inside it.
    if (g.list_at < section.size()) {
        // The division drops an odd last byte, in step with list_fits, which wants both bytes of a
        // word.
        g.lists.resize((section.size() - g.list_at) / 2);
        for (std::size_t k = 0; k < g.lists.size(); ++k) g.lists[k] = word(section, g.list_at + 2 * k);
    }
    // Only the descriptors checked here are ever read: the rest stay empty.
    g.descs.assign(static_cast<std::size_t>(g.desc_count), field_desc{});
    int max_rules = 0;
    // Both steps fill descs; max_rules reaches the grammar only when both succeed.
    if (!labels_fit(g) || !rows_fit(g, max_rules)) return -1;
    g.max_rules = max_rules;
    return 0;
}

// Has to run after the load, whose max_rules sizes the counters, and before the first
// enter_record_type.
void reset_grammar(const grammar& g, grammar_state& s) {
    // The start row's field rules are never current: every record first leaves it by enter_record_type.
    s.occurrences.assign(static_cast<std::size_t>(g.max_rules) + 1, 0);
    s.row = 0;
    s.rules_first = 0;
    s.rules_count = 0;
    s.rule = 0;
}

int enter_record_type(const grammar& g, grammar_state& s, int type) {
    const std::int16_t row = find_successor(row_successors(g, s), [&](std::int16_t v) {
        return v != may_end_mark && g.rows[static_cast<std::size_t>(v)].type == type;
    });
    // On -1 the state is untouched, so the caller stays at the previous record type with its rule
    // and counters.
    if (row == list_end) return -1;
    enter_row(g, s, row);
    return 0;
}

int may_end_data(const grammar& g, const grammar_state& s) {
    // Success is may_end_mark here and in may_end_record, not 0, so callers should compare with
    // -1.
    return find_successor(row_successors(g, s), is_end_mark) == list_end ? -1 : may_end_mark;
}

int may_end_file(const grammar& g, const grammar_state& s) {
    return g.rows[static_cast<std::size_t>(s.row)].type == rectype::volume_trailer ? 0 : -1;
}

int advance_field(const grammar& g, grammar_state& s, int field) {
    // Right after reset_grammar, or in a type without rules, there is no current rule whose
    // successors could be read.
    if (s.rules_count == 0) return -1;
    // Only successors of the current rule are tried, so a field that the type has but does not
    // allow next gives -1 and leaves the rule as it was.
    const std::int16_t rule = find_successor(rule_successors(g, s), [&](std::int16_t v) {
        return v != may_end_mark && rule_of(g, s, v).field == field;
    });
    if (rule == list_end) return -1;
    s.rule = rule;
    return 0;
}

int may_end_record(const grammar& g, const grammar_state& s) {
    if (s.rules_count == 0) return -1;
    return find_successor(rule_successors(g, s), is_end_mark) == list_end ? -1 : may_end_mark;
}

// Ignores successor lists: it makes the first rule for the field current wherever it stands in the
// record type. Nothing changes when there is none.
int find_field_rule(const grammar& g, grammar_state& s, int field) {
    for (int i = 0; i < s.rules_count; ++i) {
        if (rule_of(g, s, i).field == field) {
            s.rule = i;
            return 0;
        }
    }
    return -1;
}

int count_occurrences(const grammar& g, const grammar_state& s, int field) {
    for (int i = 0; i < s.rules_count; ++i) {
        // When several rules name the same field, only the first one's counter is read, since
        // counters belong to rules and not to fields. 0 means not counted yet, -1 that the type
        // has no such rule.
        if (rule_of(g, s, i).field == field) return s.occurrences[static_cast<std::size_t>(i)];
    }
    return -1;
}

const field_rule& rule_at(const grammar& g, const grammar_state& s, int index) {
    return rule_of(g, s, index);
}

const field_desc& desc_at(const grammar& g, int row) {
    return g.descs[static_cast<std::size_t>(row)];
}

const field_desc& current_desc(const grammar& g, const grammar_state& s) {
    // Static, so the returned reference stays valid when no record type with rules has been
    // entered.
    static const field_desc none;
    if (s.rules_count == 0) return none;
    return desc_at(g, rule_of(g, s, s.rule).desc);
}

void count_current(grammar_state& s) {
    // Without rules the index s.rule stands for nothing, so there is no counter to raise.
    if (s.rules_count == 0) return;
    ++s.occurrences[static_cast<std::size_t>(s.rule)];
}

field_label_result get_field_label(const grammar& g, int field) {
    if (field >= 0 && field < label_fields) {
        const int row = g.label_row[static_cast<std::size_t>(field)];
        if (row < 0) return {};
        return {desc_at(g, row).name, true};
    }
    for (int d = 0; d < g.desc_count; ++d) {
        // Compares the raw word of the section, because descriptors that the loader left empty
        // have no field number in descs. The first match is the one that labels_fit decoded.
        if (word(g.section, desc_pos(g, d)) == field) return {desc_at(g, d).name, true};
    }
    return {};
}

std::string_view get_current_label(const grammar& g, const grammar_state& s) {
    return current_desc(g, s).name;
}

}  // namespace zor10
