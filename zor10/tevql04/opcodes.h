// The rule machine's instruction set. A rule program is a list of 7-byte instructions (opcode i8,
// operands o1, o2, o3 as i16; o2 and o3 together are the 32-bit immediate `imm`, o2 the low word)
// followed by a pool of NUL-terminated strings. This table is the machine's manual: one line per
// operation with the operands it reads and what it does.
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

enum class op : std::int8_t {
    test_count = 1,
    drop,
    halt,
    end_item,
    open_scope,
    mode_eq,
    mode_ge,
    mode_gt,
    mode_le,
    mode_lt,
    count,
    sub_range,
    jump_true,
    jump_false,
    op_not,
    exit_false,
    op_return,
    test_class,
    find_field,
    compare,
    open_first_day,
    open_later_days,
    close_scope,
    nop24,
    nop25,
    nop26,
    nop27,
    nop28,
    load_value,
    nop30,
    num_eq,
    num_lt,
    num_gt,
    num_le,
    num_ge,
    num_ne,
    num_add,
    num_sub,
    num_div,
    num_mul,
    num_push,
    add_points,
    save_pos,
    restore_pos,
    match_pattern,
    is_ttmmjj,
    is_ttmmjjjj,
    is_time4,
    is_time6,
    is_date6_range,
    is_date8_range,
    is_time4_range,
    is_time6_range,
    is_qjj,
    is_qjjjj,
    is_mmjj,
    is_mmjjjj,
    is_alpha,
    is_alnum,
    is_digits,
    test_marker,
    test_length,
    nop63,
    push_points,
    exit_true,
    end_rule,
};

inline constexpr int opcode_count = 66;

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

struct opcode_info {
    std::string_view mnemonic;
    operands layout;
    std::string_view effect;
};

// Indexed by opcode; entry 0 is no operation.
inline constexpr std::array<opcode_info, opcode_count + 1> opcode_table{{
    {"", operands::none, "(no operation 0: the rule stops damaged)"},
    {"test_count", operands::o1_imm,
     "o1 1: top := cnt < imm; 2: top := cnt = imm; 3, 6: top := cnt > imm; 4: top := 1 if cnt < imm; "
     "5: top := 1 if cnt = imm; other o1: nothing"},
    {"drop", operands::none, "pop"},
    {"halt", operands::none, "stop; then pop, and a true value counts one more rule end"},
    {"end_item", operands::none, "pop; if true: cnt += 1"},
    {"open_scope", operands::o1_o2_target,
     "push scope: none open: record part by o1 (-1 all, < 5000 header, < 6000 services, else "
     "diagnoses); else (next_range.first - 1, next_range.last); push 0; cnt <- 0; pcs <- o2"},
    {"mode_eq", operands::none, "mode := 1 (=)"},
    {"mode_ge", operands::none, "mode := 2 (>=)"},
    {"mode_gt", operands::none, "mode := 3 (>)"},
    {"mode_le", operands::none, "mode := 4 (<=)"},
    {"mode_lt", operands::none, "mode := 5 (<)"},
    {"count", operands::none, "cnt += 1"},
    {"sub_range", operands::o1,
     "S.current >= S.last: pc := pop pcs; else next_range := (S.current + 1, k - 1), k the next line of "
     "S with field o1 (or class o1) or 5000, else S.last + 1"},
    {"jump_true", operands::o1_target, "if top: pc := o1 (nothing popped)"},
    {"jump_false", operands::o1_target, "if not top: pc := o1 (nothing popped)"},
    {"not", operands::none, "top := (top = 0)"},
    {"exit_false", operands::none, "pop; if false: pc := pop pcs"},
    {"return", operands::none, "pc := pop pcs"},
    {"test_class", operands::o1_imm, "push (o1 <= case class <= imm)"},
    {"find_field", operands::o1,
     "loaded := 0; S.current += 1; k := next line of S from S.current with field o1 or 0 (o1 -2: "
     "5002-5999 but 5005; o1 <= 0: below 5000 or from 6000): pcs <- this, S.current := k, loaded := -k; "
     "none: pop S, pop cnt, pc := pop pcs"},
    {"compare", operands::compare,
     "push: function o1 of the value (loaded, else S.current's) against o2 (pool string, or -field's "
     "value) or imm (functions 2, 12), under mode; empty operand, no fee number or skip marker: false; "
     "mode := 1"},
    {"open_first_day", operands::o2_target,
     "push 0; scope over the first day's lines behind its 5000 line, next_range the same, cnt <- 0, "
     "pcs <- o2; no 5000 line: pc := o2"},
    {"open_later_days", operands::o2_target,
     "push 0; scope from the second 5000 line (itself included) to the last service, next_range the "
     "same, cnt <- 0, pcs <- o2; fewer than two days: pc := o2"},
    {"close_scope", operands::none, "pop S; pop cnt; pc := pop pcs"},
    {"nop24", operands::none, "nothing"},
    {"nop25", operands::none, "nothing"},
    {"nop26", operands::none, "nothing"},
    {"nop27", operands::none, "nothing"},
    {"nop28", operands::none, "nothing"},
    {"load_value", operands::none, "if loaded = -i: value := content of line i, loaded := i"},
    {"nop30", operands::none, "nothing"},
    {"num_eq", operands::none, "pop top, pop second; push (second = top)"},
    {"num_lt", operands::none, "pop top, pop second; push (second < top)"},
    {"num_gt", operands::none, "pop top, pop second; push (second > top)"},
    {"num_le", operands::none, "pop top, pop second; push (second <= top)"},
    {"num_ge", operands::none, "pop top, pop second; push (second >= top)"},
    {"num_ne", operands::none, "pop top, pop second; push (second != top)"},
    {"num_add", operands::none, "second := second + top, wrapping; pop top"},
    {"num_sub", operands::none, "second := second - top, wrapping; pop top"},
    {"num_div", operands::none, "second := second / top, toward zero; pop top; top 0 stops the rule unfired"},
    {"num_mul", operands::none, "second := low 32 bits of second * top; pop top"},
    {"num_push", operands::imm, "num <- imm"},
    {"add_points", operands::none, "num top += points of S.current's fee number (0 without one)"},
    {"save_pos", operands::none, "nothing"},
    {"restore_pos", operands::none, "nothing"},
    {"match_pattern", operands::o2_text, "push (value fits digit pattern o2)"},
    {"is_ttmmjj", operands::none, "push (value is TTMMJJ)"},
    {"is_ttmmjjjj", operands::none, "push (value is TTMMJJJJ; on fields 3103, 3203 zeros allowed)"},
    {"is_time4", operands::none, "push (value is HHMM)"},
    {"is_time6", operands::none, "push (value is HHMMSS)"},
    {"is_date6_range", operands::none, "push (value is TTMMJJ twice)"},
    {"is_date8_range", operands::none, "push (value is TTMMJJJJ twice)"},
    {"is_time4_range", operands::none, "push (value is HHMM twice)"},
    {"is_time6_range", operands::none, "push (value is HHMMSS twice)"},
    {"is_qjj", operands::none, "push (value is QJJ)"},
    {"is_qjjjj", operands::none, "push (value is QJJJJ)"},
    {"is_mmjj", operands::none, "push (value is MMJJ)"},
    {"is_mmjjjj", operands::none, "push (value is MMJJJJ)"},
    {"is_alpha", operands::none, "push (value is letters A-Z a-z only)"},
    {"is_alnum", operands::none, "push (value is letters and digits only)"},
    {"is_digits", operands::none, "push (value is digits only)"},
    {"test_marker", operands::o1,
     "push (S.current's marker: o1 1 not 0 or 32, 2 '+', 3 '-', 4 '!', 5 '&', 6 skip; other o1 false)"},
    {"test_length", operands::o1_o2,
     "push (S.current's length L: o1 9 L = o2, 10 <, 11 >, 12 <=, 13 >=, 14 !=; other o1 false)"},
    {"nop63", operands::none, "nothing"},
    {"push_points", operands::imm, "register fee-number code imm (not seen); num <- its points"},
    {"exit_true", operands::none, "pop; if true: pc := pop pcs"},
    {"end_rule", operands::none, "pop; if true: the rule ends true once more (fire count + 1)"},
}};

static_assert(opcode_table[static_cast<int>(op::end_rule)].mnemonic == "end_rule");
static_assert(opcode_table[static_cast<int>(op::load_value)].mnemonic == "load_value");
static_assert(opcode_table[static_cast<int>(op::match_pattern)].mnemonic == "match_pattern");
static_assert(opcode_table[static_cast<int>(op::test_marker)].mnemonic == "test_marker");

// The compare functions of `compare` (o1); any other number compares false.
namespace cmp {
inline constexpr int folded = 1, gnr = 2, wildcard = 3;
inline constexpr int unmarked_folded = 11, unmarked_gnr = 12, unmarked_wildcard = 13, unmarked_number = 14;
inline constexpr int dates = 100, ints = 101, quarters = 102, longs = 103, mmjj = 104;
inline constexpr int date_quarter = 201, date_month = 202, month_quarter = 203;
inline constexpr int quarter_date = 204, month_date = 205, quarter_month = 206;
}  // namespace cmp

// Size of one instruction in a program's code.
inline constexpr std::size_t insn_size = 7;

}  // namespace zor10
