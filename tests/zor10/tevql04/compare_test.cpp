#include "zor10/tevql04/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cp437.h"
#include "tests/zor10/tevql04/rule_fixture.h"

namespace {

using rules_test::lines;
using Compare = rules_test::RuleFixture;

// A rule that loads field 3000, sets the mode and compares; it fires when the comparison is true.
std::string compare_rule(const std::string& mode, int function, const std::string& operand) {
    return rules_test::single_rule("open_scope -1, done\n find_field 3000\n load_value\n " + mode +
                                   "\n compare " + std::to_string(function) + ", " + operand +
                                   "\n halt\ndone:\n halt\n");
}

struct Case {
    const char* mode;
    int function;
    std::string value;
    std::string operand;  // as written in the rule source
    bool expected;
};

TEST_F(Compare, CompareFunctionsUnderTheirModes) {
    const Case cases[] = {
        // 1: A-Z folded, nothing else
        {"mode_eq", 1, "ABC", "\"abc\"", true},
        {"mode_eq", 1, "Ä"_cp437.c_str(), "\"ä\"", false},
        {"mode_lt", 1, "abc", "\"abd\"", true},
        {"mode_gt", 1, "abcd", "\"ABC\"", true},
        {"mode_eq", 1, std::string("ab\0cd", 5), "\"ab\"", true},  // a content ends at a zero byte
        // 3: wildcard, folded through the German letters too
        {"mode_eq", 3, "Ä"_cp437.c_str(), "\"ä\"", true},
        {"mode_eq", 3, "", "\"*\"", true},
        {"mode_eq", 3, "a", "\"a**\"", false},
        {"mode_eq", 3, "a", "\"a*\"", true},
        {"mode_eq", 3, "MÜLLER"_cp437.c_str(), "\"mü*\"", true},
        {"mode_gt", 3, "xyz", "\"a*\"", true},  // no fit is 1
        // an empty operand is false in every mode, an empty value included
        {"mode_ge", 1, "", "\"\"", false},
        {"mode_le", 100, "010195", "\"\"", false},
        // 100: dates by year, month, day; two-digit years 00-59 are 20xx, 60-99 19xx
        {"mode_lt", 100, "01011995", "\"01012000\"", true},
        {"mode_lt", 100, "311299", "\"010100\"", true},
        {"mode_lt", 100, "010160", "\"010199\"", true},
        {"mode_eq", 100, "15031994", "\"150394\"", true},
        {"mode_gt", 100, "02011994", "\"31121993\"", true},
        {"mode_lt", 100, "01021994", "\"02011994\"", false},  // month before day
        // 101 and 103: numbers, subtracted in the width they are read in, so that the difference wraps:
        // 30000 - (-30000) = 60000 is -5536 in 16 bits; 2e9 - (-2e9) is -294967296 in 32 bits
        {"mode_gt", 101, "30000", "\"-30000\"", false},
        {"mode_lt", 101, "30000", "\"-30000\"", true},
        {"mode_gt", 101, "300", "\"-300\"", true},
        {"mode_eq", 101, "70000", "\"4464\"", true},  // read as 16 bits
        {"mode_gt", 103, "2000000000", "\"-2000000000\"", false},
        {"mode_lt", 103, "2000000000", "\"-2000000000\"", true},
        {"mode_gt", 103, "70000", "\"4464\"", true},  // 32 bits keep them apart
        {"mode_lt", 103, " -5", "\"+3\"", true},
        {"mode_eq", 103, "abc", "\"0\"", true},
        // 102: quarters
        {"mode_lt", 102, "41999", "\"100\"", true},
        {"mode_gt", 102, "294", "\"194\"", true},
        // 104: months, the year 99 after 00
        {"mode_gt", 104, "1299", "\"0100\"", true},
        {"mode_lt", 104, "0194", "\"0294\"", true},
        // equal last two digits: the whole values as 16 bits, subtracted in 16 bits; 121994 reads as
        // -9078 and 091994 as 26458, whose difference -35536 wraps to 30000
        {"mode_gt", 104, "121994", "\"091994\"", true},
        {"mode_gt", 104, "1294", "\"0994\"", true},
        // 201-206: a date against a quarter, a date against a month, a month against a quarter
        {"mode_eq", 201, "15031994", "\"11994\"", true},
        {"mode_lt", 201, "15031994", "\"21994\"", true},
        {"mode_gt", 204, "15031994", "\"21994\"", true},
        {"mode_eq", 201, "15001994", "\"11994\"", true},  // month 00 is quarter 1
        {"mode_eq", 202, "15031994", "\"031994\"", true},
        {"mode_lt", 202, "15031994", "\"0494\"", true},
        {"mode_gt", 205, "15031994", "\"0494\"", true},
        {"mode_eq", 203, "0594", "\"294\"", true},
        {"mode_gt", 203, "1294", "\"394\"", true},
        {"mode_lt", 206, "1294", "\"394\"", true},
        // 14: the first positive number of the value, or a folded comparison for a non-number
        {"mode_eq", 14, "A4", "\"4\"", true},
        {"mode_eq", 14, "04", "\"4\"", true},
        {"mode_eq", 14, "x4y", "\"4\"", true},
        {"mode_eq", 14, "-4", "\"4\"", true},
        {"mode_eq", 14, "14", "\"4\"", false},
        {"mode_eq", 14, "ABC", "\"abc\"", true},
        {"mode_eq", 14, "A0", "\"0\"", false},
        // an operand taken from another field
        {"mode_eq", 1, "abc", "field 3001", true},
        {"mode_eq", 1, "abc", "field 3002", false},
        {"mode_le", 1, "abc", "field 3002", false},
    };
    for (const auto& c : cases) {
        load(compare_rule(c.mode, c.function, c.operand));
        const auto result = fired(10, {{3000, c.value}, {3001, "ABC"}});
        EXPECT_EQ(result.size(), c.expected ? 1u : 0u)
            << c.mode << " " << c.function << " '" << c.value << "' " << c.operand;
        EXPECT_TRUE(counts.table_fault.empty());
    }
}

// The numbers that name no compare function: 0 and the negative ones, which the table never reaches,
// and the numbers beside each function that the table leaves free (these move on when a function is
// added, so that a new function is never taken for an unknown one).
std::vector<int> unknown_functions() {
    std::vector<int> numbers{0, -1, -32768};
    auto known = [](int n) {
        for (const auto& f : zor10::compare_functions)
            if (f.three_way != nullptr && f.number == n) return true;
        return false;
    };
    for (const auto& f : zor10::compare_functions)
        for (const int n : {f.number - 1, f.number + 1})
            if (n > 0 && !known(n)) numbers.push_back(n);
    return numbers;
}

TEST_F(Compare, NumbersWithoutAFunctionAreFalseInEveryMode) {
    // "x" against "x" holds under mode_eq, mode_ge and mode_le for every function that takes an operand.
    load(compare_rule("mode_eq", 1, "\"x\""));
    ASSERT_EQ(fired(10, {{3000, "x"}}).size(), 1u);
    for (const int function : unknown_functions()) {
        for (const char* mode : {"mode_eq", "mode_ge", "mode_gt", "mode_le", "mode_lt"}) {
            load(compare_rule(mode, function, "\"x\""));
            EXPECT_TRUE(fired(10, {{3000, "x"}}).empty()) << function << " " << mode;
            EXPECT_TRUE(counts.table_fault.empty()) << function << " " << mode;
        }
    }
}

TEST(CompareTable, EachYearRowReadsTheYearsFromTheBytesOfItsLayouts) {
    // The machine reads a year function's years from the bytes its row names; the functions of two
    // texts read them from their layouts' bytes themselves (a date's year at byte 4, a quarter's at 1, a
    // month's at 2). Every row that reads years gives what its function of two texts gives.
    using two_texts = int (*)(std::string_view, std::string_view);
    const struct {
        int number;
        two_texts compare;
        int sign;
    } functions[] = {
        {100, zor10::cmp_dates, 1},         {102, zor10::cmp_quarters, 1},
        {201, zor10::cmp_date_quarter, 1},  {202, zor10::cmp_date_month, 1},
        {203, zor10::cmp_month_quarter, 1}, {204, zor10::cmp_date_quarter, -1},
        {205, zor10::cmp_date_month, -1},   {206, zor10::cmp_month_quarter, -1},
    };
    const char* texts[] = {"15031994", "150394", "121994", "1219941", "0594", "11994", "194", "45", "3112"};
    auto sign = [](int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; };
    std::size_t rows = 0;
    for (const auto& f : zor10::compare_functions) {
        if (f.reads != zor10::compare_function::reading::years) continue;
        ++rows;
        const auto* known = std::find_if(std::begin(functions), std::end(functions),
                                         [&](const auto& k) { return k.number == f.number; });
        ASSERT_NE(known, std::end(functions)) << "function " << f.number << " reads years: add it here";
        for (const char* a : texts) {
            for (const char* b : texts) {
                zor10::compare_sides sides;
                sides.subject = a;
                sides.operand = b;
                sides.subject_year = zor10::year_at(a, f.subject_year_at);
                sides.operand_year = zor10::year_at(b, f.operand_year_at);
                EXPECT_EQ(sign(f.three_way(sides, 0)), known->sign * sign(known->compare(a, b)))
                    << "function " << f.number << ": " << a << " against " << b;
            }
        }
    }
    EXPECT_EQ(rows, std::size(functions));
}

TEST_F(Compare, EveryYearFunctionReadsItsOwnYearFromALineThatOthersReadBefore) {
    // One record's rules compare the same line by every function that reads years, after the number
    // functions and in table order, then again backwards, each under <, = and >: every rule must give
    // what its function gives for the texts read afresh, whatever the rules before it read from the line.
    std::vector<const zor10::compare_function*> order;
    for (const auto& f : zor10::compare_functions)
        if (f.reads == zor10::compare_function::reading::years) order.push_back(&f);
    ASSERT_GE(order.size(), 2u);
    for (std::size_t i = order.size(); i-- > 0;) order.push_back(order[i]);

    const char* operand = "11994";
    const char* modes[] = {"mode_lt", "mode_eq", "mode_gt"};
    std::string source;
    int rules = 0;
    auto add_rule = [&](const char* mode, int function) {
        ++rules;
        source += "message " + std::to_string(rules) + " 3 1 0 \"r\\n\"\n";
        source += "rule " + std::to_string(rules) +
                  "\n open_scope -1, done\n find_field 3000\n load_value\n " + mode + "\n compare " +
                  std::to_string(function) + ", \"" + operand + "\"\n halt\ndone:\n halt\n";
    };
    add_rule("mode_eq", 101);
    add_rule("mode_eq", 103);
    for (const auto* f : order)
        for (const char* mode : modes) add_rule(mode, f->number);
    load("group 10\n" + source);

    for (const char* value : {"15031994", "121994", "1219941", "010160", "0594", "294", "45", "3112"}) {
        // What each function gives, its years read from its own bytes of the texts.
        std::vector<int> expected;
        for (std::size_t k = 0; k < order.size(); ++k) {
            zor10::compare_sides sides;
            sides.subject = value;
            sides.operand = operand;
            sides.subject_year = zor10::year_at(value, order[k]->subject_year_at);
            sides.operand_year = zor10::year_at(operand, order[k]->operand_year_at);
            const int r = order[k]->three_way(sides, 0);
            const int first = 3 + 3 * static_cast<int>(k);  // rules 1 and 2 are the number functions
            expected.push_back(r < 0 ? first : r == 0 ? first + 1 : first + 2);
        }
        std::vector<int> got = fired(10, {{3000, value}});
        std::erase_if(got, [](int m) { return m <= 2; });
        EXPECT_EQ(got, expected) << value;
    }
}

TEST_F(Compare, TheModeFallsBackToEqualAfterEachComparison) {
    load(rules_test::single_rule(R"(
  open_scope -1, done
  find_field 3000
  load_value
  mode_lt
  compare 1, "x"
  drop
  compare 1, "x"
  halt
done:
  halt
)"));
    EXPECT_EQ(fired(10, {{3000, "x"}}), std::vector<int>{1});
}

TEST_F(Compare, WithoutLoadTheCurrentLineIsCompared) {
    load(rules_test::single_rule(R"(
  open_scope -1, done
  find_field 3000
  compare 1, "abc"
  halt
done:
  halt
)"));
    EXPECT_EQ(fired(10, {{3000, "ABC"}}), std::vector<int>{1});
}

TEST_F(Compare, TheOperandFieldNumberIsASixteenBitWord) {
    // o2 = -32768 names the field -32768, whose negation does not fit 16 bits.
    load(compare_rule("mode_eq", 1, "field 32768"));
    EXPECT_EQ(fired(10, {{3000, "abc"}, {-32768, "ABC"}}), std::vector<int>{1});
}

TEST_F(Compare, SkipMarkersMakeTheMarkedComparisonsFalse) {
    for (const int function : {11, 12, 13, 14}) {
        for (const int marker : {0, 4, 7, 10, 13}) {
            const bool skip = marker == 4 || marker == 10 || marker == 13;
            load(compare_rule("mode_eq", function, function == 12 ? "gnr \"1\"" : "\"abc\""));
            make_record(101, {{5000, "d"}, {3000, "abc"}});
            // 3000 is not a fee-number line: function 12 is false whatever the marker.
            rec.at(3).set_field_marker(marker);
            const bool expected = function != 12 && !skip;
            EXPECT_EQ(fired_again(10).size(), expected ? 1u : 0u) << function << " marker " << marker;
        }
    }
}

TEST_F(Compare, FeeNumberComparisonsUseTheRegisteredCode) {
    // On each fee-number line: equal to 1234A, then less than 2000.
    load(R"(
message 1 3 1 0 "equal\n"
message 2 3 1 0 "below\n"
message 3 3 1 0 "on the day line\n"
group 100
rule 1
  open_scope 5000, done
  find_field 5001
  compare 2, gnr "1234A"
  halt
done:
  halt
rule 2
  open_scope 5000, done
  find_field 5001
  mode_lt
  compare 2, gnr "2000"
  halt
done:
  halt
rule 3
  open_scope 5000, done
  find_field 5000
  mode_le
  compare 2, gnr "9999"
  halt
done:
  halt
)");
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "1234a"}}), (std::vector<int>{1, 2}));
    // An invalid fee number is registered nowhere: false in every mode.
    EXPECT_TRUE(fired(101, {{5000, "d"}, {5001, "12A3"}}).empty());
}

TEST_F(Compare, TheOperandCacheServesOneInstructionAndRecord) {
    // Compares every 3000 line with the first 3001 line; the cache must follow the record.
    load(rules_test::single_rule(R"(
  open_scope -1, done
loop:
  find_field 3000
  compare 1, field 3001
  end_item
  test_count 2, 2
  return
done:
  halt
)"));
    EXPECT_EQ(fired(10, {{3000, "a"}, {3000, "a"}, {3001, "a"}, {3001, "b"}}), std::vector<int>{1});
    // The next record holds "a" where the last one's 3001 value stood: the cache must not serve it.
    EXPECT_TRUE(fired(10, {{3001, "b"}, {3000, "a"}, {3000, "a"}}).empty());
}

TEST_F(Compare, NumbersAndYearsOfLinesAreReadAfreshForEachRecord) {
    // The same line of two records, compared as a number and as a date, loaded and in place: "3" is
    // below 5 and, without a year, the year 2000; "01011994" is 1011994 (28954 in 16 bits) and in 1994.
    struct Row {
        const char* body;
        bool first, second;
    };
    const Row rows[] = {
        {"load_value\n mode_lt\n compare 101, \"5\"", true, false},
        {"mode_lt\n compare 103, \"5\"", true, false},
        {"load_value\n mode_lt\n compare 100, \"01011995\"", false, true},
        {"mode_lt\n compare 201, \"11995\"", false, true},
    };
    for (const auto& c : rows) {
        load(rules_test::single_rule("open_scope -1, done\n find_field 3000\n " + std::string(c.body) +
                                     "\n halt\ndone:\n halt\n"));
        EXPECT_EQ(fired(10, {{3000, "3"}}).size(), c.first ? 1u : 0u) << c.body;
        EXPECT_EQ(fired(10, {{3000, "01011994"}}).size(), c.second ? 1u : 0u) << c.body;
    }
}

TEST(CompareFunctions, ShortValuesReadAsIfEndedEarly) {
    // Layout positions behind a value's end read as its terminator: no reads past the value.
    EXPECT_GT(zor10::cmp_dates("01", "010195"), 0);  // the missing year reads as 0, that is 2000
    EXPECT_EQ(zor10::cmp_mmjj("9", "9"), 0);
    EXPECT_EQ(zor10::cmp_quarters("", ""), 0);
    EXPECT_EQ(zor10::full_year(59), 2059);
    EXPECT_EQ(zor10::full_year(60), 1960);
    EXPECT_EQ(zor10::full_year(100), 100);
    EXPECT_EQ(zor10::full_year(1994), 1994);
}

// Numbers inside values skip blanks and tabs only: any other white space in front of them is a byte
// that is no digit, and the value reads as 0.
TEST(ValueNumbers, SkipOnlyBlanksAndTabs) {
    const std::pair<std::string_view, std::int32_t> cases[] = {
        {" \t-7", -7}, {"\v12", 0}, {"\n12", 0}, {" \r12", 0}, {"\t+12x", 12}, {"", 0}, {"65543", 65543},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(zor10::value_long(text), number) << text;
        EXPECT_EQ(zor10::value_int(text), static_cast<std::int16_t>(number)) << text;
    }
    EXPECT_EQ(zor10::cmp_longs("\v12", "0"), 0);
    EXPECT_EQ(zor10::cmp_ints("\f12", "0"), 0);
    EXPECT_LT(zor10::cmp_ints(" \t-7", "0"), 0);
}

}  // namespace
