// The rule checks that look beyond the field's own content: other lines of the record, the header
// values, today's date and the record type (slots 37 to 70 of the rule-check table).
#include <algorithm>
#include <array>
#include <string_view>

#include "lib/numbers.h"
#include "zor04/format_tests.h"
#include "zor04/rule_checks.h"

namespace zor04 {
namespace {

using Test = bool (*)(const RuleEnv& env, std::string_view content, const field_format& row);

// Rules 302 and 304: format test, then applicability, then the test.
template <int Rule, Test T>
int standard_rule(const RuleEnv& env, std::string_view content, const field_format& row) {
    // The format comes first, so malformed content is reported under this rule even where
    // `rule_applies` would have excluded it.
    if (formtest(content, row.min_length, row.max_length, row.type) != 0) return Rule;
    if (!rule_applies(env, Rule)) return 0;
    // A test T returns true when the content is in order; the result is 0 for no finding,
    // otherwise the rule's own number.
    return T(env, content, row) ? 0 : Rule;
}
template <int Rule, Test T>
constexpr SlotCheck standard{Rule, &standard_rule<Rule, T>};

// Rule 320: applicability first, then the format test, then the test.
template <int Rule, Test T>
int applies_then_format(const RuleEnv& env, std::string_view content, const field_format& row) {
    // The reverse order of `standard_rule`: where the rule does not apply, malformed content
    // passes with 0.
    if (!rule_applies(env, Rule)) return 0;
    if (formtest(content, row.min_length, row.max_length, row.type) != 0) return Rule;
    return T(env, content, row) ? 0 : Rule;
}
template <int Rule, Test T>
constexpr SlotCheck applies_first{Rule, &applies_then_format<Rule, T>};

// All other rules here: no format test of the content.
template <int Rule, Test T>
int unformatted_rule(const RuleEnv& env, std::string_view content, const field_format& row) {
    // The content reaches T without a format test, so a test here must cope with text that is
    // short, empty or not a number.
    if (!rule_applies(env, Rule)) return 0;
    return T(env, content, row) ? 0 : Rule;
}
// Keeps the rule number beside the function built from it, so a table entry states the number once
// and both uses agree.
template <int Rule, Test T>
constexpr SlotCheck unformatted{Rule, &unformatted_rule<Rule, T>};

// Both ends of the range count, and one line with a field number inside it is enough; a negative
// index means none was found.
bool present(const RuleEnv& env, int low, int high) {
    return find_field_line(env.lines, low, high) >= 0;
}
bool present(const RuleEnv& env, int field) {
    return present(env, field, field);
}

bool number_in(std::string_view content, std::initializer_list<int> values) {
    const int v = leading_int(content);
    for (const int x : values) {
        if (v == x) return true;
    }
    return false;
}

// Some 5001 line of the record carries a fee number within one of the ranges.
bool has_fee_number(const RuleEnv& env, std::initializer_list<std::array<int, 2>> ranges) {
    // The search resumes at i + 1; starting again at i would find the same line and never end.
    for (int i = find_field_line(env.lines, field::fee_number, field::fee_number); i >= 0;
         i = find_record_field(env.lines, i + 1, field::fee_number, field::fee_number)) {
        const int gnr = scan_first_number(found_content(env.lines, i));
        for (const auto& r : ranges) {
            // Both bounds belong to the range: with {140, 150} and {155, 162}, the numbers 150 and
            // 155 count, 151 does not.
            if (gnr >= r[0] && gnr <= r[1]) return true;
        }
    }
    return false;
}

// Characters from..from+n of a date, or fewer where the text ends.
std::string_view piece(std::string_view text, std::size_t from, std::size_t n) {
    // `substr` throws when its start lies beyond the end, so a start at or past the end gives an
    // empty view instead.
    return from < text.size() ? text.substr(from, n) : std::string_view{};
}

// A date as a comparable text YYYYMMDD, built piece by piece: at most eight characters.
struct SortableDate {
    std::array<char, 8> text{};
    std::size_t size = 0;

    void append(std::string_view piece) {
        // Cuts the piece to the room left, so a date with overlong parts cannot write past the
        // eight characters.
        const std::size_t n = std::min(piece.size(), text.size() - size);
        std::copy_n(piece.data(), n, text.data() + size);
        size += n;
    }
    std::string_view view() const { return {text.data(), size}; }
};

// A date DDMMYY as the comparable text YYYYMMDD, its two-digit year taken as 1960-2059. A date
// shorter than its format ends where its first incomplete part ends.
SortableDate sortable_short_date(std::string_view date) {
    SortableDate out;
    const std::string_view yy = piece(date, 4, 2);
    // Without a full year no century is put in front: "05038" gives just "8", and "0503" gives an
    // empty text, which sorts before all others.
    if (yy.size() < 2) {
        out.append(yy);
        return out;
    }
    // Year 59 becomes 2059 and 60 becomes 1960. The date 050394 ends up as 19940305.
    out.append(leading_int(yy) < 60 ? "20" : "19");
    out.append(yy);
    const std::string_view mm = piece(date, 2, 2);
    out.append(mm);
    if (mm.size() < 2) return out;
    out.append(piece(date, 0, 2));
    return out;
}

// A date DDMMYYYY as YYYYMMDD.
SortableDate sortable_long_date(std::string_view date) {
    // The year already has its century, so the parts are only reordered: 05031994 becomes
    // 19940305. An incomplete year or month ends the text there, as later parts would otherwise
    // move into its place.
    SortableDate out;
    const std::string_view yyyy = piece(date, 4, 4);
    out.append(yyyy);
    if (yyyy.size() < 4) return out;
    const std::string_view mm = piece(date, 2, 2);
    out.append(mm);
    if (mm.size() < 2) return out;
    out.append(piece(date, 0, 2));
    return out;
}

// Until a 9104 field has been seen the total is -1, so a number of 0 or more fails.
bool within_volume_total(const RuleEnv& env, std::string_view c, const field_format&) {
    return leading_int(c) <= env.headers.volume_total;
}

bool not_after_today(const RuleEnv& env, std::string_view c, const field_format& row) {
    // The row's minimum length picks the date format, not the length of the content itself.
    const SortableDate date = row.min_length == 8 ? sortable_long_date(c) : sortable_short_date(c);
    // Year, month, day order makes a plain text comparison a date comparison, provided `env.today`
    // has the same form. Today's date itself passes.
    return date.view().compare(env.today) <= 0;
}

bool early_detection_fee(const RuleEnv& env, std::string_view, const field_format&) {
    return has_fee_number(env, {{140, 150}, {155, 162}});
}
bool maternity_fee(const RuleEnv& env, std::string_view, const field_format&) {
    return has_fee_number(env, {{100, 136}});
}
// One fee number, written as a range with equal ends. As a template parameter it gives each of the
// rules 308 to 311 a function of its own for the table.
template <int Gnr>
bool fee(const RuleEnv& env, std::string_view, const field_format&) {
    return has_fee_number(env, {{Gnr, Gnr}});
}

// Record types other than the U-Schein pass at once; a U-Schein needs at least one of the four
// fields.
bool referral_kind_marked(const RuleEnv& env, std::string_view, const field_format&) {
    return env.record_type != record_type::u_schein || present(env, 4208) || present(env, 4214) ||
           present(env, 4216) || present(env, 4226);
}
// A U-Schein without field 4207 passes too. With 4207 it needs a field from 4221 to 4223, or 4216.
bool referral_text_kind(const RuleEnv& env, std::string_view, const field_format&) {
    return env.record_type != record_type::u_schein || present(env, 4221, 4223) || present(env, 4216) ||
           !present(env, 4207);
}

// Fails at the first service date later than the field's own date. With 310394 as own date, a
// service on 010494 compares as 19940401 against 19940331 and fails; an equal date passes, as does
// a record without service dates.
bool services_not_after_own_date(const RuleEnv& env, std::string_view c, const field_format&) {
    const SortableDate own = sortable_short_date(c);
    for (int i = find_field_line(env.lines, field::service_date, field::service_date); i >= 0;
         i = find_record_field(env.lines, i + 1, field::service_date, field::service_date)) {
        if (sortable_short_date(found_content(env.lines, i)).view().compare(own.view()) > 0) return false;
    }
    return true;
}

// Values 1, 3 and 4 exclude the fields 4202 to 4206; a single one of them fails the rule.
bool early_detection_kind(const RuleEnv& env, std::string_view c, const field_format&) {
    return !number_in(c, {1, 3, 4}) || !present(env, 4202, 4206);
}
// The excluded range starts at 4203 here, so field 4202 may stand beside these values.
bool emergency_without_detection(const RuleEnv& env, std::string_view c, const field_format&) {
    return !number_in(c, {41, 43, 44, 45}) || !present(env, 4203, 4206);
}

bool package_matches_kind(const RuleEnv& env, std::string_view c, const field_format& row) {
    // The comparison applies to package split 3 alone. With another split, or none seen yet (-1),
    // the content passes.
    if (env.headers.package_split != 3) return true;
    const int v = leading_int(c);
    switch (row.field) {
        case field::billing_kind:
            return v == env.headers.package_number;
        case field::kasse_billing_kind:
            // Both header values must agree with the content: with billing kind 1 and package
            // number 2 in the header, no value can pass.
            return v == env.headers.billing_kind && v == env.headers.package_number;
        default:
            return true;
    }
}
bool package_matches_case(const RuleEnv& env, std::string_view c, const field_format&) {
    return env.headers.package_split != 3 || leading_int(c) == env.headers.package_number;
}
// Demands equality with the total, where `within_volume_total` accepts smaller numbers as well.
bool volume_count_matches(const RuleEnv& env, std::string_view c, const field_format&) {
    return leading_int(c) == env.headers.volume_total;
}

bool cross_practice_marked(const RuleEnv& env, std::string_view c, const field_format&) {
    return char_at(c, 0) != '3' || present(env, 207);
}
bool card_fields(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4108) && present(env, 3105);
}
bool card_valid_date(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4110);
}
bool card_date_in_quarter(const RuleEnv& env, std::string_view c, const field_format&) {
    const int at = find_field_line(env.lines, 4101, 4101);
    // Without a 4101 line there is no quarter to compare with, and the rule fails.
    if (at < 0) return false;
    const int q = leading_int(found_content(env.lines, at));
    const int month = leading_int(piece(c, 2, 2));
    const int year = leading_int(piece(c, 4, std::string_view::npos));
    // Numbers the quarters consecutively: 150394 gives 94 * 4 + 0 + 1 = 377.
    const int d = year * 4 + (month - 1) / 3 + 1;
    // Field 4101 is read as quarter, then two-digit year: 194 gives 94 * 4 + 1 = 377, on the same
    // scale as `d`.
    const int s = (q % 100) * 4 + q / 100;
    // The date may lie in the case's quarter or the one after it. For 194, dates in March (377)
    // and June 1994 (378) pass; July 1994 (379) and December 1993 (376) fail.
    return s <= d && d <= s + 1;
}
bool delivery_date(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4206);
}
// Values 21 and 22 require field 4220; other values pass without it.
bool referral_target_group(const RuleEnv& env, std::string_view c, const field_format&) {
    return !number_in(c, {21, 22}) || present(env, 4220);
}
bool belegarzt_findings(const RuleEnv& env, std::string_view, const field_format&) {
    return env.record_type != record_type::b_schein || present(env, 4267) || present(env, 4207);
}
bool commission_text(const RuleEnv& env, std::string_view c, const field_format&) {
    return leading_int(c) != 21 || present(env, 4210, 4213) || present(env, 4209);
}
// Tests the content of field 3105, not that of the field carrying the rule: it must be there and
// pass as 1 to 12 digits.
bool insured_number_format(const RuleEnv& env, std::string_view, const field_format&) {
    const int at = find_field_line(env.lines, 3105, 3105);
    return at >= 0 && formtest(found_content(env.lines, at), 1, 12, field_type::digits) == 0;
}
// An F in either of the first two characters requires all four fields, so they are looked up
// singly; a range search would be content with one.
bool family_member_fields(const RuleEnv& env, std::string_view c, const field_format&) {
    return (char_at(c, 0) != 'F' && char_at(c, 1) != 'F') ||
           (present(env, 3201) && present(env, 3202) && present(env, 3203) && present(env, 3206));
}
bool diagnosis_fields(const RuleEnv& env, std::string_view, const field_format&) {
    return (env.record_type != record_type::k_schein && env.record_type != record_type::u_schein) ||
           present(env, 6101) || present(env, 6201);
}
// The same fields as in `commission_text`, but demanded whatever the content is.
bool commission_fields(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4210, 4213) || present(env, 4209);
}
bool early_detection_date(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4203);
}
bool diagnosis_and_group(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4207) && present(env, 4220);
}
bool maternity_dates(const RuleEnv& env, std::string_view, const field_format&) {
    return present(env, 4205) && present(env, 4206);
}
// M or R in front without an F behind it excludes the fields 3201 to 3206. MF passes here, while
// `family_member_fields` demands family fields for it.
bool member_without_family(const RuleEnv& env, std::string_view c, const field_format&) {
    return (char_at(c, 0) != 'M' && char_at(c, 0) != 'R') || char_at(c, 1) == 'F' ||
           !present(env, 3201, 3206);
}
// Looks at the first character alone, and excludes a wider range than `member_without_family`, up
// to 3210.
bool member_status_without_family(const RuleEnv& env, std::string_view c, const field_format&) {
    return char_at(c, 0) != '1' || !present(env, 3201, 3210);
}

// The position in the table is the slot: entry 0 is slot 37. An entry inserted or removed in the
// middle shifts all later ones, so the order must follow the slot numbers.
constexpr std::array<SlotCheck, cross_rule_slots> cross_table{
    standard<302, within_volume_total>,              // 37
    standard<304, not_after_today>,                  // 38
    unformatted<306, early_detection_fee>,           // 39
    unformatted<307, maternity_fee>,                 // 40
    unformatted<308, fee<124>>,                      // 41
    unformatted<309, fee<125>>,                      // 42
    unformatted<310, fee<128>>,                      // 43
    unformatted<311, fee<131>>,                      // 44
    unformatted<312, referral_kind_marked>,          // 45
    unformatted<313, referral_text_kind>,            // 46
    unformatted<314, services_not_after_own_date>,   // 47
    unformatted<315, early_detection_kind>,          // 48
    unformatted<316, emergency_without_detection>,   // 49
    unformatted<317, early_detection_fee>,           // 50
    unformatted<318, package_matches_kind>,          // 51
    unformatted<319, package_matches_case>,          // 52
    applies_first<320, volume_count_matches>,        // 53
    unformatted<400, cross_practice_marked>,         // 54
    unformatted<401, card_fields>,                   // 55
    unformatted<402, card_valid_date>,               // 56
    unformatted<403, card_date_in_quarter>,          // 57
    unformatted<404, delivery_date>,                 // 58
    unformatted<405, referral_target_group>,         // 59
    unformatted<406, belegarzt_findings>,            // 60
    unformatted<407, commission_text>,               // 61
    unformatted<408, insured_number_format>,         // 62
    unformatted<409, family_member_fields>,          // 63
    unformatted<410, diagnosis_fields>,              // 64
    unformatted<411, commission_fields>,             // 65
    unformatted<412, early_detection_date>,          // 66
    unformatted<413, diagnosis_and_group>,           // 67
    unformatted<414, maternity_dates>,               // 68
    unformatted<415, member_without_family>,         // 69
    unformatted<416, member_status_without_family>,  // 70
};
// Stops the build when an entry's rule number differs from the one its slot stands for; -1 means
// that no slot is off.
static_assert(first_slot_off_its_rule(cross_table, first_cross_rule_slot) == -1,
              "a slot checks another rule than rule_of_slot gives it");

}  // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const SlotCheck, cross_rule_slots> cross_rule_checks() {
    return cross_table;
}

}  // namespace zor04
