#include "zor10/tevql04/rules.h"

#include <algorithm>
#include <vector>

#include "lib/bytes.h"

namespace zor10 {
namespace {

constexpr std::size_t group_row_size = 6;
constexpr std::size_t rule_row_size = 8;
// The head of the section: where its group, rule and message tables lie, and how many rows they have.
namespace bv_head {
inline constexpr std::size_t size = 28;
inline constexpr std::size_t group_table = 8;
inline constexpr std::size_t group_count = 12;
inline constexpr std::size_t rule_table = 14;
inline constexpr std::size_t message_table = 20;
inline constexpr std::size_t message_count = 24;
inline constexpr std::size_t text_area = 26;
}  // namespace bv_head

struct group_row {
    std::int16_t record_type;
    std::int16_t first;
    std::int16_t count;
};

struct rule_row {
    std::uint16_t program;
    std::uint16_t length;
    std::int16_t message;
};

struct raw_section {
    std::span<const std::uint8_t> bytes;
    std::size_t groups = 0;
    int group_count = 0;
    std::size_t rules = 0;
};

group_row read_group(const raw_section& bv, int g) {
    LeReader r(bv.bytes, bv.groups + static_cast<std::size_t>(g) * group_row_size);
    group_row row{};
    row.record_type = r.i16();
    row.first = r.i16();
    row.count = r.i16();
    return row;
}

rule_row read_rule(const raw_section& bv, int index) {
    LeReader r(bv.bytes, bv.rules + static_cast<std::size_t>(index) * rule_row_size);
    rule_row row{};
    row.program = r.u16();
    r.skip(2);
    row.length = r.u16();
    row.message = r.i16();
    return row;
}

// The group a record type looks up: the first row with its type. Case types have none of their own.
bool reachable_group(const raw_section& bv, int g) {
    const group_row row = read_group(bv, g);
    if (rectype::is_case(row.record_type)) return false;
    for (int earlier = 0; earlier < g; ++earlier)
        if (read_group(bv, earlier).record_type == row.record_type) return false;
    return true;
}

bool group_fits(const raw_section& bv, const group_row& row) {
    if (row.count <= 0) return true;
    if (row.first < 0) return false;
    const std::size_t end =
        bv.rules +
        (static_cast<std::size_t>(row.first) + static_cast<std::size_t>(row.count)) * rule_row_size;
    if (end > bv.bytes.size()) return false;
    for (int r = row.first; r < row.first + row.count; ++r) {
        const rule_row rule = read_rule(bv, r);
        if (std::size_t{rule.program} + rule.length > bv.bytes.size()) return false;
    }
    return true;
}

}  // namespace

namespace {

// The message table of the head, or false when its rows or its text area lie outside the section.
bool bind_messages(std::span<const std::uint8_t> section, msg_table& table) {
    bool ok = true;
    const std::size_t rows = le16_at(section, bv_head::message_table, ok);
    // The row count is a signed word: a negative count is an empty table, whose numbers all lack a text.
    const int count = std::max(
        0, static_cast<int>(static_cast<std::int16_t>(le16_at(section, bv_head::message_count, ok))));
    const std::size_t texts = le16_at(section, bv_head::text_area, ok);
    if (!ok || rows + static_cast<std::size_t>(count) * msg_row_size > section.size() ||
        texts > section.size())
        return false;
    table.rows = section.subspan(rows, static_cast<std::size_t>(count) * msg_row_size);
    table.count = count;
    table.texts = section.subspan(texts);
    return true;
}

// False when message n has a text that does not end inside the section. Numbers outside the table and
// rows without a text are the reporter's to judge when they are raised.
bool text_fits(const msg_table& table, int n) {
    if (!table.has_text(n)) return true;
    const std::size_t at = table.row(n).text_offset;
    return at < table.texts.size() && std::find(table.texts.begin() + static_cast<std::ptrdiff_t>(at),
                                                table.texts.end(), 0) != table.texts.end();
}

// Only the messages that bound rules raise are followed, and row 0, the position prefix, when one of
// them asks for it.
bool messages_fit(const bv_section& bv) {
    bool prefix = false;
    for (const rule_group& g : bv.groups) {
        for (int r = g.first; r < g.first + g.count; ++r) {
            const int n = bv.rules[static_cast<std::size_t>(r)].message;
            if (!text_fits(bv.messages, n)) return false;
            if (bv.messages.has_text(n) && (bv.messages.row(n).flags & mf::position) != 0) prefix = true;
        }
    }
    return !prefix || text_fits(bv.messages, 0);
}

// The groups that a record type can reach, each checked to lie with its rules inside the section.
bool bind_groups(const raw_section& raw, bv_section& bv) {
    for (int g = 0; g < raw.group_count; ++g) {
        if (!reachable_group(raw, g)) continue;
        const group_row row = read_group(raw, g);
        if (!group_fits(raw, row)) return false;
        bv.groups.push_back({row.record_type, row.first, std::max<int>(row.count, 0)});
        if (row.count > 0 && static_cast<std::size_t>(row.first + row.count) > bv.rules.size())
            bv.rules.resize(static_cast<std::size_t>(row.first + row.count));
    }
    return true;
}

// Decodes the program of every rule row that a group uses, once.
void decode_rules(const raw_section& raw, bv_section& bv) {
    std::vector<bool> decoded(bv.rules.size());
    for (const rule_group& g : bv.groups) {
        for (int r = g.first; r < g.first + g.count; ++r) {
            if (decoded[static_cast<std::size_t>(r)]) continue;
            decoded[static_cast<std::size_t>(r)] = true;
            const rule_row row = read_rule(raw, r);
            bv_rule& rule = bv.rules[static_cast<std::size_t>(r)];
            rule.code_at = bv.code.size();
            const rule_program program = decode_program(raw.bytes.subspan(row.program, row.length), bv.code);
            rule.code_count = bv.code.size() - rule.code_at;
            rule.string_pool = program.string_pool;
            rule.has_head = program.has_head;
            rule.message = row.message;
        }
    }
}

}  // namespace

int load_sect_bv(const rule_file& file, rule_engine& engine) {
    const std::span<const std::uint8_t> section = find_rule_section(file, "BV");
    if (section.size() < bv_head::size) return -1;
    bool ok = true;
    raw_section raw;
    raw.bytes = section;
    raw.groups = le16_at(section, bv_head::group_table, ok);
    raw.group_count = le16_at(section, bv_head::group_count, ok);
    raw.rules = le16_at(section, bv_head::rule_table, ok);
    if (!ok || raw.groups + static_cast<std::size_t>(raw.group_count) * group_row_size > section.size())
        return -1;
    bv_section bv;
    bv.bytes = section;
    if (!bind_messages(section, bv.messages) || !bind_groups(raw, bv)) return -1;
    decode_rules(raw, bv);
    if (!messages_fit(bv)) return -1;
    engine.bv = std::move(bv);
    return 0;
}

void reset_rules_data_set(rule_engine& engine) {
    reset_gnr_register(engine.gnrs);
    engine.left_out.fill(false);
    engine.damaged_rules = 0;
}

int run_rule_group(rule_engine& engine, const record& rec, const reporter& out, int record_type) {
    const bv_section& bv = engine.bv;
    if (rectype::is_case(record_type)) record_type = rectype::case_group;
    for (const rule_group& group : bv.groups) {
        if (group.record_type != record_type) continue;
        rule_context ctx{rec, engine.view, engine.gnrs};
        rule_run run{engine.vm, ctx};
        for (int r = group.first; r < group.first + group.count; ++r) {
            if (engine.left_out[static_cast<std::size_t>(r)]) continue;
            const bv_rule& rule = bv.rules[static_cast<std::size_t>(r)];
            const rule_program program{
                std::span<const rule_insn>(bv.code.data() + rule.code_at, rule.code_count), rule.string_pool,
                rule.has_head};
            const rule_result result = run_rule(run, program);
            if (result.end == rule_end::damaged || result.end == rule_end::too_long) {
                ++engine.damaged_rules;
                if (result.end == rule_end::too_long) engine.left_out[static_cast<std::size_t>(r)] = true;
                if (out.counts) out.counts->note_table_fault("BV");
            }
            if (result.fired()) out.emit_bv(out.owner, rule.message);
        }
        return 0;
    }
    return 0;
}

int check_rules(rule_engine& engine, record& rec, const reporter& out, int record_type) {
    reset_value_cache(engine.vm);
    clear_gnr_of_field(engine.view);
    measure_texts(rec, engine.view);
    if (rectype::is_case(record_type)) {
        set_case_class(rec, engine.view, record_type);
        register_gnrs(rec, engine.view, engine.gnrs, engine.suffixes, out);
        expand_multipliers(rec, engine.view, 0);
    }
    compute_part_bounds(rec, engine.view);
    run_rule_group(engine, rec, out, record_type);
    keep_loaded_value(engine.vm);
    return 0;
}

}  // namespace zor10
