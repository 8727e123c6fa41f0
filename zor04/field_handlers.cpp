/*
 * Carries what single fields say into the state that later fields, records and rules depend on,
 * with one handler for each slot of a table. The handlers share ctx.state and rely on the order of
 * the fields: 2001 opens the row that the next insurer fields fill, 1101 names the kind for 1102
 * and 1103, 9205 decides how 9206 is judged, and 4104 leaves the number that 4106 completes to a
 * key. Insurer numbers too long for the key get a short number, in the insurer list and in the
 * cases alike, so that both still meet. reset_check_state puts all this back to its start.
 */
#include "zor04/field_handlers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lib/numbers.h"
#include "lib/screen.h"
#include "lib/text.h"
#include "zor04/field_checks.h"
#include "zor04/main_screen.h"
#include "zor04/placeholders.h"
#include "zor04/record.h"
#include "zor04/report.h"

namespace zor04 {
namespace {

namespace msg {
inline constexpr int unknown_insurer = 7;       // Nicht angekündigte Kasse (Nr. %s)
inline constexpr int long_insurer_number = 13;  // Kassen-Nr. %ld (>5 Stellen)
inline constexpr int mask_field = 14;           // (no text)
inline constexpr int field_missing = 16;        // Feld '%s' fehlt
// Messages 18 to 20 go out through report_fatal, so the run ends with them.
inline constexpr int version_structure = 18;
inline constexpr int version_record_table = 19;
inline constexpr int version_field_table = 20;
inline constexpr int too_many_kinds = 21;
inline constexpr int unknown_kind = 22;
inline constexpr int unknown_status = 23;
inline constexpr int too_many_insurers = 24;  // Zu viele Krankenkassen (Maximum ist %d)
inline constexpr int insurer_twice = 32;      // Kasse-Nr. %ld ist mehrfach.
inline constexpr int ktug_missing = 37;       // Kostenträgeruntergruppe zu Kasse Nr. %ld fehlt
inline constexpr int wrong_extension = 46;    // Falsche Dateinamenerweiterung (%3.3s)
}  // namespace msg

constexpr int current_version = 4;
constexpr int stationary_referral = 26;
constexpr int quarter_width = 13;

void report(CheckContext& ctx, int number, std::initializer_list<FormatArg> args = {}) {
    report_message(ctx.reporter, number, args);
}

// Replaces the field content by "%05d\n": the checks then see the renumber_table insurer.
void rewrite_content(CheckContext& ctx, int number) {
    // The view points into the record's own buffer and holds until that buffer is written again.
    // Number 3 becomes "00003" and a line end. A handler's own `content` argument still shows the
    // old text afterwards.
    CurrentRecord& r = ctx.record;
    const std::size_t n = format_to(r.replaced_content, "%05d\n", {static_cast<std::int16_t>(number)});
    r.field_content = std::string_view(r.replaced_content.data(), n);
}

// Fields that only their format and rule checks judge.
void keep_practice_type(CheckContext&, int, std::string_view, const record_field_entry&) {}
void keep_software_version(CheckContext&, int, std::string_view, const record_field_entry&) {}
void keep_previous_quarter_cases(CheckContext&, int, std::string_view, const record_field_entry&) {}
void keep_password_field(CheckContext&, int, std::string_view, const record_field_entry&) {}
void ignore_field(CheckContext&, int, std::string_view, const record_field_entry&) {}

void keep_doctor_number(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    keep_text(ctx.state.doctor_number, content, 19);
}

// The three version fields of the package header: any version but the current one ends the run.
void check_version(CheckContext& ctx, std::string_view content, int message) {
    // Only the leading number is compared, so "04" passes like "4".
    if (leading_int(content) != current_version) report_fatal(ctx.reporter, message);
}
void check_version_structure(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    check_version(ctx, content, msg::version_structure);
}
void check_version_record_table(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    check_version(ctx, content, msg::version_record_table);
}
void check_version_field_table(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    check_version(ctx, content, msg::version_field_table);
}

// No field names this slot: the practice-data field it compares with stays empty.
void compare_mask_field(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    if (!content.empty()) report(ctx, msg::mask_field, {content});
}

void set_billing_quarter(CheckContext& ctx, int field, std::string_view content, const record_field_entry&) {
    remember_header_field(ctx.state.headers, field, content);
    const int v = leading_int(content);  // Q * 100 + YY
    // A running count of quarters, in which neighbours differ by 1 even across the turn of a year:
    // 494 gives 4 + 4 * 94 = 380 and 195 gives 1 + 4 * 95 = 381.
    ctx.practice.billing_quarter = static_cast<std::int16_t>(v / 100 + 4 * (v % 100));
    // The year comes first, so 394 becomes 94 * 10 + 3 = 943. set_case_quarter builds the same
    // form from the quarter of a case, which makes the two comparable.
    ctx.state.billing_quarter_code = static_cast<std::int16_t>((v % 100) * 10 + v / 100);
    print_field_at(doctor_column, quarter_row, content, quarter_width, attr::normal);
}

// Fields 2003-2005 of an insurer entry: the announced cases M, F and R.
constexpr int first_kasse_count = 2003, last_kasse_count = 2005;

// Field 2001: a new row for the insurer, under a number of its own when the number is too long for the
// insurer key. The last insurer that fits is taken whole; from the next one on none is.
void start_insurer_row(CheckContext& ctx, std::string_view content) {
    InsurerTable& t = ctx.state.insurers;
    // Tested before anything is written, so neither the rows nor the renumber table grow for an
    // insurer that is refused. The flag makes add_insurer_field turn away the fields that follow;
    // they would otherwise land in the last row.
    if (t.count == max_insurers) {
        t.full = true;
        report(ctx, msg::too_many_insurers, {static_cast<std::int16_t>(max_insurers)});
        return;
    }
    std::int32_t number = leading_long(content);
    if (number > largest_insurer_number) {
        // The short number is the position in this table counted from 1. The second long number
        // goes to index 1, raises renumber_count to 2 and is known as insurer 2 from then on.
        t.renumber_table[static_cast<std::size_t>(t.renumber_count++)] = number;
        rewrite_content(ctx, t.renumber_count);
        report(ctx, msg::long_insurer_number, {number});
        number = t.renumber_count;
    }
    // This looks back at the entry before the new one, so it has to come before `current` moves
    // on. Dividing the key by 100 removes the two places of the subgroup and leaves the insurer
    // number.
    if (!t.ktug_seen && t.current >= 0)
        report(ctx, msg::ktug_missing, {t.rows[static_cast<std::size_t>(t.current)].kasse_key / 100});
    t.current = t.count++;
    insurer_row& row = t.rows[static_cast<std::size_t>(t.current)];
    row = insurer_row{};
    // The subgroup is 0 for now; its own field adds it to the key later.
    set_kasse_key(t, t.current, make_kasse_key(number, 0));
}

// The further fields of an insurer entry fill the current row.
void fill_insurer_row(CheckContext& ctx, insurer_row& row, int field, std::string_view content) {
    InsurerTable& t = ctx.state.insurers;
    const std::int16_t value = leading_int(content);
    switch (field) {
        case field::kasse_name:  // from here on the insurer lacks its subgroup
            t.ktug_seen = false;
            break;
        case first_kasse_count:
        case first_kasse_count + 1:
        case last_kasse_count:
            row.counts[static_cast<std::size_t>(field - first_kasse_count)].soll = value;
            break;
        case field::kasse_fee_schedule:  // taken as the insurer group
            row.insurer_group = value;
            break;
        case field::kasse_billing_kind:  // 1-3 settles the group
            if (value == 1) row.insurer_group = 0;
            if (value == 2) row.insurer_group = 1;
            // A group of 3 taken from the fee schedule is kept. Fee schedule 3 and then billing
            // kind 3 leave 3, fee schedule 1 and then kind 3 give 2, but kind 1 gives 0 whatever
            // was there.
            if (value == 3 && row.insurer_group != 3) row.insurer_group = 2;
            break;
        case field::kasse_subgroup: {  // completes the insurer key
            t.ktug_seen = true;
            // The key of insurer 12345 goes from 1234500 to 1234507 with subgroup 7. The sum is
            // formed unsigned because an overlong subgroup could overflow a signed one, which is
            // undefined behaviour.
            set_kasse_key(t, t.current,
                          static_cast<std::int32_t>(static_cast<std::uint32_t>(row.kasse_key) +
                                                    static_cast<std::uint32_t>(leading_long(content))));
            const int first = find_insurer(t, row.kasse_key);
            // The current row has this key itself, so only a hit in an earlier row is a
            // repetition. The same insurer number with another subgroup has another key and is
            // accepted.
            if (first >= 0 && first < t.current) report(ctx, msg::insurer_twice, {row.kasse_key / 100});
            break;
        }
        default:
            break;
    }
}

void add_insurer_field(CheckContext& ctx, int field, std::string_view content) {
    // Once the table is full, each further insurer field gives message 24, not just the 2001 that
    // did not fit.
    if (ctx.state.insurers.full) {
        report(ctx, msg::too_many_insurers, {static_cast<std::int16_t>(max_insurers)});
        return;
    }
    if (field == field::kasse_number) {
        start_insurer_row(ctx, content);
        return;
    }
    insurer_row* row = current_row(ctx.state.insurers);
    if (row == nullptr) return;  // before any 2001: no row to fill
    fill_insurer_row(ctx, *row, field, content);
}

void insurer_field(CheckContext& ctx, int field, std::string_view content, const record_field_entry&) {
    add_insurer_field(ctx, field, content);
}

// Needs the number that map_case_insurer_number left from 4104. Number 12345 with subgroup 7 is
// looked up as 1234507, and `current` then stands for the row of the case's insurer, or is
// negative if there is none.
void find_case_insurer(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    InsurerTable& t = ctx.state.insurers;
    const std::int32_t number = ctx.state.current_case.insurer_number;
    if (number > largest_insurer_number) {
        t.current = -1;  // message 7 came with its 4104
        return;
    }
    const std::int32_t key = make_kasse_key(number, leading_long(content));
    t.current = find_insurer(t, key);
    if (t.current < 0) {
        std::array<char, 24> text{};
        report(ctx, msg::unknown_insurer, {format_insurer_number(text, key)});
    }
}

void add_billing_kind(CheckContext& ctx, int field, std::string_view content, const record_field_entry&) {
    CheckState& s = ctx.state;
    // The rules get the value even if the kind is refused below.
    remember_header_field(s.headers, field, content);
    // Accepted fields are counted, not different kinds, so a kind named twice takes two places. A
    // refused field leaves current_kind as it was.
    if (s.accepted_kinds >= billing_kinds) {
        report(ctx, msg::too_many_kinds);
        return;
    }
    const int v = leading_int(content);
    if (v < 1 || v > billing_kinds) {
        report(ctx, msg::unknown_kind, {content});
        return;
    }
    ++s.accepted_kinds;
    s.current_kind = static_cast<std::int16_t>(v);
}

void keep_package_split(CheckContext& ctx, int field, std::string_view content, const record_field_entry&) {
    // Kept twice: this copy is for check_file_extension, the one among the headers is for the
    // rules.
    ctx.state.package_split = leading_int(content);
    remember_header_field(ctx.state.headers, field, content);
}

// Compares the first three characters without regard to case, so "RVO" equals "rvo" and anything
// after the third is ignored.
bool same_letters(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (lower_ascii(char_at(a, i)) != lower_ascii(char_at(b, i))) return false;
    }
    return true;
}

void check_file_extension(CheckContext& ctx, int field, std::string_view content, const record_field_entry&) {
    remember_header_field(ctx.state.headers, field, content);
    std::string_view expected;
    // Needs 9205 before this field. With a split of 1 the extension is "ges" whatever the content
    // says; otherwise the content chooses, and 2 gives index 1, "ekk". Content outside the range
    // leaves `expected` empty, and no message 46 follows.
    if (ctx.state.package_split == 1) {
        expected = "ges";
    } else {
        const int v = leading_int(content);
        if (v >= 1 && v <= billing_kinds)
            expected = std::array<std::string_view, 3>{"rvo", "ekk", "skt"}[static_cast<std::size_t>(v - 1)];
    }
    // Drops the dot. The file name must have been filled in before, since substr(1) throws on an
    // empty extension.
    const std::string_view letters = ctx.position.name.extension().substr(1);
    if (!expected.empty() && !same_letters(letters, expected)) report(ctx, msg::wrong_extension, {letters});
}

void set_case_quarter(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    const int v = leading_int(content);  // Q * 100 + YY
    // Same form as billing_quarter_code: 394 becomes 943.
    ctx.state.current_case.case_quarter_code = static_cast<std::int16_t>((v % 100) * 10 + v / 100);
}

void set_insured_status(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    CaseState& c = ctx.state.current_case;
    c.status = 0;
    const int v = leading_int(content);
    // The number is tested before the first character; otherwise "12" would pass as status 1
    // because of its first digit. A value refused here leaves the status at 0.
    if (v != 1 && v != 3 && v != 5) {
        report(ctx, msg::unknown_status, {content});
        return;
    }
    switch (char_at(content, 0)) {
        case '1':
            c.status = 0;
            break;
        case '3':
            c.status = 1;
            break;
        case '5':
            c.status = 2;
            break;
        // A leading zero ends here too: "03" has the value 3 but starts with '0'. Unlike a wrong
        // number, such a spelling leaves the status at -1.
        default:  // 1, 3 or 5 written with a sign or a blank
            c.status = -1;
            report(ctx, msg::unknown_status, {content});
            break;
    }
}

// Repeats for a case the renumbering done for the insurer list. If 1234567 was the second long
// number there, k is 2, the checks see "00002" and the case gets insurer number 2, which leads to
// the same key as the row.
void map_case_insurer_number(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    std::int32_t number = leading_long(content);
    if (number > largest_insurer_number) {
        const int k = renumbered_position(ctx.state.insurers, number);
        if (k == 0) {
            // The number stays too large on purpose of the next step: find_case_insurer recognises
            // it by its size and does not report the same insurer again.
            report(ctx, msg::unknown_insurer, {content});
        } else {
            rewrite_content(ctx, k);
            number = k;
        }
    }
    ctx.state.current_case.insurer_number = number;
}

void set_referral_stationary(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    // Other record types leave the flag untouched, whatever their 4239 says.
    if (ctx.record.type == record_type::u_schein) {
        ctx.state.current_case.stationary = leading_int(content) == stationary_referral;
    }
}

void keep_doctor_name(CheckContext& ctx, int, std::string_view content, const record_field_entry&) {
    // The first name wins; later ones are ignored until reset_check_state clears the flag.
    if (ctx.state.doctor_name_kept) return;
    keep_text(ctx.state.doctor_name, content, 29);
    ctx.state.doctor_name_kept = true;
}

void keep_header_field(CheckContext& ctx, int field, std::string_view content, const record_field_entry&) {
    remember_header_field(ctx.state.headers, field, content);
}

// The totals of the billing kind that the last 1101 named; without one, message 16 names field 1101.
BillingKindTotals* announced_kind(CheckContext& ctx) {
    CheckState& s = ctx.state;
    // The kind itself is the index, without subtracting 1, as add_billing_kind stores values from
    // 1 on. A negative value means that no kind is open.
    if (s.current_kind >= 0) return &s.kinds[static_cast<std::size_t>(s.current_kind)];
    report(ctx, msg::field_missing, {get_field_name(ctx.tables, field::billing_kind)});
    return nullptr;
}

// Serves two fields: 1102 sets the announced number of cases for the open kind, while each 4107
// counts one case for the kind in its content. A 4107 with 2 raises kinds[2].ist_cases by 1; one
// out of range is not counted and gives no message here.
void count_billing_kind_cases(CheckContext& ctx, int field, std::string_view content,
                              const record_field_entry&) {
    CheckState& s = ctx.state;
    const int v = leading_int(content);
    if (field == field::kind_cases) {
        if (BillingKindTotals* t = announced_kind(ctx)) t->soll_cases = static_cast<std::int16_t>(v);
    } else if (v >= 1 && v <= billing_kinds) {
        ++s.kinds[static_cast<std::size_t>(v)].ist_cases;
    }
}

void count_billing_kind_insurers(CheckContext& ctx, int field, std::string_view content,
                                 const record_field_entry&) {
    CheckState& s = ctx.state;
    const int v = leading_int(content);
    if (field == field::kind_insurers) {
        if (BillingKindTotals* t = announced_kind(ctx)) {
            t->soll_insurers = static_cast<std::int16_t>(v);
            // 1103 closes the kind, so 1102 has to come before it. A further 1102 or 1103 without
            // a new 1101 gives message 16.
            s.current_kind = -1;
        }
        return;
    }
    // Counted before the insurer table is asked, so an insurer that no longer fits is still part
    // of the total.
    if (v >= 1 && v <= billing_kinds) ++s.kinds[static_cast<std::size_t>(v)].ist_insurers;
    // 2007 is an insurer field as well: the same content goes on to the current row and settles
    // its insurer group.
    add_insurer_field(ctx, field, content);
}

// The place in the array is the slot number, so entries must not be moved or taken out. If entries
// were missing at the end, the remaining slots would hold null pointers without an error from the
// compiler.
constexpr std::array<FieldHandler, field_handler_slots> handlers{
    &keep_doctor_number,           // 0: 0201
    &check_version_structure,      // 1: 9210
    &check_version_record_table,   // 2: 9211
    &check_version_field_table,    // 3: 9212
    &keep_practice_type,           // 4: 0202
    &compare_mask_field,           // 5: no field
    &keep_software_version,        // 6: 0101
    &set_billing_quarter,          // 7: 9204
    &insurer_field,                // 8: 2001-2006, 2008, 2009
    &find_case_insurer,            // 9: 4106
    &add_billing_kind,             // 10: 1101
    &keep_package_split,           // 11: 9205
    &check_file_extension,         // 12: 9206
    &set_case_quarter,             // 13: 4101
    &set_insured_status,           // 14: 3108
    &keep_previous_quarter_cases,  // 15: 9208
    &keep_password_field,          // 16: 9201
    &map_case_insurer_number,      // 17: 4104
    &set_referral_stationary,      // 18: 4239
    &ignore_field,                 // 19: 9203
    &keep_doctor_name,             // 20: 0203
    &keep_header_field,            // 21: 9104
    &count_billing_kind_cases,     // 22: 1102, 4107
    &count_billing_kind_insurers,  // 23: 1103, 2007
};

}  // namespace

std::span<const FieldHandler, field_handler_slots> field_handlers() {
    return handlers;
}

void set_field_handlers(CheckState& state, std::span<const FieldHandler, field_handler_slots> table) {
    state.handlers = table;
}

// Touches the check state and the practice data but not the tables, the settings or the file
// position. It also installs the standard handlers, so another table has to be set after this
// call, not before it.
void reset_check_state(CheckContext& ctx) {
    CheckState& s = ctx.state;
    reset_header_fields(s.headers);
    clear_insurers(s.insurers);
    s.kinds = {};
    s.accepted_kinds = 0;
    // -1 and not 0, because announced_kind takes any value from 0 on as an open kind.
    s.current_kind = -1;
    s.package_split = 0;
    s.billing_quarter_code = 0;
    s.current_case = CaseState{};
    // All bits set until set_rule_context chooses the mask of the first record.
    s.rule_context = 0xFFFFFFFF;
    s.fields.list = nullptr;
    s.doctor_number.fill('\0');
    s.doctor_name.fill('\0');
    s.doctor_name_kept = false;
    s.clean_pending = false;
    s.clean_line = 0;
    ctx.practice = PracticeData{};
    set_field_handlers(s, field_handlers());
}

}  // namespace zor04
