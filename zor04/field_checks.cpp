/*
 * Judges the field lines of a record one at a time and reports each finding through ctx.reporter.
 * set_rule_context has to run first for each record: it picks the mask that rule_env hands to the
 * rule checks and whose lowest bit switches on the fee-number justifications. check_field then
 * takes the content from the record, runs either the rules of the format row or the plain format
 * test, and for a fee number may go on to the lines below it. Header values remembered on the way
 * reach the rules through the same RuleEnv.
 */
#include "zor04/field_checks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lib/numbers.h"
#include "zor04/case_subtype.h"
#include "zor04/format_tests.h"
#include "zor04/record.h"
#include "zor04/report.h"
#include "zor04/settings.h"

namespace zor04 {
namespace {

namespace msg {
inline constexpr int rule_violated = 44;  // Feld '%s' verletzt Regel %s
inline constexpr int wrong_format = 45;   // Das Feld '%s' hat einen falschen Datentyp oder falsche Länge
inline constexpr int same_date = 47;      // Gleiches Leistungsdatum '%s' im Behandlungsfall mehrfach
inline constexpr int justification = 49;  // GNR %d fordert %s
}  // namespace msg

constexpr std::uint32_t justification_check = 0x1;  // context bit that switches the check on
// The lines after a fee number that may justify it, up to the next line outside 5002-5998.
constexpr int service_fields_end = 5999;

// Which field sets which justification bit, and which name is listed when it is missing.
struct Justification {
    std::uint32_t bit;
    int listed_field;
};
// The order of the rows is the order of the names in message 49.
constexpr std::array<Justification, 5> justifications{{
    {justification::time, field::at_time},
    {justification::count, field::fee_multiplier},
    {justification::kind, field::examination_kind},
    {justification::organ, field::organ},
    {justification::text, field::free_text},
}};

std::uint32_t justification_of(int field) {
    switch (field) {
        case field::examination_kind:
            return justification::kind;
        case field::fee_multiplier:
            return justification::count;
        // Either field proves the time, but a missing time is listed under the name of at_time
        // alone.
        case field::at_time:
        case field::time_span:
            return justification::time;
        case field::free_text:
            return justification::text;
        case field::organ:
            return justification::organ;
        default:
            return 0;
    }
}

}  // namespace

std::string_view current_field_content(const CurrentRecord& record) {
    return record.field_content;
}

// Built anew in each check_field call that has rules, so they see the mask and type of the record
// now in hand.
RuleEnv rule_env(const CheckContext& ctx) {
    return {ctx.tables,       ctx.state.rule_context, ctx.record.type,
            ctx.record.lines, ctx.state.headers,      ctx.settings.today_yyyymmdd.data()};
}

int classify_case(const line_table& lines, int record_type) {
    const int at = find_record_field(lines, 2, field::scheinart, field::scheinart);
    // An absent field 4239 is passed on as empty content, so the last argument is what tells it
    // from a field that is there but empty.
    return case_subtype_of(static_cast<std::int16_t>(record_type),
                           at < 0 ? std::string_view{} : found_content(lines, at), at >= 0);
}

// From context_mask_slot on, the masks are five for the header types, then one row of
// context_columns for each insurer group, with the kind of case as the column. Group 2 and kind of
// case 7 give context_mask_slot + 5 + 2 * context_columns + 7.
void set_rule_context(CheckContext& ctx, int record_type) {
    const line_table& lines = ctx.record.lines;
    const auto& masks = ctx.tables.masks;
    // All bits set stays in force for a type that is neither a case nor in the header list below;
    // this leaves the justification check on as well.
    std::uint32_t context = 0xFFFFFFFF;
    if (record_type > record_type::last_non_case) {
        const int number_at = find_record_field(lines, 2, field::case_insurer, field::case_insurer);
        const int ktug_at =
            find_record_field(lines, 2, field::case_insurer_subgroup, field::case_insurer_subgroup);
        // A missing number or subgroup counts as 0, so the group lookup has a key in either case.
        const std::int32_t number = number_at < 0 ? 0 : leading_long(found_content(lines, number_at));
        const std::int32_t ktug = ktug_at < 0 ? 0 : leading_int(found_content(lines, ktug_at));
        const int group = get_insurer_group(ctx.state.insurers, make_kasse_key(number, ktug));
        const int subtype = classify_case(lines, record_type);
        const int slot = context_mask_slot + 5 + context_columns * group + subtype;
        context = masks[static_cast<std::size_t>(slot)];
    } else {
        // The position in this list is the offset of the mask: volume_header has offset 0,
        // insurers offset 4. The case masks start at offset 5, so a sixth type here would read one
        // of them.
        constexpr std::array<std::int16_t, 5> header_types{record_type::volume_header,
                                                           record_type::package_header, record_type::practice,
                                                           record_type::case_counts, record_type::insurers};
        const auto it = std::find(header_types.begin(), header_types.end(), record_type);
        if (it != header_types.end()) {
            context = masks[static_cast<std::size_t>(context_mask_slot + (it - header_types.begin()))];
        }
    }
    ctx.state.rule_context = context;
}

// Numbers are kept, not texts, so "02" and "2" leave the same value. A field that comes again
// overwrites what the earlier one left.
void remember_header_field(header_values& headers, int field, std::string_view content) {
    switch (field) {
        case field::billing_kind:
            headers.billing_kind = leading_int(content);
            break;
        case field::volume_total:
            headers.volume_total = leading_int(content);
            break;
        case field::package_split:
            headers.package_split = leading_int(content);
            break;
        case field::package_number:
            headers.package_number = leading_int(content);
            break;
        default:
            break;
    }
}

void reset_header_fields(header_values& headers) {
    headers = header_values{};
}

void check_duplicate_dates(CheckContext& ctx) {
    const line_table& lines = ctx.record.lines;
    // The service dates in the order of their lines, found in one pass over the record.
    std::array<std::int16_t, max_record_lines> dates;  // only the first `count` are set and read
    std::size_t count = 0;
    for (int i = 0; i < lines.line_count; ++i) {
        // A line adds at most one entry, so the array is large enough as long as line_count keeps
        // to max_record_lines.
        if (lines.field(i) == field::service_date) dates[count++] = static_cast<std::int16_t>(i);
    }
    for (std::size_t a = 0; a < count; ++a) {
        const std::string_view date = found_content(lines, dates[a]);
        // Starting at a + 1 compares each pair once, as text. Three lines with the same date form
        // the pairs 0-1, 0-2 and 1-2 and so give three messages.
        for (std::size_t b = a + 1; b < count; ++b) {
            if (found_content(lines, dates[b]) == date) report_message(ctx.reporter, msg::same_date, {date});
        }
    }
}

void check_gnr_justification(CheckContext& ctx, std::string_view content, int line) {
    const int gnr = scan_first_number(content);
    const gnr_entry* entry = find_gnr(ctx.tables, gnr);
    // A fee number without an entry asks for no justification and passes without a message.
    if (entry == nullptr) return;
    const line_table& lines = ctx.record.lines;
    std::uint32_t found = 0;
    // The next 5001 ends the search too, so a justification counts only for the last fee number
    // before it.
    for (int k = line + 1;
         k < lines.line_count && lines.field(k) > field::fee_number && lines.field(k) < service_fields_end;
         ++k) {
        found |= justification_of(lines.field(k));
    }
    // Justifications that were given but not asked for are dropped, or the comparison below would
    // fail. If time and organ are required and organ and text are found, organ remains and time is
    // missing.
    found &= entry->required;
    if (found == entry->required) return;
    const std::uint32_t missing = entry->required & ~found;
    // The list of the missing names, cut at the end of its 80-character buffer.
    std::array<char, 80> list{};
    bool first = true;
    for (const Justification& j : justifications) {
        if ((missing & j.bit) == 0) continue;
        if (!first) {
            const std::size_t used = strnlen(list.data(), list.size());
            // The comma is written only if a zero byte still fits behind it: at 78 used characters
            // it takes place 78 and place 79 stays zero.
            if (used + 1 < list.size()) list[used] = ',';
        }
        append_field_name(ctx.tables, list, j.listed_field);
        first = false;
    }
    report_message(
        ctx.reporter, msg::justification,
        {static_cast<std::int16_t>(gnr), std::string_view(list.data(), strnlen(list.data(), list.size()))});
}

void check_field(CheckContext& ctx, int format_row, int line) {
    const field_format& row = ctx.tables.field_format_table[static_cast<std::size_t>(format_row)];
    const std::string_view content = current_field_content(ctx.record);
    // Only a row whose first slot is negative gets the plain format test; for the others the named
    // rules take its place.
    if (row.rule_slots[0] >= 0) {
        const RuleEnv env = rule_env(ctx);
        const auto checks = rule_checks();
        // The first negative slot ends the list. A violated rule does not stop the loop, so one
        // field can give several messages 44.
        for (const std::int16_t slot : row.rule_slots) {
            if (slot < 0) break;
            const int rule = checks[static_cast<std::size_t>(slot)](env, content, row);
            if (rule != 0) {
                report_message(ctx.reporter, msg::rule_violated,
                               {get_field_name(ctx.tables, row.field), get_rule_text(ctx.tables, rule)});
            }
        }
    } else if (formtest(content, row.min_length, row.max_length, row.type) != 0) {
        report_message(ctx.reporter, msg::wrong_format, {get_field_name(ctx.tables, row.field)});
    }
    // This also runs when the content was reported just above; the fee number is then looked up
    // all the same.
    if (row.field == field::fee_number && (ctx.state.rule_context & justification_check) != 0) {
        check_gnr_justification(ctx, content, line);
    }
}

}  // namespace zor04
