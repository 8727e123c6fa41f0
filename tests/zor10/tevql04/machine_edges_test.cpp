#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/zor10/tevql04/rule_fixture.h"
#include "zor10/tevql04/gnr.h"

namespace {

using rules_test::lines;
using rules_test::single_rule;
using MachineEdges = rules_test::RuleFixture;

TEST_F(MachineEdges, TheCompareModeCarriesIntoTheNextRuleAndRecord) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
message 3 3 1 0 "c\n"
group 10
rule 1
  mode_lt
  test_class 1, 0
  halt
rule 2
  open_scope -1, done
  find_field 3000
  load_value
  compare 101, "5"   ; under the mode the rule before set
  halt
done:
  halt
rule 1
  mode_gt            ; set for the next record
  test_class 1, 0
  halt
group 12
rule 3
  open_scope -1, done
  find_field 3000
  load_value
  compare 101, "5"
  halt
done:
  halt
)");
    EXPECT_EQ(fired(10, {{3000, "3"}}), std::vector<int>{2});
    EXPECT_EQ(fired(12, {{3000, "7"}}), std::vector<int>{3});  // 7 > 5
    EXPECT_TRUE(fired(12, {{3000, "7"}}).empty());             // the comparison set the mode back to =
}

TEST_F(MachineEdges, AFoundLineThatWasNotLoadedIsLoadedByALaterRule) {
    load(R"(
message 1 3 1 0 "a\n"
group 10
rule 1
  open_scope -1, done
  find_field 3001
done:
  halt
rule 1
  load_value
  is_digits
  halt
)");
    EXPECT_EQ(fired(10, {{3000, "abc"}, {3001, "123"}}), std::vector<int>{1});
}

TEST_F(MachineEdges, ACompareInAFreshScopeReadsTheValueAnEarlierRuleLoaded) {
    load(R"(
message 1 3 1 0 "a\n"
group 10
rule 1
  open_scope -1, done
  find_field 3000
  load_value
done:
  test_class 1, 0
  halt
rule 1
  open_scope -1, done
  compare 1, "abc"   ; the current line is the 8000 line, the value the 3000 line's
  halt
done:
  halt
)");
    EXPECT_EQ(fired(10, {{3000, "ABC"}}), std::vector<int>{1});
}

TEST_F(MachineEdges, ANestedScopeTakesTheRangeAnEarlierRulePrepared) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
group 100
rule 1
  open_scope 5000, done
  find_field 5001
  sub_range 5001        ; the lines of the first fee number: its one 5002 line
done:
  halt
rule 2
  open_scope -1, out
  open_scope 0, inner_out
loop:
  find_field 5002
  count
  test_count 2, 1
  return
inner_out:
  halt
out:
  halt
)");
    EXPECT_EQ(fired(101, {{5000, "d"}, {5001, "A"}, {5002, "x"}, {5001, "B"}, {5002, "y"}, {5002, "z"}}),
              std::vector<int>{2});
}

TEST_F(MachineEdges, SubRangeOnTheLastLineLeavesTheRangeAsItWas) {
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
group 10
rule 1
  open_scope -1, out
loop:
  find_field 3000
  sub_range 3000        ; (3, 3) on the first 3000 line, then nothing on the last
  return
out:
  halt
rule 2
  open_scope -1, out
  open_scope 0, inner_out
loop:
  find_field 3001
  count
  test_count 2, 1
  return
inner_out:
  halt
out:
  halt
)");
    EXPECT_EQ(fired(10, {{3000, "a"}, {3001, "b"}, {3000, "c"}}), std::vector<int>{2});
}

TEST_F(MachineEdges, ExitTrueLeavesItsScopeOpenForTheNextOpener) {
    // exit_true takes the exit target but leaves scope and counter: the next open_scope is nested and
    // takes next_range (the second line only), not the whole record with its two 3000 lines.
    load(single_rule(R"(
  open_scope -1, out
  sub_range 3001
  test_class 0, 0
  exit_true
  halt
out:
  open_scope -1, out2
loop:
  find_field 3000
  count
  test_count 2, 1
  return
out2:
  halt
)"));
    EXPECT_EQ(fired(10, {{3000, "a"}, {3001, "b"}, {3000, "c"}, {3001, "d"}}), std::vector<int>{1});
}

TEST_F(MachineEdges, AnyOtherScopeNumberBelow5000OpensTheHeader) {
    // The non-services lines: one in the header, two in the whole record (3000 and 6000).
    for (const auto& [part, expected] : {std::pair{-2, true}, std::pair{-1, false}, std::pair{4999, true}}) {
        load(single_rule("open_scope " + std::to_string(part) +
                             ", out\nloop:\n find_field 0\n count\n test_count 2, 1\n return\nout:\n halt\n",
                         100));
        EXPECT_EQ(fired(101, {{3000, "a"}, {5000, "d"}, {5001, "1"}, {6000, "x"}}).size(), expected ? 1u : 0u)
            << part;
    }
}

TEST_F(MachineEdges, ACountingLoopEndsAsItsInstructionsOneByOneDo) {
    // Rule 1 is the usual counting loop; rule 2 the same with a no-operation in it, which the machine
    // runs one instruction at a time. The line of field 0 stops every search for a positive number.
    struct Case {
        const char* field;
        const char* mode;
        const char* compare;
        const char* test;
        bool fires;
    };
    const Case cases[] = {
        // 3 and the 0 line's x (reads as 0) lie below 5: a count of 2 > 1.
        {"5001", "mode_lt", "101, \"5\"", "3, 1", true},
        // Folded texts from "1234" on: all but the skip-marked 1234, so 4.
        {"5001", "mode_ge", "11, \"1234\"", "2, 4", true},
        // Days after 31.12.1995: the first 5000 line and the 0 line (year 2000); the count stays below 3.
        {"5000", "mode_gt", "100, \"31121995\"", "4, 3", true},
        // The 3000 line equals the 3001 line's value in the first round.
        {"3000", "mode_eq", "1, field 3001", "5, 1", true},
        // A relation that test_count does not know leaves the scope's 0.
        {"5001", "mode_le", "103, \"20\"", "7, 0", false},
    };
    for (const Case& c : cases) {
        const std::string loop = std::string("  open_scope -1, done\nloop:\n  find_field ") + c.field +
                                 "\n%s" + "  load_value\n  " + c.mode + "\n  compare " + c.compare +
                                 "\n  end_item\n  test_count " + c.test + "\n  return\ndone:\n  halt\n";
        auto body = [&](const char* extra) {
            std::string b = loop;
            return b.replace(b.find("%s"), 2, extra);
        };
        load("message 1 3 1 0 \"a\\n\"\nmessage 2 3 1 0 \"b\\n\"\ngroup 10\nrule 1\n" + body("") +
             "rule 2\n" + body("  nop24\n"));
        make_record(10, {{3000, "7"},
                         {3001, "7"},
                         {5000, "01011996"},
                         {5001, "1234"},
                         {5001, "3"},
                         {0, "x"},
                         {5001, "9"},
                         {5000, "01011990"},
                         {5001, "22"}});
        rec.at(5).set_field_marker(4);
        const std::vector<int> both{1, 2};
        EXPECT_EQ(fired_again(10), c.fires ? both : std::vector<int>{}) << c.compare;
        EXPECT_EQ(engine.damaged_rules, 0) << c.compare;
    }
}

TEST_F(MachineEdges, ALineReadsItsYearFromTheByteEachFunctionReadsItFrom) {
    // 41999 as a date has the year 9 (2009) from byte 4, as a quarter 1999 from byte 1, as a month
    // 999 from byte 2. Each rule reads the same line of the same record.
    load(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
message 3 3 1 0 "c\n"
group 10
rule 1
  open_scope -1, done
  find_field 3000
  load_value
  mode_gt
  compare 100, "01012005"
  halt
done:
  halt
rule 2
  open_scope -1, done
  find_field 3000
  load_value
  mode_lt
  compare 102, "12000"
  halt
done:
  halt
rule 3
  open_scope -1, done
  find_field 3000
  load_value
  mode_lt
  compare 203, "11000"
  halt
done:
  halt
)");
    EXPECT_EQ(fired(10, {{3000, "41999"}}), (std::vector<int>{1, 2, 3}));
}

TEST_F(MachineEdges, CopiesOfAMarkedFeeNumberAreUnmarked) {
    // 1234 carries a skip marker; its two copies do not: two of the three lines compare true.
    load(single_rule(R"(
  open_scope 5000, done
loop:
  find_field 5001
  compare 12, gnr "1234"
  end_item
  test_count 2, 2
  return
done:
  halt
)",
                     100));
    make_record(101, {{5000, "d"}, {5001, "1234"}, {5005, "3"}});
    rec.at(3).set_field_marker(4);
    EXPECT_EQ(fired_again(101), std::vector<int>{1});
}

TEST_F(MachineEdges, TheLongDateTestChoosesByTheCurrentLineNotByTheLoadedOne) {
    const char* body = R"(
  open_scope -1, done
  find_field %1
  load_value
  find_field %2
  is_ttmmjjjj
  halt
done:
  halt
)";
    auto program = [&](int first, int second) {
        std::string s = body;
        s.replace(s.find("%1"), 2, std::to_string(first));
        s.replace(s.find("%2"), 2, std::to_string(second));
        return single_rule(s);
    };
    load(program(3101, 3103));
    EXPECT_EQ(fired(10, {{3101, "00000000"}, {3103, "15071994"}}), std::vector<int>{1});
    load(program(3103, 3101));
    EXPECT_TRUE(fired(10, {{3103, "00000000"}, {3101, "15071994"}}).empty());
}

TEST_F(MachineEdges, TheNumberMatchPutsTheOperandFirst) {
    struct Case {
        const char* mode;
        const char* value;
        const char* operand;
        bool expected;
    };
    const Case cases[] = {
        {"mode_lt", "A0", "0", true},                                 // "0" before "a0"
        {"mode_gt", "A0", "0", false},  {"mode_lt", "b", "A", true},  // "a" before "b"
        {"mode_eq", "-4", "-4", false},  // the first positive number of "-4" is 4
        {"mode_gt", "-4", "-4", true},  {"mode_eq", "x 12", "12", true},
    };
    for (const auto& c : cases) {
        load(single_rule(std::string("open_scope -1, done\n find_field 3000\n ") + c.mode +
                         "\n compare 14, \"" + c.operand + "\"\n halt\ndone:\n halt\n"));
        EXPECT_EQ(fired(10, {{3000, c.value}}).size(), c.expected ? 1u : 0u)
            << c.mode << " '" << c.value << "' '" << c.operand << "'";
    }
}

TEST_F(MachineEdges, TheItemCounterIsSixteenBits) {
    // 32768 counts wrap to -32768, which reads as -32768 when compared in 32 bits.
    load(single_rule(R"(
  open_scope -1, out
loop:
  count
  test_count 1, 0
  jump_false loop
  test_count 2, -32768
  halt
out:
  halt
)"));
    EXPECT_EQ(fired(10, {}), std::vector<int>{1});
}

TEST_F(MachineEdges, ALineWithoutFieldNumberEndsTheFirstDayAndCountsAsAFeeNumber) {
    // Services: 5000, a line without number, 5001, 5000, 5001. The day search stops at the line without
    // number as if it were the second day's line, so the first day is empty, and the later days run from
    // that line on, where find_field 5001 stops at it too: three lines.
    load(R"(
message 1 3 1 0 "first\n"
message 2 3 1 0 "later\n"
group 100
rule 1
  open_first_day done
loop:
  find_field 5001
  count
  test_count 2, 1
  return
done:
  not               ; fires only when no line was found
  halt
rule 2
  open_later_days done
loop:
  find_field 5001
  count
  test_count 2, 3
  return
done:
  halt
)");
    EXPECT_EQ(fired(101, {{5000, "d"}, {0, ""}, {5001, "1"}, {5000, "e"}, {5001, "2"}}),
              (std::vector<int>{1, 2}));
}

TEST_F(MachineEdges, RawInstructionsByTheirNumbers) {
    // The opcodes by number, and the immediate as operand 2 (low word, unsigned) + 65536 x operand 3.
    struct Case {
        const char* program;
        bool expected;
    };
    const Case cases[] = {
        {".insn 41 0 7 0\n .insn 41 0 2 0\n .insn 39\n .insn 41 0 3 0\n .insn 31", true},  // 7 / 2 = 3
        {".insn 41 0 -1 0\n num_push 65535\n .insn 31", true},  // low word unsigned
        {".insn 41 0 -1 -1\n num_push -1\n .insn 31", true},
        {".insn 41 0 5 1\n num_push 65541\n .insn 36", false},  // 36: not equal
        {".insn 41 0 1 0\n .insn 41 0 2 0\n .insn 32", true},   // 32: 1 < 2
        {".insn 41 0 1 0\n .insn 41 0 2 0\n .insn 35", false},  // 35: 1 >= 2
        {".insn 18 0 0 0\n .insn 15", false},                   // 18: class 0 in 0 ... 0; 15: not
        {".insn 18 0 0 0\n .insn 66\n .insn 18 1 0 0", true},   // 66: a true rule end fires
    };
    for (const auto& c : cases) {
        load(single_rule(std::string(c.program) + "\n .insn 3\n"));
        EXPECT_EQ(fired(10, {}).size(), c.expected ? 1u : 0u) << c.program;
        EXPECT_TRUE(counts.table_fault.empty()) << c.program;
    }
    // The modes 6-10 by number: "3" against "5" as numbers.
    for (const auto& [mode, expected] : {std::pair{6, false}, std::pair{7, false}, std::pair{8, false},
                                         std::pair{9, true}, std::pair{10, true}}) {
        load(single_rule("open_scope -1, done\n find_field 3000\n .insn " + std::to_string(mode) +
                         "\n compare 101, \"5\"\n halt\ndone:\n halt\n"));
        EXPECT_EQ(fired(10, {{3000, "3"}}).size(), expected ? 1u : 0u) << mode;
    }
}

TEST(FeeNumberEdges, LettersAndNumberPartsAtTheEdges) {
    using zor10::encode_gnr;
    struct Case {
        const char* text;
        zor10::gnr_code code;
    };
    const Case cases[] = {
        {" 12", 12 << 15},
        {"+12", 12 << 15},
        {"A-5", -1},
        {"12 AB", (12 << 15) + (1 << 5) + 2},
        {"12A B", -1},
        {"12.5A", (12 << 15) + (1 << 5)},
        {"@12", 12 << 15},               // '@' is a letter of value 0
        {":1", (1 << 15) + (26 << 10)},  // ':' is (0x3A - 0x40) mod 32
        {"1_", (1 << 15) + (31 << 5)},
        {"AB12", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_gnr(c.text), c.code) << c.text;
}

}  // namespace
