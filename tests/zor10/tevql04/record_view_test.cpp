/*
 * Checks how a record is prepared for the rules: its texts are measured, its parts bounded, its
 * case class set and its multiplier lines (5005) expanded into copies of the fee number line
 * (5001) before them. The tests build a record with make_record, run one step on it and read the
 * result from the record or from engine.view. The last test goes through check_rules instead, to
 * show that rules count and read the copies like written lines.
 */
#include "zor10/tevql04/record_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zor10/tevql04/rule_fixture.h"

namespace {

using namespace zor10;
using rules_test::lines;

struct View : rules_test::RuleFixture {
    std::vector<int> fields() const {
        std::vector<int> v;
        for (int i = 1; i <= rec.count(); ++i) v.push_back(rec.at(i).field);
        return v;
    }
    // Returns the bounds by value, so a result stays valid when the next call replaces the record
    // and overwrites engine.view.
    part_bounds bounds(const lines& l) {
        make_record(10, l);
        compute_part_bounds(rec, engine.view);
        return engine.view.parts;
    }
};

TEST_F(View, TextsAreMeasuredUpToAZeroByte) {
    using namespace std::string_literals;
    struct Case {
        std::string content;
        std::size_t text;
    };
    // The s suffix keeps the bytes behind a \0; built from a plain literal, the string would end
    // there and the case would test nothing.
    const Case cases[] = {
        {"", 0},
        {"12345", 5},
        {"1234567", 7},
        {"12345678", 8},
        {"123456789", 9},
        {"ab\0cd"s, 2},
        {"\0abc"s, 0},
        {"1234567\0"s, 7},
        {"ab\0\x01\x01"s, 2},      // a 1 behind the zero byte
        {"\x81\xE1\xFF\x80"s, 4},  // bytes from 0x80 up
        {"123456789\0abc"s, 9},
    };
    for (const Case& c : cases) {
        make_record(10, {{3000, c.content}, {3001, "x"}});
        measure_texts(rec, engine.view);
        EXPECT_EQ(field_text(rec, engine.view, 2).size(), c.text) << c.content;
        // The neighbour must keep its own length, whatever the content before it holds.
        EXPECT_EQ(field_text(rec, engine.view, 3), "x");
    }
    // A content at the very end of the buffer.
    make_record(10, {{3000, "x"}});
    const std::size_t at = rec.content.bytes.size() - 4;
    // The count of 4 takes in the literal's own terminator, so the last four bytes of the buffer
    // become a, b, 0, 0. With length 3 the field ends one byte before the end of the buffer.
    std::copy_n("ab\0", 4, rec.content.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    rec.at(2).offset = static_cast<std::uint16_t>(at);
    rec.at(2).set_length(3);
    measure_texts(rec, engine.view);
    EXPECT_EQ(field_text(rec, engine.view, 2), "ab");
}

TEST_F(View, PartBounds) {
    part_bounds p = bounds({{3000, "a"}, {3001, "b"}});
    EXPECT_EQ(p.header, 2);
    // A part that no line starts begins one behind the last line: 3 lines give 4.
    EXPECT_EQ(p.services, 4);
    EXPECT_EQ(p.diagnoses, 4);
    EXPECT_EQ(p.count, 3);
    p = bounds({{3000, "a"}, {6000, "x"}, {5000, "d"}});
    EXPECT_EQ(p.services, 3);  // a diagnosis before any service starts both parts
    EXPECT_EQ(p.diagnoses, 3);
    p = bounds({{3000, "a"},
                {8100, "1"},
                {9901, "x"},
                {5000, "d"},
                {9901, "y"},
                {8150, "z"},
                {6001, "x"},
                {8200, "w"}});
    EXPECT_EQ(p.services, 5);
    EXPECT_EQ(p.diagnoses, 8);
    p = bounds({{3000, "a"}, {8200, "w"}});
    EXPECT_EQ(p.services, 3);  // numbers above 8199 count
    EXPECT_EQ(p.diagnoses, 3);
}

TEST_F(View, CaseClasses) {
    struct Case {
        int type;
        const char* subgroup;  // nullptr: no field 4239
        int expected;
    };
    // For type 102, "21" gives 2 and "25" gives 6, while "26" falls back to 1 like a missing
    // field. Type 104 shows that a leading blank is skipped: " 43" gives 12, between 11 for "42"
    // and 14 for "45".
    const Case cases[] = {
        {101, "25", 0},  {102, "21", 2},   {102, "25", 6},    {102, "26", 1},  {102, nullptr, 1},
        {103, "31", 9},  {103, "30", 8},   {103, nullptr, 8}, {104, "42", 11}, {104, "45", 14},
        {104, "41", 10}, {104, " 43", 12}, {150, "21", 0},
    };
    for (const auto& c : cases) {
        lines l;
        if (c.subgroup) l.push_back({4239, c.subgroup});
        make_record(c.type, l);
        set_case_class(rec, engine.view, c.type);
        EXPECT_EQ(engine.view.case_class, c.expected) << c.type << " " << (c.subgroup ? c.subgroup : "-");
    }
}

TEST_F(View, ValuesByCode) {
    make_record(10, {{3000, "first"}, {3000, "second"}});
    // A lookup by field number returns the first line that has it; the second 3000 line is reached
    // only by its line number, 3.
    EXPECT_EQ(get_value_by_code(rec, 3000), "first");
    EXPECT_EQ(get_value_by_code(rec, 3001), "");
    EXPECT_EQ(get_field_value(rec, 3), "second");
}

TEST_F(View, MultipliersInsertCopiesOfTheirFeeNumber) {
    struct Case {
        lines record;
        std::vector<int> expected;
    };
    // A multiplier of n adds n - 1 copies directly behind the fee number, ahead of any lines in
    // between; 1, 0 and a text that is no number add none. Two multipliers for one fee number add
    // up: 2 and 3 give 1 + 1 + 2 = 4 lines.
    const Case cases[] = {
        {{{5000, "d"}, {5001, "A"}, {5005, "1"}}, {8000, 5000, 5001, 5005}},
        {{{5000, "d"}, {5001, "A"}, {5005, "0"}}, {8000, 5000, 5001, 5005}},
        {{{5000, "d"}, {5001, "A"}, {5005, "x"}}, {8000, 5000, 5001, 5005}},
        {{{5000, "d"}, {5005, "3"}}, {8000, 5000, 5005}},  // no fee number before it
        {{{5000, "d"}, {5001, "A"}, {5002, "t"}, {5005, "3"}}, {8000, 5000, 5001, 5001, 5001, 5002, 5005}},
        {{{5000, "d"}, {5001, "A"}, {5005, "2"}, {5005, "3"}},
         {8000, 5000, 5001, 5001, 5001, 5001, 5005, 5005}},
    };
    for (const auto& c : cases) {
        make_record(101, c.record);
        // make_record replaces only the record; engine.view lives on from case to case, so its
        // rows per line are cleared here.
        clear_gnr_of_field(engine.view);
        expand_multipliers(rec, engine.view, 0);
        EXPECT_EQ(fields(), c.expected);
    }
}

TEST_F(View, CopiesShareTheTextAndRowButNotTheMarker) {
    make_record(101, {{5000, "d"}, {5001, "1234"}, {5002, "t"}, {5005, " +3"}});
    rec.at(3).set_field_marker(5);
    engine.view.gnr_of_field[3] = 7;
    engine.view.gnr_written_end = 4;
    int position = 5;
    EXPECT_EQ(expand_multiplier(rec, engine.view, 5, position), 2);
    EXPECT_EQ(position, 7);
    for (int i = 4; i <= 5; ++i) {
        // A copy points at the same bytes as its fee number, so a change to that text in the
        // buffer would show in all three lines.
        EXPECT_EQ(rec.at(i).offset, rec.at(3).offset);
        EXPECT_EQ(rec.at(i).length(), 4);
        EXPECT_EQ(rec.at(i).declared, 13);
        EXPECT_EQ(rec.at(i).field_marker(), 0);
        EXPECT_EQ(engine.view.gnr_of_field[static_cast<std::size_t>(i)], 7);
    }
    EXPECT_EQ(rec.at(3).field_marker(), 5);
    EXPECT_EQ(engine.view.gnr_of_field[6], -1);  // the 5002 line moved up with its word
    EXPECT_EQ(rec.text(6), "t");
    EXPECT_EQ(rec.count(), 7);
    // A position before the owner stays.
    make_record(101, {{5000, "d"}, {5001, "1234"}, {5005, "2"}});
    position = 2;
    expand_multiplier(rec, engine.view, 4, position);
    EXPECT_EQ(position, 2);
}

TEST_F(View, AMultiplierIsCutToWhatTheTableHolds) {
    lines l = {{5000, "d"}, {5001, "1"}, {5005, "99999"}};
    make_record(101, l);
    expand_multipliers(rec, engine.view, 0);
    EXPECT_EQ(rec.count(), max_record_lines);
    // The copies are limited before the lines behind them move, so the multiplier still ends up as
    // the last line and is not pushed out of the table.
    EXPECT_EQ(rec.at(max_record_lines).field, 5005);
    EXPECT_EQ(rec.at(max_record_lines - 1).field, 5001);
    // A full table takes no copy at all.
    expand_multipliers(rec, engine.view, 0);
    EXPECT_EQ(rec.count(), max_record_lines);
}

TEST_F(View, RulesSeeTheExpandedRecord) {
    // Fires when the services hold three fee-number lines: one written, two made by the multiplier.
    load(rules_test::single_rule(R"(
  open_scope 5000, done
loop:
  find_field 5001
  compare 2, gnr "1234"
  end_item
  test_count 2, 3
  return
done:
  halt
)",
                                 100));
    // fired only builds the record and calls check_rules, so the expansion happens in there. The
    // rule stands in group 100 and still has to fire for a record of type 101.
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "1234"}, {5005, "3"}, {6000, "x"}}), std::vector<int>{1});
    // The copies read as their fee number's text, and the lines behind them as their own.
    load(rules_test::single_rule(R"(
  open_scope 5000, done
loop:
  find_field 5001
  load_value
  mode_eq
  compare 1, "12"
  end_item
  test_count 2, 3
  return
done:
  halt
)",
                                 100));
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "12"}, {5005, "3"}, {5001, "7"}, {6000, "x"}}),
              std::vector<int>{1});
    // The 5001 line behind the multiplier now matches as well and makes four hits; test_count 2, 3
    // wants exactly three, so nothing fires.
    EXPECT_TRUE(fired(101, {{5000, "d"}, {5001, "12"}, {5005, "3"}, {5001, "12"}, {6000, "x"}}).empty());
}

}  // namespace
