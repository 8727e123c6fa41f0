#include "zor04/rule_checks.h"

#include <algorithm>
#include <array>

#include "lib/numbers.h"
#include "zor04/format_tests.h"

namespace zor04 {

bool rule_applies(const RuleEnv& env, int rule) {
    return rule > 0 && rule < context_mask_slot &&
           (env.tables.masks[static_cast<std::size_t>(rule)] & env.context) != 0;
}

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
    return Test(content) ? 0 : Rule;
}

int always_pass(const RuleEnv&, std::string_view, const field_format&) {
    return 0;
}

bool number_in(std::string_view content, std::initializer_list<int> values) {
    const int v = leading_int(content);
    return std::find(values.begin(), values.end(), v) != values.end();
}

bool char_in(char c, std::string_view set) {
    return c != '\0' && set.find(c) != std::string_view::npos;
}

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
int postal_code_place(const RuleEnv& env, std::string_view content, const field_format& row) {
    constexpr int rule = 2;
    if (formtest(content.substr(0, 4), 4, 4, row.type) != 0) return rule;
    if (!rule_applies(env, rule)) return 0;
    const auto sixth = static_cast<unsigned char>(char_at(content, 5));
    return char_at(content, 4) == ' ' && sixth >= 0x21 && sixth <= 0x7F ? 0 : rule;
}

// Rule 114 looks at applicability first: a format fault counts only where the rule applies.
int case_subgroup(const RuleEnv& env, std::string_view content, const field_format& row) {
    constexpr int rule = 114;
    const int format = formtest(content, row.min_length, row.max_length, row.type);
    if (!rule_applies(env, rule)) return 0;
    if (format != 0) return rule;
    const int v = leading_int(content);
    switch (env.record_type) {
        case record_type::k_schein:
        case record_type::b_schein:
            return v == 0 ? 0 : rule;
        case record_type::u_schein:
            return v >= 21 && v <= 26 ? 0 : rule;
        case record_type::nv_schein:
            return v >= 41 && v <= 45 ? 0 : rule;
        default:
            return 0;
    }
}

std::array<RuleCheck, rule_check_slots> make_table() {
    std::array<RuleCheck, rule_check_slots> t{};
    t.fill(&always_pass);
    t[1] = &standard_rule<1, physician_group>;
    t[2] = &postal_code_place;
    t[3] = &standard_rule<3, day_month_year>;
    t[4] = &standard_rule<4, quarter_year>;
    t[5] = &standard_rule<5, hour_minute>;
    t[6] = &standard_rule<6, hour_minute_span>;
    t[7] = &standard_rule<7, year_month>;
    t[8] = &standard_rule<8, name_mark_with_question>;
    t[9] = &standard_rule<9, has_slash>;
    t[10] = &standard_rule<10, date_span>;
    t[11] = &standard_rule<11, anything>;
    t[12] = &standard_rule<12, day_month_long_year>;
    t[13] = &standard_rule<13, name_mark_with_star>;
    t[14] = &standard_rule<14, month_year>;
    t[15] = &standard_rule<101, ticked>;
    t[16] = &standard_rule<102, practice_type>;
    t[17] = &standard_rule<103, at_most_four>;
    t[18] = &standard_rule<104, status_letters>;
    t[19] = &standard_rule<105, one_to_four>;
    t[20] = &standard_rule<106, one_two_three>;
    // slot 21: always passes, without even the format test (field 8000)
    t[22] = &standard_rule<108, version_four>;
    t[23] = &standard_rule<109, version_four>;
    t[24] = &standard_rule<110, version_four>;
    t[25] = &standard_rule<111, zone>;
    t[26] = &standard_rule<112, one_or_two>;
    t[27] = &standard_rule<113, package_kind>;
    t[28] = &case_subgroup;
    t[29] = &standard_rule<115, subgroup>;
    t[30] = &standard_rule<116, insured_status>;
    t[31] = &standard_rule<117, belegarzt_number>;
    // slots 32-36 and 71: always pass
    const auto cross = cross_rule_checks();
    std::copy(cross.begin(), cross.end(), t.begin() + first_cross_rule_slot);
    return t;
}

// Filled before main: the cross-field table it copies is a constant.
const std::array<RuleCheck, rule_check_slots> rule_table = make_table();

}  // namespace

std::span<const RuleCheck, rule_check_slots> rule_checks() {
    return rule_table;
}

}  // namespace zor04
