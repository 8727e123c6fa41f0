/*
 * Checks the tests a field value can be put to: date, time, quarter and character formats, digit
 * patterns, and wildcard search with or without case folding. Most tests walk a table of inputs
 * with the expected 0 or 1 and print the input when a row fails. The two pattern languages differ,
 * so a pattern cannot be moved from match_pattern to match_wildcard unchanged: "*" refuses an
 * empty text in the first and accepts it in the second.
 */
#include "zor10/tevql04/values.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/cp437.h"

namespace {

using namespace zor10;

// The predicates share one signature, so a single loop can call them all through the pointer.
struct Predicate {
    int (*test)(std::string_view);
    const char* name;
    std::string value;
    int expected;
};

TEST(Values, FormatPredicates) {
    // Dates are checked against the calendar: 290296 passes because 96 is divisible by 4, and
    // 310494 fails because April has 30 days. The zero form lets the day, the day and month, or
    // the whole date be zero, but 15001994 fails, as a day needs its month. A range only needs two
    // valid halves, so 311294010194 passes although it runs backwards.
    const Predicate cases[] = {
        {is_ttmmjj, "ttmmjj", "290296", 1},
        {is_ttmmjj, "ttmmjj", "290295", 0},
        {is_ttmmjj, "ttmmjj", "310494", 0},
        {is_ttmmjj, "ttmmjj", "010100", 0},  // year 00
        {is_ttmmjj, "ttmmjj", "01019", 0},
        {is_ttmmjj, "ttmmjj", "01a194", 0},
        {is_ttmmjj, "ttmmjj", "320194", 0},
        {is_ttmmjjjj, "ttmmjjjj", "29021996", 1},
        {is_ttmmjjjj, "ttmmjjjj", "29021900", 1},  // divisibility by 4 only
        {is_ttmmjjjj, "ttmmjjjj", "01010999", 0},
        {is_ttmmjjjj_zero, "zero", "00000000", 1},
        {is_ttmmjjjj_zero, "zero", "00001994", 1},
        {is_ttmmjjjj_zero, "zero", "00021994", 1},
        {is_ttmmjjjj_zero, "zero", "15001994", 0},
        {is_ttmmjjjj_zero, "zero", "32011994", 0},
        {is_ttmmjjjj_zero, "zero", "30021994", 0},
        {is_time4, "time4", "2359", 1},
        {is_time4, "time4", "0000", 1},
        {is_time4, "time4", "2400", 0},
        {is_time4, "time4", "1260", 0},
        {is_time6, "time6", "235959", 1},
        {is_time6, "time6", "235960", 0},
        {is_time6_range, "time6_range", "080000123000", 1},
        {is_time6_range, "time6_range", "250000123000", 0},
        {is_time6_range, "time6_range", "123000080000", 1},  // no order
        {is_time4_range, "time4_range", "08001760", 0},
        {is_date6_range, "date6_range", "311294010194", 1},
        {is_date8_range, "date8_range", "0101199431041994", 0},
        {is_qjj, "qjj", "494", 1},
        {is_qjj, "qjj", "594", 0},
        {is_qjj, "qjj", "400", 0},
        {is_qjjjj, "qjjjj", "41994", 1},
        {is_qjjjj, "qjjjj", "40999", 0},
        {is_mmjj, "mmjj", "1294", 1},
        {is_mmjj, "mmjj", "1394", 0},
        {is_mmjjjj, "mmjjjj", "121994", 1},
        {is_mmjjjj, "mmjjjj", "131994", 0},
        {is_all_alpha, "alpha", "Müller"_cp437.c_str(), 0},  // ü is no letter here
        {is_all_alpha, "alpha", "", 0},
        {is_all_alpha, "alpha", "Muller", 1},
        {is_all_alnum, "alnum", "ab12", 1},
        {is_all_alnum, "alnum", "ab 12", 0},
        {is_all_digit, "digit", "0123", 1},
        {is_all_digit, "digit", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.test(c.value), c.expected) << c.name << " " << c.value;
}

TEST(Values, DigitPatterns) {
    struct Case {
        const char* pattern;
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"9", "1", 1},     {"9", "12", 0},       {"9??", "1", 1},   {"9??", "123", 1},  {"9??", "1234", 0},
        {"??9", "123", 1}, {"??9", "12", 0},     {"??9", "1", 0},   {"*Z*", "12.3", 1}, {"*Z*", "12 - 3", 1},
        {"*Z*", "123", 0}, {"A9", "ab1", 1},     {"A9", "ab", 0},   {"a9", "AB1", 1},   {"*", "", 0},
        {"", "1", 0},      {"*z*", "12.3", 1},  // 'z' is 'Z'
        {"9x", "1x", 0},                        // any other character fits nothing
        {"?A", "ab", 1},   {"*A*", "12ab34", 1}, {"9?A", "1ab", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_pattern(c.value, c.pattern), c.expected) << c.pattern << " " << c.value;
}

TEST(Values, WildcardMatch) {
    struct Case {
        std::string text, pattern;
        int fold, expected;
    };
    // '*' takes any run, even an empty one, while '**' needs at least one character: "a**" refuses
    // "a" and takes "ab". In "abcabd" the first "ab" leaves too much text behind for "*ab?", so
    // the search must go on to the second.
    const Case cases[] = {
        {"MÜLLER"_cp437.c_str(), "mü*"_cp437.c_str(), 1, 1},
        {"Maß"_cp437.c_str(), "MA?", 1, 1},
        {"abc", "*c", 1, 1},
        {"abc", "a?c", 1, 1},
        {"abc", "a?", 1, 0},
        {"a", "a**", 1, 0},
        {"a", "a*", 1, 1},
        {"ab", "a**", 1, 1},
        {"", "*", 1, 1},
        {"", "**", 1, 0},
        {"", "", 1, 1},
        {"xa", "*a**", 1, 0},
        {"xab", "*a**", 1, 1},
        {"abcabd", "*ab?", 1, 1},
        {"aXbXc", "a*b*c", 1, 1},
        {"ABC", "abc", 0, 0},
        {"ABC", "abc", 1, 1},
        {"ß", "SS", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(match_wildcard(c.text, c.pattern, c.fold != 0), c.expected) << c.text << " / " << c.pattern;
        // The folded match of the predicates is the same search.
        if (c.fold != 0) {
            // The unfolded row is left out: folding would make "ABC" match "abc", where that row
            // expects 0.
            EXPECT_EQ(match_wild_folded(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
        }
    }
}

TEST(Values, WildcardMatchTakesPolynomialTime) {
    // A pattern that a plain recursive search needs about 2^30 tries for.
    const std::string text(200, 'a');
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "*a";
    pattern += "*b";
    // The text has no b, so the search can only answer 0 after ruling out every way to place the
    // 30 a's. There is no time limit here: an exponential search would show as a hanging run, not
    // as a failed check.
    EXPECT_EQ(match_wildcard(text, pattern, true), 0);
    EXPECT_EQ(match_wildcard(text + "b", pattern, true), 1);
}

TEST(Values, LowerTableFoldsOnlyLettersAndUmlauts) {
    EXPECT_EQ(lower_table['A'], 'a');
    EXPECT_EQ(lower_table['a'], 'a');
    // The cast is needed because Ä lies above 0x7F in code page 437 and would be a negative index
    // where char is signed.
    EXPECT_EQ(lower_table[static_cast<std::uint8_t>("Ä"_cp437.view()[0])],
              static_cast<std::uint8_t>("ä"_cp437.view()[0]));
    EXPECT_EQ(lower_table[static_cast<std::uint8_t>("ß"_cp437.view()[0])],
              static_cast<std::uint8_t>("ß"_cp437.view()[0]));
    // '[' comes directly behind 'Z' in ASCII; folding by setting bit 0x20 on it would give '{'.
    EXPECT_EQ(lower_table['['], '[');
    EXPECT_EQ(is_separator('_'), 1);
    EXPECT_EQ(is_separator('/'), 0);
}

}  // namespace
