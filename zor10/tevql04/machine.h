// The stack machine that runs one rule program over the current record. Every instruction is checked as
// it runs: a program that leaves its code, uses a stack beyond its 64 entries or pops it empty, names a
// string outside its pool, or tests a field with no scope open stops without firing and is damaged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zor10/tevql04/gnr.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/record_view.h"

namespace zor10 {

inline constexpr int stack_depth = 64;
// A rule that has not halted after this many instructions is stopped (and left out for the data set).
inline constexpr std::uint64_t rule_step_limit = 100'000'000;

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

// The machine's registers. The stacks start empty for every rule; compare_mode, next_range and the
// loaded value carry over from rule to rule and record to record, as rule programs may rely on.
struct machine {
    machine_stack<std::int16_t> bools;
    machine_stack<std::int16_t> pcs;
    machine_stack<scope_range> scopes;
    machine_stack<std::int16_t> counts;
    machine_stack<std::int32_t> numbers;

    std::int16_t compare_mode = 1;
    scope_range next_range{};
    // 0 none; -i field i found and not loaded; +i field i's content is the loaded value.
    std::int16_t value_loaded = 0;
    // The loaded value. While the record it came from stands it is a view of the record's content, which
    // no rule changes; keep_loaded_value copies it into `value` before the next record is read.
    std::string_view loaded_value;
    std::array<char, max_content_length + 8> value{};

    // The one-entry cache of an operand field's value: (instruction, field number) -> its content.
    int cache_insn = -1;
    int cache_field = -1;
    std::string_view cache_value;

    // The numbers that comparisons read from the record's lines, kept for the record: entry i's number
    // is valid while entry_record[i] is the current record's serial.
    std::uint32_t record_serial = 0;
    std::array<std::uint32_t, field_table_entries> entry_record{};
    std::array<std::int32_t, field_table_entries> entry_number{};
    std::array<std::uint32_t, field_table_entries> entry_year_record{};
    std::array<std::int32_t, field_table_entries> entry_year4{};  // the year from byte 4 on

    std::uint64_t step_limit = rule_step_limit;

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

// One instruction as decoded from its 7 stored bytes. `text_length` is the length of the pool string
// that o2 names when o2 is an offset inside the pool and the string ends there, else no_pool_text;
// whether an operation may use it is decided when the instruction runs.
inline constexpr std::uint16_t no_pool_text = 0xFFFF;
struct insn {
    std::int8_t code = 0;
    std::int16_t o1 = 0, o2 = 0, o3 = 0;
    std::uint16_t text_length = no_pool_text;
    std::int32_t pool_number = 0;  // that string read as a 32-bit number, for the number comparisons
    // Its years from bytes 1, 2 and 4 on, for the date, quarter and month comparisons.
    std::int32_t pool_year1 = 0, pool_year2 = 0, pool_year4 = 0;

    std::int32_t imm() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(o2)) |
                                         static_cast<std::uint32_t>(static_cast<std::uint16_t>(o3)) << 16);
    }
};

// A rule program ready to run: its decoded instructions, followed by one instruction of opcode 0 that
// stops a program running past its end, and its string pool.
struct rule_program {
    std::span<const insn> code;
    std::string_view pool;
    bool has_head = true;  // false when the stored program is too short for its 4-byte head
};

// Decodes a stored program (a 4-byte head whose second word is the code size, the code, the pool),
// appending its whole instructions and the stop instruction to `code`; returns the program with `code` left
// empty, for the caller to point at the appended range. Nothing is validated.
rule_program decode_program(std::span<const std::uint8_t> stored, std::vector<insn>& code);

// What a rule reads and may change while it runs: the record (read only), its view, and the data set's
// fee-number table, which the point lookup extends.
struct rule_context {
    const record& rec;
    const record_view& view;
    gnr_register& gnrs;
};

// Runs one rule program, checking each instruction as it runs.
rule_result run_rule(machine& m, const rule_program& program, rule_context& ctx);

}  // namespace zor10
