// The stack machine that runs one rule program over the current record. A program is checked once, where
// it is decoded: an opcode outside the table, a jump or exit target outside the code and a pool offset
// outside the pool mark their instruction as one that damages its rule when it runs (or, for a target,
// when it is taken). What depends on the run is checked as it runs: a program that uses a stack beyond
// its 64 entries or pops it empty, or tests a field with no scope open, stops without firing and is damaged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zor10/tevql04/compare.h"
#include "zor10/tevql04/gnr.h"
#include "zor10/tevql04/opcodes.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/record_view.h"

namespace zor10 {

inline constexpr int stack_depth = 64;
// A rule that has not halted after this many instructions is stopped (and left out for the data set).
inline constexpr std::int64_t rule_step_limit = 100'000'000;

// A field range of the record: the lines current + 1 ... last; current is the line under test.
struct scope_range {
    std::int16_t current = 0;
    std::int16_t last = 0;
};

template <class T>
struct machine_stack {
    std::array<T, stack_depth> at{};
    int depth = 0;

    bool push(T v) {
        if (depth == stack_depth) return false;
        at[static_cast<std::size_t>(depth++)] = v;
        return true;
    }
    bool pop(T& v) {
        if (depth == 0) return false;
        v = at[static_cast<std::size_t>(--depth)];
        return true;
    }
    T* top() { return depth ? &at[static_cast<std::size_t>(depth - 1)] : nullptr; }
};

// The five stacks; they start empty for every rule.
struct engine_stacks {
    machine_stack<std::int16_t> bool_stack;   // truth values, 0 false
    machine_stack<std::int16_t> pc_stack;     // exit targets of open scopes and loop heads
    machine_stack<scope_range> scope_stack;   // the top scope's current line is every field test's line
    machine_stack<std::int16_t> count_stack;  // item counters of open scopes
    machine_stack<std::int32_t> number_stack;
};

void clear_stacks(engine_stacks& stacks);

// The one-entry cache of an operand field's value: (instruction, field number) -> its content.
struct value_cache {
    int insn = -1;
    int field = -1;
    std::string_view value;
};

// One number read from each line of a record: entry i's value holds while record[i] is the serial of
// the current record.
struct line_readings {
    std::array<std::uint32_t, field_table_entries> record{};
    std::array<std::int32_t, field_table_entries> value{};
};

// The machine's registers. The stacks start empty for every rule; compare_mode, next_range and the
// loaded value carry over from rule to rule and record to record, as rule programs may rely on.
struct machine {
    engine_stacks stacks;

    relation compare_mode = relation::eq;
    scope_range next_range{};
    // 0 none; -i field i found and not loaded; +i field i's content is the loaded value.
    std::int16_t value_loaded = 0;
    // The loaded value. While the record it came from stands it is a view of the record's content, which
    // no rule changes; keep_loaded_value copies it into value_buf before the next record is read.
    std::string_view loaded_value;
    std::array<char, max_content_length + 8> value_buf{};

    value_cache cache;

    // The numbers that comparisons read from the record's lines, kept for the record.
    std::uint32_t record_serial = 0;
    line_readings line_numbers;
    // The years from each byte that a compare function reads a subject's year from (year_slot).
    std::array<line_readings, year_slot_count> line_years;

    std::int64_t step_limit = rule_step_limit;

    std::string_view loaded() const { return loaded_value; }
};

// Forgets the cached operand value and the numbers read from lines; before each record.
void reset_value_cache(machine& m);
// Copies the loaded value out of the record, which the next one overwrites; after each record's rules.
void keep_loaded_value(machine& m);

enum class rule_end : std::uint8_t {
    halted,        // ran to its halt; fired when the fire count is not 0
    damaged,       // a bad opcode, jump, stack depth, pool offset or missing scope
    too_long,      // more than the step limit
    divided_by_0,  // a division by zero: stopped, not fired, not damage
};

struct rule_result {
    rule_end end = rule_end::halted;
    int fire_count = 0;
    bool fired() const { return end == rule_end::halted && fire_count != 0; }
};

// What a comparison gives: its truth value, or that it damages its rule.
enum class compared : std::uint8_t { no, yes, damaged };
struct rule_run;
struct rule_insn;
// A comparison as the decoder settled it: its compare function and where its operand lies. Takes the
// compare mode; pushes nothing.
using compare_kind = compared(rule_run&, const rule_insn&, relation mode);

// A target that lies outside the code: taking it damages the rule.
inline constexpr std::int16_t no_target = -1;
// A pool operand that names no whole string of the pool.
inline constexpr std::uint16_t no_pool_text = 0xFFFF;

// One instruction as decoded from its 7 stored bytes, with what the decoder could tell once: its handler,
// its target, the pool string that o2 names, and its compare function. The find_field that heads the
// usual loop counting the lines of a scope whose value holds (find_field, load_value, a mode, compare,
// end_item, test_count, return) gets a handler that runs the loop's rounds in one step of the dispatch
// loop, with the same step count and the same ends; a jump into the loop runs its instructions one by one.
struct rule_insn {
    op_handler* handler = op_damaged;
    compare_kind* compare = nullptr;  // the comparison of a compare instruction
    std::int8_t opcode = 0;           // 0 for one outside the table
    std::int16_t o1 = 0, o2 = 0, o3 = 0;
    // The jump target (o1) or exit target (o2) of an operation that has one, or no_target.
    std::int16_t target = no_target;
    // The instruction's own index in the code: the loop head that find_field pushes, and the key of the
    // operand value that a comparison keeps (value_cache).
    std::int16_t index = 0;
    // The row of compare_functions that o1 of a comparison names (0 for none).
    std::uint8_t compare_row = 0;
    // The length of the pool string that o2 names when it is an offset inside the pool and the string
    // ends there, else no_pool_text.
    std::uint16_t text_length = no_pool_text;
    std::int32_t imm = 0;
    std::int32_t pool_number = 0;  // that string read as a 32-bit number, for the number comparisons
    std::int32_t pool_year = 0;    // its year from the byte its compare function reads it from
};

// A rule program ready to run: its decoded instructions, followed by one instruction of opcode 0 that
// stops a program running past its end, and its string pool.
struct rule_program {
    std::span<const rule_insn> code;
    std::string_view string_pool;
    bool has_head = true;  // false when the stored program is too short for its 4-byte head
};

// Decodes a stored program (a 4-byte head whose second word is the code size, the code, the pool),
// appending its whole instructions and the stop instruction to `code`; returns the program with `code` left
// empty, for the caller to point at the appended range. An instruction that fails the decoder's checks
// is kept, marked to damage its rule when it runs.
rule_program decode_program(std::span<const std::uint8_t> stored, std::vector<rule_insn>& code);

// What a rule reads and may change while it runs: the record (read only), its view, and the data set's
// fee-number table, which the point lookup extends.
struct rule_context {
    const record& rec;
    const record_view& view;
    gnr_register& gnrs;
};

// One run of one program: the machine, what the rule reads, and the run's own registers. The rules of a
// record share one, which each run sets up anew.
struct rule_run {
    machine& m;
    rule_context& ctx;
    const rule_insn* code_base = nullptr;
    std::string_view string_pool{};
    // Instructions the program may still run. A handler that runs the instructions after its own as well
    // (the counting loop, see rule_insn) takes their steps from here. Below 0 once the limit is passed.
    std::int64_t steps_left = 0;
    int fire_count = 0;
    rule_end end = rule_end::halted;  // why the program stopped
};

// Empties the stacks and the fire count.
void reset_engine(rule_run& run);
// The fetch-and-dispatch loop: runs instructions from the first until one stops the program.
rule_result interpret(rule_run& run);
// Runs one rule program on the run's machine and what it reads.
rule_result run_rule(rule_run& run, const rule_program& program);

}  // namespace zor10
