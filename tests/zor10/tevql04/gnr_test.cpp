#include "zor10/tevql04/gnr.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/zor10/tevql04/rule_fixture.h"

namespace {

using namespace zor10;
using rules_test::raised;

TEST(FeeNumbers, Codes) {
    struct Case {
        const char* text;
        gnr_code code;
    };
    const Case cases[] = {
        {"1", 1 << 15},
        {"A1", (1 << 15) + (1 << 10)},
        {"1234AB", (1234 << 15) + (1 << 5) + 2},
        {"a12b", (12 << 15) + (1 << 10) + (2 << 5)},
        {"A12B", (12 << 15) + (1 << 10) + (2 << 5)},
        {"0012", 12 << 15},
        {"12.5", 12 << 15},
        {"9999", 9999 << 15},
        {"0", -1},
        {"10000", -1},
        {"A", -1},
        {"", -1},
        {"12ABC", -1},
        {"12A3", -1},
        {"1`", (1 << 15) + (31 << 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_gnr(c.text), c.code) << c.text;
    EXPECT_EQ(decode_gnr(encode_gnr("0012")).view(), "12");
    EXPECT_EQ(decode_gnr(encode_gnr("B1234AC")).view(), "B1234AC");
    EXPECT_EQ(decode_gnr(0).view(), "");
    // Number first, then the leading letter, then the trailing letters.
    EXPECT_LT(encode_gnr("1"), encode_gnr("1A"));
    EXPECT_LT(encode_gnr("1A"), encode_gnr("A1"));
    EXPECT_LT(encode_gnr("A1"), encode_gnr("2"));
    EXPECT_LT(encode_gnr("2"), encode_gnr("99"));
}

TEST(FeeNumbers, TableKeepsItsIndexSortedAndGrows) {
    gnr_register reg;
    const std::string_view a = "A1";
    EXPECT_EQ(add_gnr(reg, encode_gnr("A1"), &a, 0), 0);
    EXPECT_FALSE(reg.seen(0));
    EXPECT_EQ(add_gnr(reg, encode_gnr("A1"), nullptr, 1), 0);
    EXPECT_EQ(reg.count(), 1);
    EXPECT_TRUE(reg.seen(0));
    // 1500 more codes in a scattered order: all kept, the index ascending, the rows in adding order.
    for (int i = 0; i < 1500; ++i) {
        const int number = 1 + (i * 7919) % 9999;
        add_gnr(reg, number << 15, nullptr, 0);
    }
    EXPECT_EQ(reg.count(), 1501);
    for (int p = 1; p < reg.count(); ++p)
        EXPECT_LT(reg.rows[static_cast<std::size_t>(reg.row_at(p - 1))].code,
                  reg.rows[static_cast<std::size_t>(reg.row_at(p))].code);
    EXPECT_EQ(std::string_view(reg.rows[1].text.data()), decode_gnr(reg.rows[1].code).view());
    EXPECT_EQ(search_gnr(reg, encode_gnr("A1")) >= 0, true);
    EXPECT_LT(search_gnr(reg, 0), 0);
    EXPECT_EQ(~search_gnr(reg, 0), 0);  // it would go first
    reset_gnr_register(reg);
    EXPECT_EQ(reg.count(), 0);
}

struct Suffixes : rules_test::RuleFixture {};

TEST_F(Suffixes, LettersTwiceRaise51AndAreKept) {
    suffix_list list;
    add_suffix_letter(list, out, 'A');
    add_suffix_letter(list, out, 'A');
    EXPECT_EQ(log, (std::vector<raised>{{false, msg::suffix_twice, {"Suffixe", "65"}}}));
    EXPECT_EQ(list.count, 2);
    for (char c = 'B'; list.count < 33; ++c) add_suffix_letter(list, out, c);
    add_suffix_letter(list, out, '#');
    EXPECT_EQ(list.count, 33);
    EXPECT_EQ(list.letters[32], '#');
    EXPECT_EQ(list.letters[33], '\0');
    add_suffix_letter(list, out, 0);
    EXPECT_EQ(list.count, 0);
}

TEST_F(Suffixes, FeeNumbersAreCheckedAgainstThePermittedLetters) {
    load(rules_test::single_rule("test_class 1, 0\n halt\n", 100));
    // The list is empty: a fee number without suffix passes, one with a suffix does not.
    fired(101, {{5000, "d"}, {5001, "1234"}, {5001, "1234/A"}});
    EXPECT_EQ(log, (std::vector<raised>{{false, msg::suffix_not_permitted, {"GNR", "65"}}}));
    // The message named the 5001 line of "1234/A" (entry 4), and current_field stays on the last one.
    EXPECT_EQ(rec.current_field, 3);
    ASSERT_EQ(engine.gnrs.count(), 1);  // both are 1234
    EXPECT_EQ(engine.view.gnr_of_field[3], 0);
    EXPECT_EQ(engine.view.gnr_of_field[4], 0);

    add_suffix_letter(engine.suffixes, out, 'A');
    fired(101, {{5000, "d"}, {5001, "1234/A"}, {5001, "99"}});
    // 'A' is permitted now, the blank of "99" is not.
    EXPECT_EQ(log, (std::vector<raised>{{false, msg::suffix_not_permitted, {"GNR", "32"}}}));
    add_suffix_letter(engine.suffixes, out, ' ');
    fired(101, {{5000, "d"}, {5001, "1234/A"}, {5001, "99"}});
    EXPECT_TRUE(log.empty());
    // A content is a text up to its first zero byte: "12" with a blank suffix, not "12\0" with 'B'.
    fired(101, {{5000, "d"}, {5001, std::string("12\0/B", 5)}});
    EXPECT_TRUE(log.empty());
}

TEST_F(Suffixes, FeeNumbersMetAgainKeepTheirRowsWithinADataSet) {
    load(rules_test::single_rule("test_class 1, 0\n halt\n", 100));
    fired(101, {{5000, "d"}, {5001, "99"}, {5001, "1234b"}, {5001, "12345678901"}});
    fired(101, {{5000, "d"}, {5001, "12345678901"}, {5001, "1234B"}, {5001, "99"}});
    EXPECT_EQ(engine.gnrs.count(), 2);  // the long text is no fee number
    EXPECT_EQ(engine.view.gnr_of_field[3], -1);
    EXPECT_EQ(engine.view.gnr_of_field[4], 1);
    EXPECT_EQ(engine.view.gnr_of_field[5], 0);
    // A new data set starts its table afresh: 99 is now the second row.
    zor10::reset_rules_data_set(engine);
    fired(101, {{5000, "d"}, {5001, "1"}, {5001, "99"}});
    EXPECT_EQ(engine.gnrs.count(), 2);
    EXPECT_EQ(engine.view.gnr_of_field[4], 1);
    EXPECT_TRUE(engine.gnrs.seen(1));
}

TEST_F(Suffixes, RegistrationStopsAtTheDiagnoses) {
    load(rules_test::single_rule("test_class 1, 0\n halt\n", 100));
    fired(101, {{5000, "d"}, {5001, "1"}, {9901, "x"}, {5001, "2"}, {6000, "x"}, {5001, "3"}});
    EXPECT_EQ(engine.gnrs.count(), 2);
    EXPECT_EQ(engine.view.gnr_of_field[7], -1);
    // A record without fee numbers has none noted, whatever the record before held.
    fired(101, {{5000, "d"}, {5002, "x"}, {5002, "y"}});
    EXPECT_EQ(engine.view.gnr_of_field[3], -1);
}

}  // namespace
