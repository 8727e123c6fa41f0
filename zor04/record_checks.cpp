#include "zor04/record_checks.h"

#include "lib/numbers.h"
#include "lib/services.h"
#include "lib/text.h"
#include "zor04/field_checks.h"
#include "zor04/field_handlers.h"
#include "zor04/record.h"
#include "zor04/record_totals.h"
#include "zor04/report.h"

namespace zor04 {
namespace {

namespace msg {
inline constexpr int unknown_record_type = 2;  // Satzkennung unbekannt (%d)
inline constexpr int line_length = 5;          // Zeilenlänge falsch : '%-20.20s'
inline constexpr int unknown_field = 9;        // Feld '%s' unbekannt
inline constexpr int sort_fields_missing = 10;
inline constexpr int record_length = 15;    // Falsche Satzlänge (Satzart %04d)
inline constexpr int field_missing = 16;    // Feld '%s' fehlt
inline constexpr int field_empty = 17;      // Feld '%s' ist leer
inline constexpr int field_repeated = 33;   // Feld '%s' mehrfach
inline constexpr int line_incomplete = 43;  // Zeilenlänge oder Satzkennung unvollständig!
}  // namespace msg

constexpr int content_start = 7;  // the content begins with a line's 8th character
constexpr int shortest_line = 8;  // length, field number and the line feed
constexpr int untrimmed_field = 207;

// The content of a line from its 8th character on, or an empty text.
std::string_view content_of(std::string_view line) {
    return line.size() > content_start ? line.substr(content_start) : std::string_view{};
}

// A line without its line feed. A last line without one keeps its last character.
std::string_view without_line_feed(std::string_view line) {
    return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

// What a field handler gets: the line trimmed of blanks and control bytes at both ends (except field
// 0207) before its 8th character is found.
std::string_view handler_content(const line_table& lines, int i, int field) {
    const std::string_view bare = without_line_feed(lines.line(i));
    return content_of(field == untrimmed_field ? bare : trimmed(bare));
}

void check_record_length(CheckContext& ctx, int record_type) {
    const line_table& lines = ctx.record.lines;
    if (lines.line_count < 2 || lines.field(1) != field::record_length) {
        // A record of one line has no second line: the message stands at its own line.
        const int at = lines.line_count < 2 ? 0 : 1;
        ctx.position.message_line = lines.entries[static_cast<std::size_t>(at)].line_number;
        report_message(ctx.reporter, msg::field_missing, {get_field_name(ctx.tables, field::record_length)});
        return;
    }
    const line_entry& last = lines.entries[static_cast<std::size_t>(lines.line_count - 1)];
    // The rule adds 16-bit words, the filler count among them, so it holds in 16 bits: a record with
    // more than 64 KB of filler lines still matches its true length.
    const auto length =
        static_cast<std::uint16_t>(last.offset + last.length + lines.line_count + lines.skipped_9901_bytes);
    if (static_cast<std::uint16_t>(leading_long(lines.content(1))) != length) {
        report_message(ctx.reporter, msg::record_length, {static_cast<std::int16_t>(record_type)});
    }
}

void check_line(CheckContext& ctx, int i) {
    CurrentRecord& r = ctx.record;
    const line_entry& entry = r.lines.entries[static_cast<std::size_t>(i)];
    ctx.position.message_line = entry.line_number;
    const std::string_view line = r.lines.line(i);
    if (entry.length < shortest_line) {
        report_message(ctx.reporter, msg::line_incomplete);
        return;
    }
    const std::string_view bare = without_line_feed(line);
    if (line_declared_length(line) != entry.length + 1) {
        report_message(ctx.reporter, msg::line_length, {bare});
    }
    r.field_content = content_of(bare);
    if (r.field_content.find_first_not_of(' ') == std::string_view::npos) {
        report_message(ctx.reporter, msg::field_empty, {get_field_name(ctx.tables, entry.field)});
    }
    if (entry.field == field::record_type) {
        check_field(ctx, format_row_record_type, i);
    } else if (entry.field == field::record_length) {
        check_field(ctx, format_row_record_length, i);
    } else {
        dispatch_field(ctx, entry.field, i);
    }
}

}  // namespace

int check_one_record(CheckContext& ctx, std::int16_t record_type) {
    const line_table& lines = ctx.record.lines;
    ctx.record.type = record_type;
    report_message(ctx.reporter, 0);
    ctx.position.message_line = lines.entries[0].line_number;
    if (record_type > record_type::last_non_case && record_type < 199) begin_case(ctx, record_type);
    if (select_record_type(ctx, record_type) != 0) return -1;
    check_record_length(ctx, record_type);
    set_rule_context(ctx, record_type);
    for (int i = 0; i < lines.line_count; ++i) check_line(ctx, i);
    end_record(ctx, record_type);
    check_field_presence(ctx);
    return 0;
}

int select_record_type(CheckContext& ctx, int record_type) {
    const record_field_list* list = find_field_list(ctx.tables, record_type);
    if (list == nullptr) {
        report_message(ctx.reporter, msg::unknown_record_type, {static_cast<std::int16_t>(record_type)});
        return -1;
    }
    FieldCounts& f = ctx.state.fields;
    f.list = list;
    f.counts.assign(list->rows.size(), 0);
    f.mandatory_missing = list->mandatory_rows;
    f.over_most = false;
    return 0;
}

void dispatch_field(CheckContext& ctx, int field, int line) {
    FieldCounts& f = ctx.state.fields;
    const record_field_entry* found = find_field_row(*f.list, field);
    if (found == nullptr) {
        report_message(ctx.reporter, msg::unknown_field, {get_field_name(ctx.tables, field)});
        return;
    }
    const record_field_entry& row = *found;
    if (row.handler >= 0) {
        const std::string_view content = handler_content(ctx.record.lines, line, field);
        ctx.state.handlers[static_cast<std::size_t>(row.handler)](ctx, field, content, row);
    }
    if (row.format >= 0) check_field(ctx, row.format, line);
    std::int16_t& count = f.counts[static_cast<std::size_t>(found - f.list->rows.data())];
    ++count;
    if (count == 1 && row.presence == presence_mandatory) --f.mandatory_missing;
    if (row.max_count > 0 && count > row.max_count) f.over_most = true;
}

void check_field_presence(CheckContext& ctx) {
    const FieldCounts& f = ctx.state.fields;
    if (f.mandatory_missing == 0 && !f.over_most) return;
    bool insured_name_missing = false;
    bool family_name_missing = false;
    for (const std::uint16_t i : f.list->counted_rows) {
        const record_field_entry& row = f.list->rows[static_cast<std::size_t>(i)];
        const std::int16_t count = f.counts[static_cast<std::size_t>(i)];
        if (row.presence == presence_mandatory && count == 0 && row.field != field::kasse_subgroup) {
            report_message(ctx.reporter, msg::field_missing, {get_field_name(ctx.tables, row.field)});
            if (row.field == field::name) insured_name_missing = true;
            if (row.field == field::member_name) family_name_missing = true;
            if (row.field == field::insured_status || row.field == field::case_quarter ||
                row.field == field::case_insurer) {
                report_message(ctx.reporter, msg::sort_fields_missing);
            }
        }
        if (row.max_count > 0 && count > row.max_count) {
            report_message(ctx.reporter, msg::field_repeated, {get_field_name(ctx.tables, row.field)});
        }
    }
    if (ctx.record.type > record_type::last_non_case && insured_name_missing && family_name_missing) {
        report_message(ctx.reporter, msg::sort_fields_missing);
    }
}

}  // namespace zor04
