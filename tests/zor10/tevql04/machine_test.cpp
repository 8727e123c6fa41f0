/*
 * Runs small rule programs, written as text, through the rule machine and compares the message
 * numbers that come out with the expected ones. A test first calls load with a program, then fired
 * with a record type and its lines; to change the record before the rules run, it uses make_record
 * and then fired_again. The number after "rule" is the message number to report, so two rules may
 * share one. The engine lives on between calls: the case class, the loaded value and the fee
 * number table carry over to later records, so the order of the fired calls is part of several
 * tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zor10/tevql04/rule_fixture.h"

namespace {

using rules_test::lines;
using rules_test::single_rule;
using Machine = rules_test::RuleFixture;

// A case record of two treatment days and a diagnosis.
const lines two_days = {{3000, "Kopf"},     {5000, "01011994"}, {5001, "1"},    {5001, "2"},
                        {5000, "02011994"}, {5001, "3"},        {6000, "J20.9"}};

// The record type picks the group: 10 has its own, while 100, 101 and 199 all run group 100. Type
// 12 has no group in this program, so nothing fires.
TEST_F(Machine, GroupsAreChosenByRecordTypeWithCasesSharingType100) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
group 10
rule 1
  test_class 0, 14
  halt
group 100
rule 2
  test_class 0, 14
  halt
)");
    EXPECT_EQ(fired(10, {}), std::vector<int>{1});
    EXPECT_EQ(fired(101, {}), std::vector<int>{2});
    EXPECT_EQ(fired(199, {}), std::vector<int>{2});
    EXPECT_EQ(fired(100, {}), std::vector<int>{2});
    EXPECT_TRUE(fired(12, {}).empty());
}

// test_class takes a range of classes, so 1, 0 is an empty range and false for whatever class is
// current, while 0, 0 is true for class 0. The other tests use these two as constants for false
// and true.
TEST_F(Machine, ARuleFiresOnItsFinalTruthAndReportsOnce) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
message 3 3 1 0 "c\n"
group 10
rule 1
  test_class 1, 0   ; false: class 0 is not in 1 ... 0
  halt
rule 2
  test_class 0, 0
  end_rule          ; fires once here
  test_class 0, 0
  halt              ; and once more at the end: still one message
rule 3
  test_class 0, 0
  end_rule
  test_class 1, 0
  halt              ; an earlier true end counts
)");
    // Rule 1 ends false. Rule 2 ends true twice but its number appears once, and rule 3 keeps the
    // true end it reached at end_rule although its last test is false.
    EXPECT_EQ(fired(10, {}), (std::vector<int>{2, 3}));
    EXPECT_TRUE(counts.table_fault.empty());
}

// The usual counting loop: find_field moves to the next match or jumps to the exit label, end_item
// counts the item if its comparison was true, test_count puts the relation's result on top, and
// return goes back to the loop head. Each round replaces the result, so only the count after the
// last item decides.
TEST_F(Machine, FindFieldLoopsOverTheScopeAndLeavesTheCountAsResult) {
    // Fires when exactly two fee numbers of the services part are below 3.
    load(single_rule(R"(
  open_scope 5000, done
loop:
  find_field 5001
  load_value
  mode_lt
  compare 101, "3"
  end_item
  test_count 2, 2
  return
done:
  halt
)",
                     100));
    // The fee numbers are 1, 2 and 3. The count goes 1, 2 and stays at 2, because 3 is not below
    // 3, so the final test for 2 is true.
    EXPECT_EQ(fired(101, two_days), std::vector<int>{1});
    // Only 1 lies below 3 here, so the count ends at 1 and the test for 2 stays false.
    EXPECT_TRUE(fired(101, {{5000, "x"}, {5001, "1"}, {5001, "7"}}).empty());
    // No fee number at all: find_field leaves straight to the exit with the scope's 0.
    EXPECT_TRUE(fired(101, {{3000, "x"}}).empty());
}

TEST_F(Machine, AnEmptyScopeLeavesOnlyItsZero) {
    load(single_rule(R"(
  open_scope -1, done
  find_field 4711
  halt
done:
  not          ; the scope's 0
  halt
)"));
    EXPECT_EQ(fired(10, {{3000, "x"}}), std::vector<int>{1});
    EXPECT_TRUE(counts.table_fault.empty());
}

// A search for a positive number also stops at a line whose number is 0. In the first record it
// halts on that empty line before reaching 3001, so the length is 0 and the rule fires; in the
// second it finds "b" with length 1.
TEST_F(Machine, ALineWithoutFieldNumberStopsTheSearch) {
    // The current line after the search has length 0 only when it is the line without a number.
    load(single_rule(R"(
  open_scope -1, done
  find_field 3001
  test_length 9, 0
  halt
done:
  halt
)"));
    EXPECT_EQ(fired(10, {{3000, "a"}, {0, ""}, {3001, "b"}}), std::vector<int>{1});
    EXPECT_TRUE(fired(10, {{3000, "a"}, {3001, "b"}}).empty());
}

// The two classes leave gaps: 5000, 5001 and 5005 belong to neither. In the record below the first
// search counts 5002 and 5100, the second 3000, 6000 and 6001.
TEST_F(Machine, ClassSearchesFindServicesOrTheRest) {
    // -2: 5002-5999 without 5005; any other code <= 0: below 5000 or from 6000 on.
    load(R"(
message 1 3 1 0 "services\n"
message 2 3 1 0 "others\n"
group 100
rule 1
  open_scope -1, done
loop:
  find_field -2
  count
  test_count 2, 2
  return
done:
  halt
rule 2
  open_scope -1, done
loop:
  find_field 0
  count
  test_count 2, 3
  return
done:
  halt
)");
    // Services 5002 and 5100 count, 5005 and 5001 do not; the others are 3000 and 6000 (and 8000 is
    // outside the whole-record scope, which starts behind it).
    EXPECT_EQ(fired(101, {{3000, "a"},
                          {5000, "d"},
                          {5001, "1"},
                          {5002, "x"},
                          {5005, "2"},
                          {5100, "y"},
                          {6000, "z"},
                          {6001, "w"}}),
              (std::vector<int>{1, 2}));
}

// sub_range only prepares the range of lines behind the current fee number; the following
// open_scope 0 opens it as a nested scope. The inner loop's truth is then counted by the outer
// end_item, so the two scopes keep separate counters.
TEST_F(Machine, SubRangeScopesTheLinesOfEachFeeNumber) {
    // Counts the fee numbers followed by a 5002 line of their own; the last line of the scope has no
    // lines of its own, so sub_range goes straight back to the loop head.
    load(single_rule(R"(
  open_scope 5000, done
loop:
  find_field 5001
  sub_range 5001
  open_scope 0, inner_done
inner:
  find_field 5002
  count
  test_count 2, 1
  return
inner_done:
  end_item
  test_count 2, 2
  return
done:
  halt
)",
                     100));
    // A and B each have one 5002 line, which brings the outer count to 2. C is the last line of
    // the scope and adds nothing, so the result of B's round stands.
    EXPECT_EQ(
        fired(101,
              {{5000, "d"}, {5001, "A"}, {5002, "x"}, {5001, "B"}, {5002, "y"}, {5000, "e"}, {5001, "C"}}),
        std::vector<int>{1});
    // One fee number without own lines: its range is empty.
    EXPECT_TRUE(fired(101, {{5000, "d"}, {5001, "A"}, {5002, "x"}, {5001, "B"}, {5000, "e"}}).empty());
}

TEST_F(Machine, TreatmentDayScopes) {
    load(R"(
message 1 3 1 0 "first day has two\n"
message 2 3 1 0 "later days have one\n"
message 3 3 1 0 "later days begin with their day line\n"
group 100
rule 1
  open_first_day done
loop:
  find_field 5001
  count
  test_count 2, 2
  return
done:
  halt
rule 2
  open_later_days done
loop:
  find_field 5001
  count
  test_count 2, 1
  return
done:
  halt
rule 3
  open_later_days done
  find_field 5000
  test_class 0, 14
  halt
done:
  halt
)");
    // The first day holds fee numbers 1 and 2, the later days hold 3. Rule 3 fires because the
    // later days' scope includes the 5000 line that opens it.
    EXPECT_EQ(fired(101, two_days), (std::vector<int>{1, 2, 3}));
    // One day only: the first day reaches to the last service line, there are no later days.
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "1"}, {5001, "2"}, {6000, "x"}}), std::vector<int>{1});
}

// When the day is absent, the opener jumps to its label with a 0 on top but without an exit or
// loop target. The first program shows the 0 by negating it, the second shows the absent target by
// a return that faults.
TEST_F(Machine, DayScopesWithoutTheirDaysJumpWithOnlyAZero) {
    for (const char* opener : {"open_first_day", "open_later_days"}) {
        load(single_rule(std::string(opener) + R"( done
  halt
done:
  not
  halt
)",
                         100));
        EXPECT_EQ(fired(101, {{3000, "x"}}), std::vector<int>{1}) << opener;
        // Nothing else was pushed: a return has no target left.
        load(single_rule(std::string(opener) + R"( done
  halt
done:
  return
)",
                         100));
        // Cleared so that the fault read below comes from this run and not from the previous
        // opener's.
        counts = {};
        EXPECT_TRUE(fired(101, {{3000, "x"}}).empty()) << opener;
        EXPECT_EQ(counts.table_fault, "BV") << opener;
    }
    // With one day, the later days are absent as well.
    load(single_rule("open_later_days done\n  halt\ndone:\n  not\n  halt\n", 100));
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "1"}}), std::vector<int>{1});
}

// Relations 1, 2, 3 and 6 overwrite the top with their result. Relations 4 and 5 can turn a false
// top true but leave a true one as it is, and 7 changes nothing, which is why the cases also vary
// the starting value.
TEST_F(Machine, TestCountRelations) {
    struct Case {
        int relation, limit;
        bool start;  // the top before the test
        bool expected;
    };
    // The count is 2 in every case.
    const Case cases[] = {
        {1, 3, false, true},
        {1, 2, true, false},
        {2, 2, false, true},
        {3, 1, false, true},
        {6, 1, false, true},
        {3, 2, true, false},
        {4, 1, true, true},  // 4 only raises the top, never lowers
                             // it
        {4, 3, false, true},
        {4, 1, false, false},
        {5, 2, false, true},
        {5, 1, true, true},
        {7, 0, true, true},
        {7, 0, false, false},
    };
    for (const auto& c : cases) {
        // The drop removes the scope's own 0, so that test_class alone sets the top: range 0, 0
        // gives true and 1, 0 gives false. Two counts then bring the counter to 2.
        load(single_rule("open_scope -1, done\n  drop\n  test_class " + std::string(c.start ? "0" : "1") +
                         ", 0\n  count\n  count\n  test_count " + std::to_string(c.relation) + ", " +
                         std::to_string(c.limit) + "\n  halt\ndone:\n  halt\n"));
        EXPECT_EQ(fired(10, {}).size(), c.expected ? 1u : 0u)
            << c.relation << " " << c.limit << " " << c.start;
    }
}

// The class is engine state, set by a case record and read by the records after it. Swapping the
// calls below would change their results.
TEST_F(Machine, TheCaseClassHoldsUntilTheNextCaseRecord) {
    load(R"(
message 1 3 1 0 "class 9\n"
group 12
rule 1
  test_class 9, 9
  halt
group 100
rule 1
  test_class 9, 9
  halt
)");
    // The 103 record's 4239 line gives class 9, and the type 12 record that follows still sees it.
    // The 101 record has no such line and ends class 9, so the second type 12 record no longer
    // fires.
    EXPECT_EQ(fired(103, {{4239, "31"}}), std::vector<int>{1});
    EXPECT_EQ(fired(12, {}), std::vector<int>{1});
    EXPECT_TRUE(fired(101, {}).empty());
    EXPECT_TRUE(fired(12, {}).empty());
}

// The conditional jumps leave the tested value on top, so rule 1's "not" at over still finds its
// false. The exits pop it instead: in rules 2 and 3 the scope's 0 is on top at out, and "not"
// makes it true.
TEST_F(Machine, JumpsNotAndExits) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
message 3 3 1 0 "c\n"
group 10
rule 1
  test_class 1, 0     ; false
  jump_false over
  halt
over:
  not
  jump_true end
  drop
end:
  halt
rule 2
  ; exit_true leaves through the exit target when the popped value is true
  open_scope -1, out
  test_class 0, 0
  exit_true
  drop
  test_class 1, 0
  halt
out:
  not
  halt
rule 3
  ; exit_false falls through on true; close_scope leaves through the exit target
  open_scope -1, out
  test_class 0, 0
  exit_false
  close_scope
  halt
out:
  not
  halt
)");
    EXPECT_EQ(fired(10, {}), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(counts.table_fault.empty());
}

// Numbers have a stack of their own, and a comparison pops two of them and leaves a truth value
// for the rule. The number pushed first is the left operand: 10, 4, num_sub gives 6.
TEST_F(Machine, NumberStack) {
    struct Case {
        const char* program;
        bool expected;
    };
    // Arithmetic is 32-bit and wraps. Division cuts toward zero, so -7 / 2 is -3, and the smallest
    // number divided by -1 gives itself, a quotient that would overflow in plain C++ int.
    const Case cases[] = {
        {"num_push 7\n num_push 2\n num_div\n num_push 3\n num_eq", true},
        {"num_push -7\n num_push 2\n num_div\n num_push -3\n num_eq", true},
        {"num_push 0x7FFFFFFF\n num_push 1\n num_add\n num_push -2147483648\n num_eq", true},
        {"num_push -2147483648\n num_push -1\n num_div\n num_push -2147483648\n num_eq", true},
        {"num_push 5\n num_push 5\n num_ne", false},
        {"num_push 5\n num_push 5\n num_ne\n num_push 1\n num_push 1\n num_eq", true},  // both were popped
        {"num_push 2\n num_push 3\n num_lt", true},
        {"num_push 3\n num_push 2\n num_gt", true},
        {"num_push 2\n num_push 2\n num_le", true},
        {"num_push 1\n num_push 2\n num_ge", false},
        {"num_push 10\n num_push 4\n num_sub\n num_push 6\n num_eq", true},
        {"num_push 65536\n num_push 65536\n num_mul\n num_push 0\n num_eq", true},  // the low 32 bits
        {"num_push -6\n num_push 7\n num_mul\n num_push -42\n num_eq", true},
    };
    for (const auto& c : cases) {
        load(single_rule(std::string(c.program) + "\n  halt\n"));
        EXPECT_EQ(fired(10, {}).size(), c.expected ? 1u : 0u) << c.program;
        EXPECT_TRUE(counts.table_fault.empty()) << c.program;
    }
}

// Stopping also discards the true end rule 1 had already reached at end_rule, so message 1 does
// not appear. Rule 2 still runs, and the stop counts neither as a table fault nor as a damaged
// rule.
TEST_F(Machine, DivisionByZeroStopsTheRuleWithoutDamage) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
group 10
rule 1
  test_class 0, 0
  end_rule
  num_push 1
  num_push 0
  num_div
  test_class 0, 0
  halt
rule 2
  test_class 0, 0
  halt
)");
    EXPECT_EQ(fired(10, {}), std::vector<int>{2});
    EXPECT_TRUE(counts.table_fault.empty());
    EXPECT_EQ(engine.damaged_rules, 0);
}

// Each lookup yields 0, so the sum compared with 0 is true. Its side effect is the table entry:
// naming 1234A twice in the rule makes a single row.
TEST_F(Machine, PointLookupsRegisterFeeNumbersAndYieldZero) {
    load(single_rule(R"(
  push_points gnr "1234A"
  push_points gnr "1234A"
  num_add
  open_scope 5000, done
  find_field 5001
  add_points
  num_push 0
  num_eq
  halt
done:
  halt
)",
                     100));
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "99"}}), std::vector<int>{1});
    // 99 from the record (seen) and 1234A from the rule (not seen).
    ASSERT_EQ(engine.gnrs.count(), 2);
    // The index is ordered by code and 99 sorts before 1234A, so its first position refers to row
    // 0.
    EXPECT_EQ(engine.gnrs.row_at(0), 0);
    EXPECT_TRUE(engine.gnrs.seen(0));
    EXPECT_FALSE(engine.gnrs.seen(1));
    EXPECT_EQ(std::string_view(engine.gnrs.rows[1].text.data(), 5), "1234A");
    // A second record adds nothing new.
    fired(101, {{5000, "d"}, {5001, "99"}});
    EXPECT_EQ(engine.gnrs.count(), 2);
}

// The field number in a case matters as well as the text: is_ttmmjjjj accepts all zeros on 3103
// but not on 3101, and accepts day 00 on 3203.
TEST_F(Machine, ValueTestsReadTheLoadedValue) {
    struct Case {
        int field;
        const char* value;
        const char* test;
        bool expected;
    };
    const Case cases[] = {
        {3103, "00000000", "is_ttmmjjjj", true},
        {3101, "00000000", "is_ttmmjjjj", false},
        {3203, "00071994", "is_ttmmjjjj", true},
        {3101, "29021996", "is_ttmmjjjj", true},
        {3000, "290296", "is_ttmmjj", true},
        {3000, "0800", "is_time4", true},
        {3000, "080000", "is_time6", true},
        {3000, "010194311294", "is_date6_range", true},
        {3000, "0101199431121994", "is_date8_range", true},
        {3000, "08001730", "is_time4_range", true},
        {3000, "080000123000", "is_time6_range", true},
        {3000, "494", "is_qjj", true},
        {3000, "41994", "is_qjjjj", true},
        {3000, "1294", "is_mmjj", true},
        {3000, "121994", "is_mmjjjj", true},
        {3000, "abc", "is_alpha", true},
        {3000, "ab1", "is_alnum", true},
        {3000, "123", "is_digits", true},
        {3000, "12a", "is_digits", false},
    };
    for (const auto& c : cases) {
        load(single_rule("open_scope -1, done\n find_field " + std::to_string(c.field) + "\n load_value\n " +
                         c.test + "\n halt\ndone:\n halt\n"));
        EXPECT_EQ(fired(10, {{c.field, c.value}}).size(), c.expected ? 1u : 0u) << c.test << " " << c.value;
    }
}

// The loaded value belongs to the engine, not to a rule or record, and stays until another
// load_value replaces it.
TEST_F(Machine, TheLoadedValueOutlivesItsRule) {
    load(R"(
message 1 3 1 0 "a\n"
group 10
rule 1
  open_scope -1, done
  find_field 3000
  load_value
done:
  halt
rule 1
  is_digits      ; no load of its own: the value of the rule before
  halt
group 12
rule 1
  is_digits      ; the value of the last record's rules
  halt
)");
    EXPECT_EQ(fired(10, {{3000, "123"}}), std::vector<int>{1});
    // The next record overwrites the contents; the value stays what was loaded.
    EXPECT_EQ(fired(12, {{3000, "abc"}}), std::vector<int>{1});
    // This record loads "abc" over the kept "123". The type 12 record after it loads nothing, so
    // it is judged by "abc" although its own line says "123".
    EXPECT_TRUE(fired(10, {{3000, "abc"}}).empty());
    EXPECT_TRUE(fired(12, {{3000, "123"}}).empty());
}

TEST_F(Machine, MarkersAndLengthsOfTheCurrentLine) {
    struct Case {
        int marker;
        const char* test;
        bool expected;
    };
    const Case cases[] = {
        {0, "test_marker 1", false},     {32, "test_marker 1", false},    {5, "test_marker 1", true},
        {7, "test_marker 2", true},      {13, "test_marker 3", true},     {2, "test_marker 4", true},
        {11, "test_marker 5", true},     {14, "test_marker 6", true},     {7, "test_marker 6", false},
        {1, "test_marker 7", false},     {0, "test_length 9, 3", true},   {0, "test_length 10, 3", false},
        {0, "test_length 11, 2", true},  {0, "test_length 12, 3", true},  {0, "test_length 13, 4", false},
        {0, "test_length 14, 3", false}, {0, "test_length 15, 3", false},
    };
    for (const auto& c : cases) {
        load(single_rule("open_scope -1, done\n find_field 3000\n " + std::string(c.test) +
                         "\n halt\ndone:\n halt\n"));
        // The marker has to be set between building the record and running the rules, so fired,
        // which does both, cannot be used. Entry 1 is the 8000 line, which makes the 3000 line
        // entry 2.
        make_record(10, {{3000, "abc"}});
        rec.at(2).set_field_marker(c.marker);
        EXPECT_EQ(fired_again(10).size(), c.expected ? 1u : 0u) << c.test << " marker " << c.marker;
    }
    // Length 13 with 0 holds for an empty line too.
    load(single_rule("open_scope -1, done\n find_field 3000\n test_length 13, 0\n halt\ndone:\n halt\n"));
    EXPECT_EQ(fired(10, {{3000, ""}}).size(), 1u);
}

// None of these instructions may stop the rule or disturb the true result that follows them.
TEST_F(Machine, NoOperations) {
    load(
        single_rule("nop24\n nop25\n nop26\n nop27\n nop28\n nop30\n save_pos\n restore_pos\n nop63\n"
                    " test_class 0, 0\n halt\n"));
    EXPECT_EQ(fired(10, {}), std::vector<int>{1});
}

}  // namespace
