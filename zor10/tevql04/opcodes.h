// The rule machine's instruction set. A rule program is a list of 7-byte instructions (opcode i8,
// operands o1, o2, o3 as i16; o2 and o3 together are the 32-bit immediate `imm`, o2 the low word)
// followed by a pool of NUL-terminated strings. This table is the machine's manual: one row per
// operation with its handler, the operands it reads and what it does. The compare functions that o1 of
// compare names have a table of their own, compare_functions in compare.h, with the effect of each.
//
// Terms: push, pop and top work on the truth stack unless another is named; cnt = top of the counter
// stack; S = the top scope (current, last), whose current entry is the line every field test looks at;
// pcs = the stack of return and exit targets; num = the number stack, "second" its entry below the top;
// mode = the relation of the next comparison; loaded and value = the loaded value's state and copy;
// next_range = the range a nested open_scope takes. Jump targets are instruction indexes from 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zor10 {

// One run of one rule program and one decoded instruction (machine.h).
struct rule_run;
struct rule_insn;

// The handler of an operation: runs one decoded instruction and gives the instruction to run next, or
// nullptr when the program stops (the run then holds why).
using op_handler = const rule_insn*(rule_run&, const rule_insn&);

// Which operand slots an operation reads; `target` is an instruction index, `text` a pool offset,
// `operand` a pool offset (>= 0) or minus a field number (< 0).
enum class operands : std::uint8_t {
    none,
    o1,            // o1
    o1_target,     // o1 = jump target
    o1_imm,        // o1, imm
    o1_o2,         // o1, o2
    o1_o2_target,  // o1, o2 = exit target
    o2_target,     // o2 = exit target
    o2_text,       // o2 = pool string
    imm,           // imm
    compare,       // o1 function; o2 operand, or imm for functions 2 and 12
};

// The handlers, in the order of the table (machine.cpp). op_damaged stops the rule damaged: the handler of
// the opcodes outside 1-66, of the stop behind every program's code, and of an instruction that the
// decoder found to damage its rule whenever it runs.
op_handler op_damaged, op_test_count, op_drop, op_halt, op_end_item, op_open_scope, op_mode_eq, op_mode_ge,
    op_mode_gt, op_mode_le, op_mode_lt, op_count, op_sub_range, op_jump_true, op_jump_false, op_not,
    op_exit_false, op_return, op_test_class, op_find_field, op_compare, op_open_first_day, op_open_later_days,
    op_close_scope, op_nop24, op_nop25, op_nop26, op_nop27, op_nop28, op_load_value, op_nop30, op_num_eq,
    op_num_lt, op_num_gt, op_num_le, op_num_ge, op_num_ne, op_num_add, op_num_sub, op_num_div, op_num_mul,
    op_num_push, op_add_points, op_save_pos, op_restore_pos, op_match_pattern, op_is_ttmmjj, op_is_ttmmjjjj,
    op_is_time4, op_is_time6, op_is_date6_range, op_is_date8_range, op_is_time4_range, op_is_time6_range,
    op_is_qjj, op_is_qjjjj, op_is_mmjj, op_is_mmjjjj, op_is_alpha, op_is_alnum, op_is_digits, op_test_marker,
    op_test_length, op_nop63, op_push_points, op_exit_true, op_end_rule;

struct opcode_info {
    std::int8_t code;
    std::string_view mnemonic;
    op_handler* handler;
    operands layout;
    std::string_view effect;
};

// Indexed by opcode; entry 0 is no operation. A constant table, one for the process.
inline constexpr auto opcode_table = std::to_array<opcode_info>({
    {0, "", op_damaged, operands::none, "(no operation 0: the rule stops damaged)"},
    {1, "test_count", op_test_count, operands::o1_imm,
     "o1 1: top := cnt < imm; 2: top := cnt = imm; 3, 6: top := cnt > imm; 4: top := 1 if cnt < imm; "
     "5: top := 1 if cnt = imm; other o1: nothing"},
    {2, "drop", op_drop, operands::none, "pop"},
    {3, "halt", op_halt, operands::none, "stop; then pop, and a true value counts one more rule end"},
    {4, "end_item", op_end_item, operands::none, "pop; if true: cnt += 1"},
    {5, "open_scope", op_open_scope, operands::o1_o2_target,
     "push scope: none open: record part by o1 (-1 all, < 5000 header, < 6000 services, else "
     "diagnoses); else (next_range.first - 1, next_range.last); push 0; cnt <- 0; pcs <- o2"},
    {6, "mode_eq", op_mode_eq, operands::none, "mode := 1 (=)"},
    {7, "mode_ge", op_mode_ge, operands::none, "mode := 2 (>=)"},
    {8, "mode_gt", op_mode_gt, operands::none, "mode := 3 (>)"},
    {9, "mode_le", op_mode_le, operands::none, "mode := 4 (<=)"},
    {10, "mode_lt", op_mode_lt, operands::none, "mode := 5 (<)"},
    {11, "count", op_count, operands::none, "cnt += 1"},
    {12, "sub_range", op_sub_range, operands::o1,
     "S.current >= S.last: pc := pop pcs; else next_range := (S.current + 1, k - 1), k the next line of "
     "S with field o1 (or class o1) or 5000, else S.last + 1"},
    {13, "jump_true", op_jump_true, operands::o1_target, "if top: pc := o1 (nothing popped)"},
    {14, "jump_false", op_jump_false, operands::o1_target, "if not top: pc := o1 (nothing popped)"},
    {15, "not", op_not, operands::none, "top := (top = 0)"},
    {16, "exit_false", op_exit_false, operands::none, "pop; if false: pc := pop pcs"},
    {17, "return", op_return, operands::none, "pc := pop pcs"},
    {18, "test_class", op_test_class, operands::o1_imm, "push (o1 <= case class <= imm)"},
    {19, "find_field", op_find_field, operands::o1,
     "loaded := 0; k := next line of S from S.current + 1 with field o1 or 0 (o1 -2: "
     "5002-5999 but 5005; o1 <= 0: below 5000 or from 6000): pcs <- this, S.current := k, loaded := -k; "
     "none: pop S, pop cnt, pc := pop pcs"},
    {20, "compare", op_compare, operands::compare,
     "push: compare function o1 (compare_functions, compare.h) of the value (loaded, else S.current's) "
     "against o2 (pool string, or -field's value) or imm (functions 2, 12), under mode; an o1 without a "
     "function, an empty operand, no fee number or a skip marker: false; mode := 1"},
    {21, "open_first_day", op_open_first_day, operands::o2_target,
     "push 0; scope over the first day's lines behind its 5000 line, next_range the same, cnt <- 0, "
     "pcs <- o2; no 5000 line: pc := o2"},
    {22, "open_later_days", op_open_later_days, operands::o2_target,
     "push 0; scope from the second 5000 line (itself included) to the last service, next_range the "
     "same, cnt <- 0, pcs <- o2; fewer than two days: pc := o2"},
    {23, "close_scope", op_close_scope, operands::none, "pop S; pop cnt; pc := pop pcs"},
    {24, "nop24", op_nop24, operands::none, "nothing"},
    {25, "nop25", op_nop25, operands::none, "nothing"},
    {26, "nop26", op_nop26, operands::none, "nothing"},
    {27, "nop27", op_nop27, operands::none, "nothing"},
    {28, "nop28", op_nop28, operands::none, "nothing"},
    {29, "load_value", op_load_value, operands::none,
     "if loaded = -i: value := content of line i, loaded := i"},
    {30, "nop30", op_nop30, operands::none, "nothing"},
    {31, "num_eq", op_num_eq, operands::none, "pop top, pop second; push (second = top)"},
    {32, "num_lt", op_num_lt, operands::none, "pop top, pop second; push (second < top)"},
    {33, "num_gt", op_num_gt, operands::none, "pop top, pop second; push (second > top)"},
    {34, "num_le", op_num_le, operands::none, "pop top, pop second; push (second <= top)"},
    {35, "num_ge", op_num_ge, operands::none, "pop top, pop second; push (second >= top)"},
    {36, "num_ne", op_num_ne, operands::none, "pop top, pop second; push (second != top)"},
    {37, "num_add", op_num_add, operands::none, "second := second + top, wrapping; pop top"},
    {38, "num_sub", op_num_sub, operands::none, "second := second - top, wrapping; pop top"},
    {39, "num_div", op_num_div, operands::none,
     "second := second / top, toward zero; pop top; top 0 stops the rule unfired"},
    {40, "num_mul", op_num_mul, operands::none, "second := low 32 bits of second * top; pop top"},
    {41, "num_push", op_num_push, operands::imm, "num <- imm"},
    {42, "add_points", op_add_points, operands::none,
     "num top += points of S.current's fee number (0 without one)"},
    {43, "save_pos", op_save_pos, operands::none, "nothing"},
    {44, "restore_pos", op_restore_pos, operands::none, "nothing"},
    {45, "match_pattern", op_match_pattern, operands::o2_text, "push (value fits digit pattern o2)"},
    {46, "is_ttmmjj", op_is_ttmmjj, operands::none, "push (value is TTMMJJ)"},
    {47, "is_ttmmjjjj", op_is_ttmmjjjj, operands::none,
     "push (value is TTMMJJJJ; on fields 3103, 3203 zeros allowed)"},
    {48, "is_time4", op_is_time4, operands::none, "push (value is HHMM)"},
    {49, "is_time6", op_is_time6, operands::none, "push (value is HHMMSS)"},
    {50, "is_date6_range", op_is_date6_range, operands::none, "push (value is TTMMJJ twice)"},
    {51, "is_date8_range", op_is_date8_range, operands::none, "push (value is TTMMJJJJ twice)"},
    {52, "is_time4_range", op_is_time4_range, operands::none, "push (value is HHMM twice)"},
    {53, "is_time6_range", op_is_time6_range, operands::none, "push (value is HHMMSS twice)"},
    {54, "is_qjj", op_is_qjj, operands::none, "push (value is QJJ)"},
    {55, "is_qjjjj", op_is_qjjjj, operands::none, "push (value is QJJJJ)"},
    {56, "is_mmjj", op_is_mmjj, operands::none, "push (value is MMJJ)"},
    {57, "is_mmjjjj", op_is_mmjjjj, operands::none, "push (value is MMJJJJ)"},
    {58, "is_alpha", op_is_alpha, operands::none, "push (value is letters A-Z a-z only)"},
    {59, "is_alnum", op_is_alnum, operands::none, "push (value is letters and digits only)"},
    {60, "is_digits", op_is_digits, operands::none, "push (value is digits only)"},
    {61, "test_marker", op_test_marker, operands::o1,
     "push (S.current's marker: o1 1 not 0 or 32, 2 '+', 3 '-', 4 '!', 5 '&', 6 skip; other o1 false)"},
    {62, "test_length", op_test_length, operands::o1_o2,
     "push (S.current's length L: o1 9 L = o2, 10 <, 11 >, 12 <=, 13 >=, 14 !=; other o1 false)"},
    {63, "nop63", op_nop63, operands::none, "nothing"},
    {64, "push_points", op_push_points, operands::imm,
     "register fee-number code imm (not seen); num <- its points"},
    {65, "exit_true", op_exit_true, operands::none, "pop; if true: pc := pop pcs"},
    {66, "end_rule", op_end_rule, operands::none,
     "pop; if true: the rule ends true once more (fire count + 1)"},
});

// The opcodes 1 ... opcode_count; each row stands at the index of its opcode.
inline constexpr int opcode_count = static_cast<int>(opcode_table.size()) - 1;
static_assert([] {
    for (std::size_t i = 0; i < opcode_table.size(); ++i)
        if (opcode_table[i].code != static_cast<int>(i)) return false;
    return true;
}());

// The opcodes that the decoder looks for when it finds the counting loop (machine.h).
inline constexpr std::int8_t opcode_test_count = 1;
inline constexpr std::int8_t opcode_end_item = 4;
inline constexpr std::int8_t opcode_mode_eq = 6;
inline constexpr std::int8_t opcode_mode_lt = 10;
inline constexpr std::int8_t opcode_return = 17;
inline constexpr std::int8_t opcode_find_field = 19;
inline constexpr std::int8_t opcode_compare = 20;
inline constexpr std::int8_t opcode_load_value = 29;
static_assert(opcode_table[opcode_test_count].mnemonic == "test_count" &&
              opcode_table[opcode_end_item].mnemonic == "end_item" &&
              opcode_table[opcode_mode_eq].mnemonic == "mode_eq" &&
              opcode_table[opcode_mode_lt].mnemonic == "mode_lt" &&
              opcode_table[opcode_return].mnemonic == "return" &&
              opcode_table[opcode_find_field].mnemonic == "find_field" &&
              opcode_table[opcode_compare].mnemonic == "compare" &&
              opcode_table[opcode_load_value].mnemonic == "load_value");

// The relations of the comparisons (the compare mode): how a three-way result becomes a truth value.
// `never` is what a comparison sets when its operand is empty or its field condition fails.
enum class relation : std::int16_t { never = 0, eq = 1, ge = 2, gt = 3, le = 4, lt = 5 };

// o1 of test_count. The raising relations only ever set the top to true, and touch it only when they do.
enum class count_test : std::int16_t {
    less = 1,
    equal = 2,
    greater = 3,
    raise_if_less = 4,
    raise_if_equal = 5,
    greater_too = 6,
};

// o1 of test_marker: the marker class that the current line's field marker must be in.
enum class marker_test : std::int16_t { marked = 1, plus = 2, minus = 3, bang = 4, amp = 5, skip = 6 };

// o1 of test_length: how the current line's content length stands to o2.
enum class length_test : std::int16_t { eq = 9, lt = 10, gt = 11, le = 12, ge = 13, ne = 14 };

// o1 of open_scope with no scope open: the whole record from its second line; any other value names
// the record part of its field number (header, services from 5000, diagnoses from 6000).
inline constexpr std::int16_t scope_whole_record = -1;

// o1 of find_field and sub_range when it is no field number: the services class; 0 and any other
// negative value are the class of the lines outside the services.
inline constexpr std::int16_t services_class = -2;

// Size of one instruction in a program's code.
inline constexpr std::size_t insn_size = 7;

}  // namespace zor10
