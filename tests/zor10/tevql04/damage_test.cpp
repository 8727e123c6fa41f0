#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/zor10/tevql04/rule_fixture.h"

namespace {

using rules_test::lines;
using rules_test::single_rule;
using Damage = rules_test::RuleFixture;

// A damaged first rule, then a rule that always fires: the damaged one stops unfired, the data set
// learns that table "BV" let it down, and the next rule runs as usual.
std::string damaged_then_sound(const std::string& body) {
    return "message 1 3 1 0 \"a\\n\"\nmessage 2 3 1 0 \"b\\n\"\ngroup 10\nrule 1\n  test_class 0, 0\n  "
           "end_rule\n" +
           body + "\nrule 2\n  test_class 0, 0\n  halt\n";
}

TEST_F(Damage, DamagedRulesStopUnfired) {
    struct Case {
        const char* what;
        std::string body;
    };
    std::string overflow;
    for (int i = 0; i < 65; ++i) overflow += "  test_class 0, 0\n";
    const Case cases[] = {
        {"opcode 0", "  .insn 0\n  halt"},
        {"opcode 67", "  .insn 67\n  halt"},
        {"negative opcode", "  .insn -3\n  halt"},
        {"jump behind the code", "  test_class 0, 0\n  jump_true 40\n  halt"},
        {"negative jump", "  test_class 0, 0\n  jump_true -1\n  halt"},
        {"no halt", "  test_class 0, 0"},
        {"pop of an empty truth stack", "  drop\n  test_class 0, 0\n  halt"},
        {"halt with nothing on the truth stack", "  halt"},
        {"truth stack beyond 64", overflow + "  halt"},
        {"empty number stack", "  num_push 1\n  num_add\n  test_class 0, 0\n  halt"},
        {"return without target", "  return\n  halt"},
        {"count without scope", "  count\n  test_class 0, 0\n  halt"},
        {"find_field without scope", "  find_field 3000\n  test_class 0, 0\n  halt"},
        {"field test without scope", "  test_length 9, 0\n  halt"},
        {"marker test without scope", "  test_marker 1\n  halt"},
        {"points without a current line", "  num_push 0\n  add_points\n  test_class 0, 0\n  halt"},
        {"compare of the current line without scope", "  compare 1, \"x\"\n  halt"},
        {"pool offset behind the pool", "  compare 1, 200\n  halt"},
        {"pattern outside the pool", "  match_pattern 9\n  halt"},
        {"pattern with an empty pool", "  match_pattern 0\n  halt"},
        {"nested scope before any range",
         "  open_scope -1, out\n  open_scope 0, out\n  find_field 3000\nout:\n  halt"},
        {"exit target behind the code, taken", "  open_scope -1, 400\n  find_field 3999\n  halt"},
        {"compare with a pool offset behind the pool under a scope",
         "  open_scope -1, out\n  find_field 3000\n  compare 101, 200\nout:\n  halt"},
    };
    for (const auto& c : cases) {
        counts = {};
        load(damaged_then_sound(c.body));
        EXPECT_EQ(fired(10, {{3000, "x"}}), std::vector<int>{2}) << c.what;
        EXPECT_EQ(counts.table_fault, "BV") << c.what;
    }
}

TEST_F(Damage, SoundProgramsLeaveNoFault) {
    const char* bodies[] = {
        "  test_class 1, 0\n  halt",
        // A false item leaves the counter alone, so it needs no scope.
        "  test_class 1, 0\n  test_class 1, 0\n  end_item\n  halt",
        // Relation 4 that does not hold leaves the top alone, so it needs none.
        "  open_scope -1, out\n  drop\n  test_count 4, 0\nout:\n  test_class 1, 0\n  halt",
        // So does a relation outside 1-6, with no counter either.
        "  test_count 9, 0\n  test_class 1, 0\n  halt",
        // What is wrong with an instruction damages the rule only when it runs, or the jump when it is
        // taken: a jump and an exit target behind the code, a pattern outside the pool, an unknown opcode.
        "  test_class 1, 0\n  jump_true 40\n  halt",
        "  open_scope -1, 400\n  drop\n  test_class 1, 0\n  halt",
        "  test_class 1, 0\n  jump_false skip\n  match_pattern 9\n  .insn 99\nskip:\n  halt",
        // An unknown compare function pushes false, whatever its operand.
        "  open_scope -1, out\n  find_field 3000\n  compare -1, 200\nout:\n  halt",
    };
    for (const char* body : bodies) {
        counts = {};
        load(damaged_then_sound(body));
        EXPECT_EQ(fired(10, {{3000, "x"}}), (std::vector<int>{1, 2})) << body;
        EXPECT_TRUE(counts.table_fault.empty()) << body;
        EXPECT_EQ(engine.damaged_rules, 0) << body;
    }
}

TEST_F(Damage, TheStepLimitStopsARuleForTheRestOfTheDataSet) {
    // Spins for ever when the record holds a 3000 line, else fires.
    load(R"(
message 1 3 1 0 "a\n"
group 10
rule 1
  open_scope -1, none
  find_field 3000
  test_class 0, 14
spin:
  jump_true spin
none:
  not
  halt
)");
    engine.vm.step_limit = 1000;
    EXPECT_TRUE(fired(10, {{3000, "x"}}).empty());
    EXPECT_EQ(counts.table_fault, "BV");
    EXPECT_EQ(engine.damaged_rules, 1);
    // Left out for the rest of the data set, even where it would fire.
    EXPECT_TRUE(fired(10, {{3001, "x"}}).empty());
    EXPECT_EQ(engine.damaged_rules, 1);
    zor10::reset_rules_data_set(engine);
    EXPECT_EQ(fired(10, {{3001, "x"}}), std::vector<int>{1});
}

TEST_F(Damage, TheStepLimitCountsEveryInstruction) {
    // 3 + 3 x 10 + 1 steps: a counting loop of ten rounds, then the halt.
    const char* source = R"(
message 1 3 1 0 "a\n"
group 10
rule 1
  open_scope -1, done
  drop
  test_class 0, 0
loop:
  count
  test_count 1, 10
  jump_true loop
  halt
done:
  halt
)";
    load(source);
    engine.vm.step_limit = 3 + 3 * 10 + 1;
    EXPECT_TRUE(fired(10, {}).empty());  // ends false: the count reached 10
    EXPECT_TRUE(counts.table_fault.empty());
    engine.vm.step_limit -= 1;
    EXPECT_TRUE(fired(10, {}).empty());
    EXPECT_EQ(counts.table_fault, "BV");
    EXPECT_EQ(zor10::rule_step_limit, 100'000'000);
}

// The loop that counts a scope's service lines whose value lies below 5, which the machine runs a round
// at a time, and the halt that follows it.
constexpr const char* counting_loop = R"(loop:
  find_field 5001
  load_value
  mode_lt
  compare 101, "5"
  end_item
  test_count 3, 0
  return
done:
  halt
)";

// The loaded rule is damaged at step `step`, fired nothing, and is left out when the step limit stops it
// one step before.
void expect_damaged_at(rules_test::RuleFixture& t, std::int64_t step, const lines& services) {
    for (const auto& [limit, left_out] :
         {std::pair{step, false}, std::pair{step - 1, true}, std::pair{std::int64_t{500}, false}}) {
        zor10::reset_rules_data_set(t.engine);
        t.engine.vm.step_limit = limit;
        EXPECT_TRUE(t.fired(10, services).empty()) << limit;
        EXPECT_EQ(t.engine.damaged_rules, 1) << limit;
        EXPECT_EQ(t.engine.left_out[0], left_out) << limit;
    }
}

TEST_F(Damage, TheStepLimitStopsACountingLoopAtEveryStepOfItsRounds) {
    // 1 + 3 x 7 + 1 + 1 = 24 steps: the scope, three rounds of seven, the find that ends the loop, the
    // halt. Two of the three values lie below 5, so the rule fires when it may run all 24; with any
    // fewer, none at all included, the limit stops it.
    load(single_rule(std::string("  open_scope -1, done\n") + counting_loop));
    const lines services = {{5001, "1"}, {5001, "9"}, {5001, "2"}};
    for (std::int64_t limit = 0; limit < 24; ++limit) {
        zor10::reset_rules_data_set(engine);
        engine.vm.step_limit = limit;
        EXPECT_TRUE(fired(10, services).empty()) << limit;
        EXPECT_TRUE(engine.left_out[0]) << limit;
    }
    zor10::reset_rules_data_set(engine);
    engine.vm.step_limit = 24;
    EXPECT_EQ(fired(10, services), std::vector<int>{1});
}

TEST_F(Damage, ACountingLoopWithAFullTruthStackDamagesAtItsComparison) {
    // 63 truth values and the scope's 0 fill the stack: the comparison, step 63 + 1 + 4 = 68, overflows
    // it. One step fewer and the limit stops the rule first.
    std::string body;
    for (int i = 0; i < 63; ++i) body += "  test_class 0, 0\n";
    body += "  open_scope -1, done\n";
    load(single_rule(body + counting_loop));
    expect_damaged_at(*this, 68, {{5001, "1"}});
}

TEST_F(Damage, ACountingLoopWithAFullPcStackDamagesAtItsFirstFind) {
    // 64 open scopes fill the pc stack; four drops leave room on the truth stack. The find that heads
    // the loop, step 1 + 1 + 63 + 4 + 1 = 70, cannot push its line: one step fewer and the limit stops
    // the rule first. The nested scopes cover the record from its second line on, as sub_range finds
    // no 9999 line.
    std::string body = "  open_scope -1, done\n  sub_range 9999\n";
    for (int i = 0; i < 63; ++i) body += "  open_scope 0, done\n";
    body += "  drop\n  drop\n  drop\n  drop\n";
    load(single_rule(body + counting_loop));
    expect_damaged_at(*this, 70, {{5001, "1"}, {5001, "2"}});
}

TEST_F(Damage, ATakenJumpBehindTheCodeDamagesAtItsOwnStep) {
    // Two steps: with a limit of two the jump itself ends the rule, which runs again on the next record
    // as a damaged rule does; a rule stopped by the limit would be left out.
    load(single_rule("  test_class 0, 0\n  jump_true 40\n  halt"));
    engine.vm.step_limit = 2;
    EXPECT_TRUE(fired(10, {}).empty());
    EXPECT_TRUE(fired(10, {}).empty());
    EXPECT_EQ(engine.damaged_rules, 2);
    EXPECT_FALSE(engine.left_out[0]);
}

TEST_F(Damage, TheLoaderRefusesTablesOutsideTheSection) {
    const std::string good = test_support::assemble_bv(R"(
message 1 3 1 0 "a\n"
group 10
rule 1
  test_class 0, 0
  halt
)");
    auto bind = [&](const std::string& bytes) {
        file.bytes.assign(bytes.begin(), bytes.end());
        return zor10::load_sect_bv(file, engine);
    };
    auto patched = [&](std::size_t at, std::uint16_t v) {
        std::string b = good;
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
        return b;
    };
    EXPECT_EQ(bind(good), 0);
    const std::size_t size = good.size();
    const std::size_t groups = 28, rules = groups + 6;
    EXPECT_EQ(bind(patched(12, 500)), -1) << "group count";
    EXPECT_EQ(bind(patched(groups + 2, 900)), -1) << "first rule behind the section";
    EXPECT_EQ(bind(patched(groups + 2, 0xFFFF)), -1) << "negative first rule";
    EXPECT_EQ(bind(patched(rules, static_cast<std::uint16_t>(size - 2))), -1) << "program behind the section";
    EXPECT_EQ(bind(patched(rules + 4, 900)), -1) << "program length";
    EXPECT_EQ(bind(patched(24, 300)), -1) << "message rows";
    EXPECT_EQ(bind(patched(26, static_cast<std::uint16_t>(size + 1))), -1) << "text area";
    // The message count is a signed word: 0xFFFF is an empty table, not one that runs past the section.
    EXPECT_EQ(bind(patched(24, 0xFFFF)), 0) << "negative message count";
    EXPECT_EQ(engine.bv.messages.count, 0);
    EXPECT_EQ(bind(std::string{'B', 'V', 4, 0}), -1) << "no head";
    file.bytes.clear();
    EXPECT_EQ(zor10::load_sect_bv(file, engine), -1) << "missing";
    // What is not reachable is not refused: a group of no rules pointing anywhere, a case type's row.
    EXPECT_EQ(bind(patched(groups + 4, 0)), 0);
    std::string case_row = patched(groups, 150);
    case_row[groups + 2] = 'x';
    case_row[groups + 3] = 'x';
    EXPECT_EQ(bind(case_row), 0);
}

TEST_F(Damage, TheLoaderFollowsOnlyTheMessagesThatRulesRaise) {
    // Rule 1 raises message 1, which asks for the position prefix of row 0; message 2 is raised by none.
    const std::string good = test_support::assemble_bv(R"(
message 0 0 0 0 "%02d/%06ld: "
message 1 7 1 0 "a\n"
message 2 3 1 0 "b\n"
group 10
rule 1
  test_class 0, 0
  halt
)");
    const std::size_t rows = static_cast<unsigned char>(good[20]) | static_cast<unsigned char>(good[21]) << 8;
    auto with_text_offset = [&](int n, std::uint16_t offset) {
        std::string b = good;
        const std::size_t at = rows + static_cast<std::size_t>(n) * 8 + 6;
        b[at] = static_cast<char>(offset & 0xFF);
        b[at + 1] = static_cast<char>(offset >> 8);
        file.bytes.assign(b.begin(), b.end());
        return zor10::load_sect_bv(file, engine);
    };
    EXPECT_EQ(with_text_offset(2, 0xFFF0), 0) << "a message no rule raises is not read";
    EXPECT_EQ(with_text_offset(1, 0xFFF0), -1) << "the message of a rule";
    EXPECT_EQ(with_text_offset(0, 0xFFF0), -1) << "the prefix of a message with a position";
    EXPECT_EQ(with_text_offset(1, 0), 0) << "no text is the reporter's to judge";
}

TEST_F(Damage, ARuleFiringWithoutMessageTextIsTheReportersToJudge) {
    // Message 5 has no row: the rule fires and the reporter is asked for it all the same.
    load("message 1 3 1 0 \"a\\n\"\ngroup 10\nrule 5\n  test_class 0, 0\n  halt\n");
    EXPECT_EQ(fired(10, {}), std::vector<int>{5});
    // The rule row's word is handed on as a signed number, as the reporter reads it.
    load("group 10\nrule 65535\n  test_class 0, 0\n  halt\nrule 32768\n  test_class 0, 0\n  halt\n");
    EXPECT_EQ(fired(10, {}), (std::vector<int>{-1, -32768}));
}

// A comparison is handed the top scope's current index: with no scope open there is none, whatever the
// comparison would then read. The first rule leaves a loaded value behind, the second compares it
// after the scope is gone.
TEST_F(Damage, ACompareWithNoScopeOpenIsDamagedEvenOnALoadedValue) {
    for (const char* operand : {"\"abc\"", "\"\""}) {
        load(std::string(R"(
message 1 3 1 0 "a\n"
message 2 3 1 0 "b\n"
group 10
rule 1
  open_scope -1, done
  find_field 3000
  load_value
done:
  test_class 0, 0
  halt
rule 2
  compare 1, )") +
             operand + R"(
  not
  not
  test_class 0, 0
  halt
)");
        counts = {};
        EXPECT_EQ(fired(10, {{3000, "abc"}}), std::vector<int>{1}) << operand;
        EXPECT_EQ(counts.table_fault, "BV") << operand;
    }
}

}  // namespace
