/*
 * Fills a fixed table of functions that turn a slot number from a field's format row into a test
 * of the content. One template makes most of them from small predicates and answers with the rule
 * number or 0; two rules that need another order or a partial format test have templates of their
 * own. The build compares the pairs of rule and function with rule_of_slot. The functions alone
 * are then copied, with the cross-field ones behind them, into the table that rule_checks hands
 * out.
 */
#include "zor04/rule_checks.h"

#include <algorithm>
#include <array>

#include "lib/numbers.h"
#include "zor04/format_tests.h"

namespace zor04 {

// The bounds guard the index into the masks. Rule 0 is refused although masks[0] exists: its low
// 16 bits hold the offset of the section chain, so a bit shared with the context would mean
// nothing.
bool rule_applies(const RuleEnv& env, int rule) {
    return rule > 0 && rule < context_mask_slot &&
           (env.tables.masks[static_cast<std::size_t>(rule)] & env.context) != 0;
}

// Tries leading_int from each position in turn, so a zero is walked over like a letter: in "A0B5"
// the first three positions give nothing above 0 and the fourth gives 5.
int scan_first_number(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int v = leading_int(text.substr(i));
        if (v > 0) return v;
    }
    return 0;
}

std::string_view found_content(const line_table& lines, int line) {
    return lines.content(line).substr(0, 29);
}

namespace {

using ContentTest = bool (*)(std::string_view content);

// Format test first (a failure is reported under the rule even where it does not apply), then the
// applicability, then the rule's own test.
template <int Rule, ContentTest Test>
int standard_rule(const RuleEnv& env, std::string_view content, const field_format& row) {
    if (formtest(content, row.min_length, row.max_length, row.type) != 0) return Rule;
    if (!rule_applies(env, Rule)) return 0;
    // The predicate sees only content that passed the format row, so it can leave the length and
    // the kind of characters to formtest. Under rule 105 a "7" that gets this far returns 105, a
    // "3" returns 0.
    return Test(content) ? 0 : Rule;
}
template <int Rule, ContentTest Test>
constexpr SlotCheck standard{Rule, &standard_rule<Rule, Test>};

int always_pass(const RuleEnv&, std::string_view, const field_format&) {
    return 0;
}
constexpr SlotCheck passes{slot_passes, &always_pass};

bool number_in(std::string_view content, std::initializer_list<int> values) {
    const int v = leading_int(content);
    return std::find(values.begin(), values.end(), v) != values.end();
}

bool char_in(char c, std::string_view set) {
    return c != '\0' && set.find(c) != std::string_view::npos;
}

// Only the first two characters count: "7412345" gives 74 and passes, "7512345" gives 75 and
// fails.
bool physician_group(std::string_view c) {
    const int v = leading_int(c.substr(0, 2));
    return v >= 1 && v <= 74;
}
bool day_month_year(std::string_view c) {
    return formata(c, "TMJ") == 0;
}
bool quarter_year(std::string_view c) {
    return formata(c, "QJ") == 0;
}
bool hour_minute(std::string_view c) {
    return formata(c, "hm") == 0;
}
bool hour_minute_span(std::string_view c) {
    return formata(c, "hmhm") == 0;
}
bool year_month(std::string_view c) {
    return formata(c, "JM") == 0;
}
// The size test comes first because size() - 2 would wrap around on shorter content. The slash
// must be the last character but one: "ABC/?" passes, "ABC/" and "ABC?" fail.
bool name_mark_with_question(std::string_view c) {
    return c.size() >= 2 && c[c.size() - 2] == '/' && char_in(c.back(), " #$<>?");
}
bool has_slash(std::string_view c) {
    return c.find('/') != std::string_view::npos;
}
bool date_span(std::string_view c) {
    return formata(c, "TMJTMJ") == 0;
}
bool anything(std::string_view) {
    return true;
}
bool day_month_long_year(std::string_view c) {
    return formata(c, "TMH") == 0;
}
bool name_mark_with_star(std::string_view c) {
    return c.size() >= 2 && c[c.size() - 2] == '/' && char_in(c.back(), " #$*<>");
}
bool month_year(std::string_view c) {
    return formata(c, "MJ") == 0;
}
bool ticked(std::string_view c) {
    return char_at(c, 0) == '1';
}
bool practice_type(std::string_view c) {
    return char_at(c, 0) >= '1' && char_at(c, 0) <= '5';
}
// Has no lower bound, so 0 passes. It compares the leading number, where one_to_four looks at the
// first character: "10" fails here and passes there.
bool at_most_four(std::string_view c) {
    return leading_int(c) <= 4;
}
bool status_letters(std::string_view c) {
    if (c.size() == 1) return char_in(c[0], "MFR");
    return c == "RF";
}
bool one_to_four(std::string_view c) {
    return char_at(c, 0) >= '1' && char_at(c, 0) <= '4';
}
bool one_two_three(std::string_view c) {
    return number_in(c, {1, 2, 3});
}
bool version_four(std::string_view c) {
    return leading_int(c) == 4;
}
bool zone(std::string_view c) {
    return char_at(c, 0) == 'Z' && char_at(c, 1) >= '1' && char_at(c, 1) <= '4';
}
bool one_or_two(std::string_view c) {
    return char_at(c, 0) == '1' || char_at(c, 0) == '2';
}
bool package_kind(std::string_view c) {
    return number_in(c, {1, 3});
}
bool subgroup(std::string_view c) {
    const int v = leading_int(c);
    return v >= 0 && v <= 3;
}
bool insured_status(std::string_view c) {
    return number_in(c, {1, 3, 5});
}
bool belegarzt_number(std::string_view c) {
    return (char_at(c, 0) == '0' || char_at(c, 0) == '1') && char_at(c, 1) >= '1' && char_at(c, 1) <= '9';
}

// Rule 2 tests the format of the postal code alone, then a blank and the place.
template <int Rule>
int postal_code_place(const RuleEnv& env, std::string_view content, const field_format& row) {
    if (formtest(content.substr(0, 4), 4, 4, row.type) != 0) return Rule;
    if (!rule_applies(env, Rule)) return 0;
    // The place must begin with a character from 0x21 to 0x7F, so a second blank fails, as does a
    // missing place, for which char_at gives 0. "1000 Bonn" passes with 'B', 0x42.
    const auto sixth = static_cast<unsigned char>(char_at(content, 5));
    return char_at(content, 4) == ' ' && sixth >= 0x21 && sixth <= 0x7F ? 0 : Rule;
}
template <int Rule>
constexpr SlotCheck postal_code{Rule, &postal_code_place<Rule>};

// Rule 114 looks at applicability first: a format fault counts only where the rule applies.
template <int Rule>
int case_subgroup_of_type(const RuleEnv& env, std::string_view content, const field_format& row) {
    const int format = formtest(content, row.min_length, row.max_length, row.type);
    if (!rule_applies(env, Rule)) return 0;
    if (format != 0) return Rule;
    const int v = leading_int(content);
    // The permitted values depend on the record type: 23 passes in a u_schein record and returns
    // the rule number in the other three types named here. In a type not named, the value is not
    // tested.
    switch (env.record_type) {
        case record_type::k_schein:
        case record_type::b_schein:
            return v == 0 ? 0 : Rule;
        case record_type::u_schein:
            return v >= 21 && v <= 26 ? 0 : Rule;
        case record_type::nv_schein:
            return v >= 41 && v <= 45 ? 0 : Rule;
        default:
            return 0;
    }
}

template <int Rule>
constexpr SlotCheck case_subgroup{Rule, &case_subgroup_of_type<Rule>};

// Slots 0 to 36: the rules on a field's own content.
constexpr std::array<SlotCheck, first_cross_rule_slot> own_content_checks{
    passes,                                // 0: no format row names it
    standard<1, physician_group>,          // 1
    postal_code<2>,                        // 2
    standard<3, day_month_year>,           // 3
    standard<4, quarter_year>,             // 4
    standard<5, hour_minute>,              // 5
    standard<6, hour_minute_span>,         // 6
    standard<7, year_month>,               // 7
    standard<8, name_mark_with_question>,  // 8
    standard<9, has_slash>,                // 9
    standard<10, date_span>,               // 10
    standard<11, anything>,                // 11
    standard<12, day_month_long_year>,     // 12
    standard<13, name_mark_with_star>,     // 13
    standard<14, month_year>,              // 14
    standard<101, ticked>,                 // 15
    standard<102, practice_type>,          // 16
    standard<103, at_most_four>,           // 17
    standard<104, status_letters>,         // 18
    standard<105, one_to_four>,            // 19
    standard<106, one_two_three>,          // 20
    passes,                                // 21: without even the format test (field 8000)
    standard<108, version_four>,           // 22
    standard<109, version_four>,           // 23
    standard<110, version_four>,           // 24
    standard<111, zone>,                   // 25
    standard<112, one_or_two>,             // 26
    standard<113, package_kind>,           // 27
    case_subgroup<114>,                    // 28
    standard<115, subgroup>,               // 29
    standard<116, insured_status>,         // 30
    standard<117, belegarzt_number>,       // 31
    passes,                                // 32
    passes,                                // 33
    passes,                                // 34
    passes,                                // 35
    passes,                                // 36
};
// The rule numbers jump from 14 to 101 at slot 15, so the position alone does not reveal a
// misplaced entry; this comparison stops the build on one.
static_assert(first_slot_off_its_rule(own_content_checks, 0) == -1,
              "a slot checks another rule than rule_of_slot gives it");

constexpr std::size_t last_slot = rule_check_slots - 1;  // 71: always passes (field 9901)
static_assert(rule_of_slot[last_slot] == slot_passes);
// 37 + 34 = 71, so the three parts meet without a gap. A gap would leave a null pointer in the
// table.
static_assert(first_cross_rule_slot + cross_rule_slots == last_slot, "the cross-field rules fill 37-70");

std::array<RuleCheck, rule_check_slots> make_table() {
    std::array<RuleCheck, rule_check_slots> t{};
    const auto cross = cross_rule_checks();
    std::transform(own_content_checks.begin(), own_content_checks.end(), t.begin(),
                   [](const SlotCheck& s) { return s.check; });
    std::transform(cross.begin(), cross.end(), t.begin() + first_cross_rule_slot,
                   [](const SlotCheck& s) { return s.check; });
    t[last_slot] = passes.check;
    return t;
}

// Filled before main: the cross-field table it copies is a constant.
const std::array<RuleCheck, rule_check_slots> rule_table = make_table();

}  // namespace

// The table has static lifetime, so callers may keep the span. A static initialiser in another
// source file must not use it, as it might run before the table is filled.
std::span<const RuleCheck, rule_check_slots> rule_checks() {
    return rule_table;
}

}  // namespace zor04
