#include "zor10/tevql04/machine.h"

#include <cstring>
#include <utility>

#include "lib/bytes.h"
#include "lib/numbers.h"
#include "zor10/tevql04/compare.h"
#include "zor10/tevql04/markers.h"
#include "zor10/tevql04/values.h"

namespace zor10 {
namespace {

constexpr std::size_t program_head = 4;
// The services class of the field searches: the service lines after the fee number, but the multiplier.
constexpr int services_class_first = 5002;
constexpr int services_class_last = 5999;
// A marker of 32 counts as none for the test of any marker.
constexpr std::int16_t blank_marker = 32;

std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// The stacks of the run.
engine_stacks& stacks(rule_run& r) {
    return r.m.stacks;
}

// Ends the run: a halt, a damaged rule or a division by 0.
const rule_insn* stop(rule_run& r, rule_end why) {
    r.end = why;
    return nullptr;
}

const rule_insn* damaged(rule_run& r) {
    return stop(r, rule_end::damaged);
}

// Goes on with the instruction after `in`.
const rule_insn* next(const rule_insn& in) {
    return &in + 1;
}

// Goes on after `in` when `ok`, else the rule is damaged.
const rule_insn* next_if(rule_run& r, const rule_insn& in, bool ok) {
    return ok ? next(in) : damaged(r);
}

const rule_insn* push_truth(rule_run& r, const rule_insn& in, bool v) {
    return next_if(r, in, stacks(r).bool_stack.push(v ? 1 : 0));
}

// Goes on at an instruction of the code; a target the decoder found outside it damages the rule.
const rule_insn* jump_to(rule_run& r, std::int16_t target) {
    return target < 0 ? damaged(r) : r.code_base + target;
}

// Goes on at the target popped from the pc stack.
const rule_insn* jump_back(rule_run& r) {
    std::int16_t target = 0;
    if (!stacks(r).pc_stack.pop(target)) return damaged(r);
    return jump_to(r, target);
}

// Pops the top scope and its counter and goes on at its exit target.
const rule_insn* leave_scope(rule_run& r) {
    scope_range gone{};
    std::int16_t counted = 0;
    if (!stacks(r).scope_stack.pop(gone) || !stacks(r).count_stack.pop(counted)) return damaged(r);
    return jump_back(r);
}

// The top scope's current line, which must be an entry of the field table.
bool current(rule_run& r, int& index) {
    const scope_range* s = stacks(r).scope_stack.top();
    if (!s || s->current < 1 || s->current >= field_table_entries) return false;
    index = s->current;
    return true;
}

template <class Fits>
[[gnu::always_inline]] inline int first_line(const record& rec, int from, int end, Fits fits) {
    for (int i = from; i <= end; ++i)
        if (fits(rec.at(i).field)) return i;
    return -1;
}

// seek_field: the first line from `from` up to `last` whose field number is `code` or `stop` (code > 0),
// in the services class (code -2) or outside the services (any other code), or -1 in `found`; false
// when the search reaches a line outside the field table before it finds one.
bool seek_field(const record& rec, int code, int from, int stop, int last, int& found) {
    found = -1;
    if (from > last) return true;
    if (from < 1) return false;
    const int end = std::min(last, field_table_entries - 1);
    if (code > 0)
        found = first_line(rec, from, end, [&](int f) { return f == code || f == stop; });
    else if (code == services_class)
        found = first_line(rec, from, end, [](int f) {
            return f >= services_class_first && f <= services_class_last && f != field::multiplier;
        });
    else
        found =
            first_line(rec, from, end, [](int f) { return f < field::service_day || f >= field::diagnosis; });
    return found >= 0 || end == last;
}

// A number read from a line's content by `read`, once per record and line; `entry` -1 is no line.
template <class Read>
std::int32_t per_line(const machine& m, line_readings& kept, std::string_view text, int entry, Read read) {
    if (entry < 0) return read(text);
    const auto e = static_cast<std::size_t>(entry);
    if (kept.record[e] != m.record_serial) {
        kept.record[e] = m.record_serial;
        kept.value[e] = read(text);
    }
    return kept.value[e];
}

std::string_view pool_text(const rule_run& r, const rule_insn& in) {
    // The decoder found the string inside the pool.
    return {r.string_pool.data() + in.o2, in.text_length};
}

// The operand value of field `field_number`, fetched once per comparing instruction and record.
std::string_view get_cached_value(rule_run& r, int key, int field_number) {
    value_cache& c = r.m.cache;
    if (c.insn != key || c.field != field_number) {
        c.insn = key;
        c.field = field_number;
        c.value = get_value_by_code(r.ctx.rec, field_number);
    }
    return c.value;
}

bool holds(relation mode, int r) {
    switch (mode) {
        case relation::eq:
            return r == 0;
        case relation::ge:
            return r >= 0;
        case relation::gt:
            return r > 0;
        case relation::le:
            return r <= 0;
        case relation::lt:
            return r < 0;
        case relation::never:
            break;
    }
    return false;
}

// The fee-number code of the current line, or -1 when it has none.
gnr_code gnr_of_line(const rule_run& r, int index) {
    const int row = r.ctx.view.gnr_of_field[static_cast<std::size_t>(index)];
    return row < 0 || row >= r.ctx.gnrs.count() ? invalid_gnr
                                                : r.ctx.gnrs.rows[static_cast<std::size_t>(row)].code;
}

// Reads what the compare function of `row` takes beyond the texts; false when the rule is damaged.
template <std::size_t row>
bool read_sides(rule_run& r, const rule_insn& in, int subject_entry, compare_sides& sides) {
    using reading = compare_function::reading;
    constexpr compare_function f = compare_functions[row];
    constexpr reading how = f.reads;
    if constexpr (how == reading::numbers) {
        sides.subject_number = per_line(r.m, r.m.line_numbers, sides.subject, subject_entry, value_long);
        sides.operand_number = in.o2 >= 0 ? in.pool_number : value_long(sides.operand);
    } else if constexpr (how == reading::years) {
        constexpr std::size_t slot = year_slot(f.subject_year_at);
        sides.subject_year = per_line(r.m, r.m.line_years[slot], sides.subject, subject_entry,
                                      [](std::string_view t) { return year_at(t, f.subject_year_at); });
        sides.operand_year = in.o2 >= 0 ? in.pool_year : year_at(sides.operand, f.operand_year_at);
    } else if constexpr (how == reading::gnr) {
        int index = 0;
        if (!current(r, index)) return false;
        sides.subject_gnr = gnr_of_line(r, index);
    }
    return true;
}

// A compare function's comparison, called as the function it is, so that it can be compiled in.
template <auto function>
int three_way(const compare_sides& sides, std::int32_t imm) {
    return function(sides, imm);
}

// Where a comparison takes its operand from: the pool string that o2 names, the value of field -o2, or
// nowhere (the fee-number functions compare with imm).
enum class operand_from : std::uint8_t { pool, field, none };

// The comparison of op_compare by the compare function of `row`, with its operand from `from`:
// the truth value of the function of the subject and the operand under `mode`.
template <std::size_t row, operand_from from>
[[gnu::always_inline]] inline compared compare_as(rule_run& r, const rule_insn& in, relation mode) {
    constexpr compare_function f = compare_functions[row];
    machine& m = r.m;
    // A comparison is handed the top scope's current index, whatever it then reads: without a scope
    // there is none.
    if (stacks(r).scope_stack.depth == 0) return compared::damaged;
    compare_sides sides;
    if constexpr (from == operand_from::pool) {
        // The decoder found the string inside the pool and not empty.
        sides.operand = pool_text(r, in);
    } else if constexpr (from == operand_from::field) {
        // The field number is a 16-bit word: -(-32768) stays -32768.
        sides.operand = get_cached_value(r, in.index, static_cast<std::int16_t>(-in.o2));
        // An empty operand compares false in every mode.
        if (sides.operand.empty() || sides.operand[0] == '\0') return compared::no;
    }

    int index = 0;
    int subject_entry = -1;  // the line whose content the subject is, while that line stands
    if (m.value_loaded > 0) {
        sides.subject = m.loaded();
        if (sides.subject.data() != m.value_buf.data()) subject_entry = m.value_loaded;
    } else {
        if (!current(r, index)) return compared::damaged;
        sides.subject = field_text(r.ctx.rec, r.ctx.view, index);
        subject_entry = index;
    }
    if constexpr (f.skips_marked) {
        if (!current(r, index)) return compared::damaged;
        // A skip-marked line compares false in every mode, whatever the function would read.
        if (is_marker_skip(static_cast<std::int16_t>(r.ctx.rec.at(index).field_marker())))
            return compared::no;
    }
    if (!read_sides<row>(r, in, subject_entry, sides)) return compared::damaged;
    const int result = three_way<f.three_way>(sides, in.imm);
    return result != no_result && holds(mode, result) ? compared::yes : compared::no;
}

// A comparison that the decoder found false in every mode (a number without a compare function, an
// empty pool operand), and one whose pool operand lies outside the pool.
compared compare_false(rule_run& r, const rule_insn&, relation) {
    return stacks(r).scope_stack.depth == 0 ? compared::damaged : compared::no;
}
compared compare_damaged(rule_run&, const rule_insn&, relation) {
    return compared::damaged;
}

// The comparisons of each compare function, by where the operand lies.
template <std::size_t row>
constexpr std::array<compare_kind*, 3> compare_kinds_of_row = {compare_as<row, operand_from::pool>,
                                                               compare_as<row, operand_from::field>,
                                                               compare_as<row, operand_from::none>};
template <std::size_t... rows>
constexpr auto compare_kind_table(std::index_sequence<rows...>) {
    return std::array<std::array<compare_kind*, 3>, sizeof...(rows)>{compare_kinds_of_row<rows + 1>...};
}
// Rows 1 ... of compare_functions; row 0 has no function.
constexpr auto compare_kinds = compare_kind_table(std::make_index_sequence<compare_functions.size() - 1>());

// The comparison of a decoded compare instruction: what it reads and where its operand lies.
compare_kind* compare_kind_of(const rule_insn& in) {
    const compare_function& f = compare_functions[in.compare_row];
    if (f.three_way == nullptr) return compare_false;
    operand_from from = operand_from::none;
    if (f.takes_operand && in.o2 >= 0) {
        if (in.text_length == no_pool_text) return compare_damaged;
        if (in.text_length == 0) return compare_false;
        from = operand_from::pool;
    } else if (f.takes_operand) {
        from = operand_from::field;
    }
    return compare_kinds[in.compare_row - 1u][static_cast<std::size_t>(from)];
}

// op_test_count: turns the counter `cnt` of the top scope into the truth value `top`, either of which may
// be missing (null); false when the rule is damaged.
bool test_count(const rule_insn& in, const std::int16_t* cnt, std::int16_t* top) {
    const auto test = static_cast<count_test>(in.o1);
    if (test < count_test::less || test > count_test::greater_too) return true;
    if (!cnt) return false;
    const std::int32_t c = *cnt;
    int value = -1;  // -1: the top stays as it is
    switch (test) {
        case count_test::less:
            value = c < in.imm;
            break;
        case count_test::equal:
            value = c == in.imm;
            break;
        case count_test::greater:
        case count_test::greater_too:
            value = c > in.imm;
            break;
        case count_test::raise_if_less:
            if (c < in.imm) value = 1;
            break;
        case count_test::raise_if_equal:
            if (c == in.imm) value = 1;
            break;
    }
    if (value < 0) return true;
    if (!top) return false;
    *top = static_cast<std::int16_t>(value);
    return true;
}

// The value tests read the loaded value as it stands.
const rule_insn* value_test(rule_run& r, const rule_insn& in, int (*predicate)(std::string_view)) {
    return push_truth(r, in, predicate(r.m.loaded()) != 0);
}

const rule_insn* set_mode(rule_run& r, const rule_insn& in, relation mode) {
    r.m.compare_mode = mode;
    return next(in);
}

// Pops the top truth value; when it equals `when`, goes back through the pc stack.
const rule_insn* exit_if(rule_run& r, const rule_insn& in, bool when) {
    std::int16_t v = 0;
    if (!stacks(r).bool_stack.pop(v)) return damaged(r);
    if ((v != 0) != when) return next(in);
    return jump_back(r);
}

// Jumps to the instruction's target when the top truth value equals `when`; nothing popped.
const rule_insn* jump_if(rule_run& r, const rule_insn& in, bool when) {
    const std::int16_t* top = stacks(r).bool_stack.top();
    if (!top) return damaged(r);
    if ((*top != 0) != when) return next(in);
    return jump_to(r, in.target);
}

// Opens the scope of op_open_first_day or op_open_later_days.
const rule_insn* open_day_scope(rule_run& r, const rule_insn& in, bool later) {
    engine_stacks& st = stacks(r);
    const part_bounds& parts = r.ctx.view.parts;
    if (!st.bool_stack.push(0)) return damaged(r);
    const scope_range temporary{static_cast<std::int16_t>(parts.services - 1),
                                static_cast<std::int16_t>(parts.diagnoses - 1)};
    if (!st.scope_stack.push(temporary)) return damaged(r);
    int first = -1, second = -1;
    if (!seek_field(r.ctx.rec, field::service_day, parts.services, 0, temporary.last, first))
        return damaged(r);
    if (first >= 0 && !seek_field(r.ctx.rec, field::service_day, first + 1, 0, temporary.last, second))
        return damaged(r);
    if (first < 0 || (later && second < 0)) {
        st.scope_stack.depth--;
        return jump_to(r, in.target);
    }
    scope_range& s = *st.scope_stack.top();
    if (later) {
        r.m.next_range = {static_cast<std::int16_t>(second), static_cast<std::int16_t>(parts.diagnoses - 1)};
        s = {static_cast<std::int16_t>(second - 1), static_cast<std::int16_t>(parts.diagnoses - 1)};
    } else {
        const int end = second >= 0 ? second : parts.diagnoses;
        r.m.next_range = {static_cast<std::int16_t>(first + 1), static_cast<std::int16_t>(end - 1)};
        s = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(end - 1)};
    }
    return next_if(r, in, st.count_stack.push(0) && st.pc_stack.push(in.target));
}

// Pops the two numbers of a comparison and pushes how they stand.
template <class Holds>
const rule_insn* number_compare(rule_run& r, const rule_insn& in, Holds holds_for) {
    std::int32_t right = 0, left = 0;
    if (!stacks(r).number_stack.pop(right) || !stacks(r).number_stack.pop(left)) return damaged(r);
    return push_truth(r, in, holds_for(left, right));
}

// Pops the top number into `right` and points `left` at the second, which takes the result.
bool arithmetic_operands(rule_run& r, std::int32_t*& left, std::int32_t& right) {
    if (!stacks(r).number_stack.pop(right)) return false;
    left = stacks(r).number_stack.top();
    return left != nullptr;
}

// Replaces the second number by its result with the top, which is popped; arithmetic wraps.
template <class Result>
const rule_insn* number_arithmetic(rule_run& r, const rule_insn& in, Result result) {
    std::int32_t* left = nullptr;
    std::int32_t right = 0;
    if (!arithmetic_operands(r, left, right)) return damaged(r);
    *left = wrap(result(std::int64_t{*left}, std::int64_t{right}));
    return next(in);
}

}  // namespace

const rule_insn* op_damaged(rule_run& r, const rule_insn&) {
    return damaged(r);
}

const rule_insn* op_test_count(rule_run& r, const rule_insn& in) {
    return next_if(r, in, test_count(in, stacks(r).count_stack.top(), stacks(r).bool_stack.top()));
}

const rule_insn* op_drop(rule_run& r, const rule_insn& in) {
    std::int16_t v = 0;
    return next_if(r, in, stacks(r).bool_stack.pop(v));
}

const rule_insn* op_halt(rule_run& r, const rule_insn&) {
    return stop(r, rule_end::halted);
}

const rule_insn* op_end_item(rule_run& r, const rule_insn& in) {
    // A false item leaves the counter alone, so it needs none.
    std::int16_t v = 0;
    if (!stacks(r).bool_stack.pop(v)) return damaged(r);
    if (!v) return next(in);
    std::int16_t* cnt = stacks(r).count_stack.top();
    if (!cnt) return damaged(r);
    *cnt = static_cast<std::int16_t>(*cnt + 1);
    return next(in);
}

const rule_insn* op_open_scope(rule_run& r, const rule_insn& in) {
    engine_stacks& st = stacks(r);
    scope_range s{};
    if (st.scope_stack.depth == 0) {
        const part_bounds& p = r.ctx.view.parts;
        if (in.o1 == scope_whole_record)
            s = {static_cast<std::int16_t>(p.header - 1), p.count};
        else if (in.o1 < field::service_day)
            s = {static_cast<std::int16_t>(p.header - 1), static_cast<std::int16_t>(p.services - 1)};
        else if (in.o1 < field::diagnosis)
            s = {static_cast<std::int16_t>(p.services - 1), static_cast<std::int16_t>(p.diagnoses - 1)};
        else
            s = {static_cast<std::int16_t>(p.diagnoses - 1), p.count};
    } else {
        s = {static_cast<std::int16_t>(r.m.next_range.current - 1), r.m.next_range.last};
    }
    return next_if(r, in,
                   st.scope_stack.push(s) && st.bool_stack.push(0) && st.count_stack.push(0) &&
                       st.pc_stack.push(in.target));
}

const rule_insn* op_mode_eq(rule_run& r, const rule_insn& in) {
    return set_mode(r, in, relation::eq);
}
const rule_insn* op_mode_ge(rule_run& r, const rule_insn& in) {
    return set_mode(r, in, relation::ge);
}
const rule_insn* op_mode_gt(rule_run& r, const rule_insn& in) {
    return set_mode(r, in, relation::gt);
}
const rule_insn* op_mode_le(rule_run& r, const rule_insn& in) {
    return set_mode(r, in, relation::le);
}
const rule_insn* op_mode_lt(rule_run& r, const rule_insn& in) {
    return set_mode(r, in, relation::lt);
}

const rule_insn* op_count(rule_run& r, const rule_insn& in) {
    std::int16_t* cnt = stacks(r).count_stack.top();
    if (!cnt) return damaged(r);
    *cnt = static_cast<std::int16_t>(*cnt + 1);
    return next(in);
}

const rule_insn* op_sub_range(rule_run& r, const rule_insn& in) {
    const scope_range* s = stacks(r).scope_stack.top();
    if (!s) return damaged(r);
    if (s->current >= s->last) return jump_back(r);
    int k = -1;
    if (!seek_field(r.ctx.rec, in.o1, s->current + 1, field::service_day, s->last, k)) return damaged(r);
    if (k < 0) k = s->last + 1;
    r.m.next_range = {static_cast<std::int16_t>(s->current + 1), static_cast<std::int16_t>(k - 1)};
    return next(in);
}

const rule_insn* op_jump_true(rule_run& r, const rule_insn& in) {
    return jump_if(r, in, true);
}

const rule_insn* op_jump_false(rule_run& r, const rule_insn& in) {
    return jump_if(r, in, false);
}

const rule_insn* op_not(rule_run& r, const rule_insn& in) {
    std::int16_t* top = stacks(r).bool_stack.top();
    if (!top) return damaged(r);
    *top = *top == 0;
    return next(in);
}

const rule_insn* op_exit_false(rule_run& r, const rule_insn& in) {
    return exit_if(r, in, false);
}

const rule_insn* op_return(rule_run& r, const rule_insn&) {
    return jump_back(r);
}

const rule_insn* op_test_class(rule_run& r, const rule_insn& in) {
    const int c = r.ctx.view.case_class;
    return push_truth(r, in, in.o1 <= c && c <= in.imm);
}

const rule_insn* op_find_field(rule_run& r, const rule_insn& in) {
    engine_stacks& st = stacks(r);
    r.m.value_loaded = 0;
    scope_range* s = st.scope_stack.top();
    if (!s) return damaged(r);
    // S.current + 1, where the search starts; S.current is set to the line found (a scope that finds
    // none is left, a rule damaged stops, and neither reads it again).
    const auto from = static_cast<std::int16_t>(s->current + 1);
    int k = -1;
    if (in.o1 > 0 && from >= 1 && s->last < field_table_entries) {
        // The usual search, for a field number inside the field table, in one plain walk.
        k = first_line(r.ctx.rec, from, s->last, [f = in.o1](int n) { return n == f || n == 0; });
    } else if (!seek_field(r.ctx.rec, in.o1, from, 0, s->last, k)) {
        return damaged(r);
    }
    if (k >= 0) {
        if (!st.pc_stack.push(in.index)) return damaged(r);
        s->current = static_cast<std::int16_t>(k);
        r.m.value_loaded = static_cast<std::int16_t>(-k);
        return next(in);
    }
    return leave_scope(r);
}

namespace {

// The loop that counts the lines of a scope whose value holds,
//     find_field F; load_value; mode_M; compare C; end_item; test_count T; return
// run round after round in one step of the dispatch loop, taking the steps of the instructions after the
// first find_field from the run. A round pushes the loop head and a truth value and pops them again, so
// the stacks stay as they are while the loop runs. Where they could not take the pushes or where
// find_field searches other than its usual way, find_field runs alone and the others follow one by one;
// so they do when fewer steps are left than a round takes.
template <class Compare>
const rule_insn* count_lines(rule_run& r, const rule_insn& in, Compare compare_by) {
    engine_stacks& st = stacks(r);
    scope_range* s = st.scope_stack.top();
    if (!s || in.o1 <= 0 || s->current < 0 || s->current >= field_table_entries ||
        s->last >= field_table_entries || st.pc_stack.depth == stack_depth ||
        st.bool_stack.depth == stack_depth)
        return op_find_field(r, in);
    machine& m = r.m;
    const record& rec = r.ctx.rec;
    const rule_insn* body = &in;
    const rule_insn& compare = body[3];
    // mode_eq ... mode_lt set the relations = ... < in that order.
    static_assert(static_cast<int>(relation::lt) == opcode_mode_lt - opcode_mode_eq + 1);
    const auto mode = static_cast<relation>(body[2].opcode - opcode_mode_eq + 1);
    std::int16_t* cnt = st.count_stack.top();
    std::int16_t* top = st.bool_stack.top();
    for (;;) {
        // find_field, whose step the dispatch loop took.
        s->current = static_cast<std::int16_t>(s->current + 1);
        const int line =
            first_line(rec, s->current, s->last, [f = in.o1](int n) { return n == f || n == 0; });
        if (line < 0) {
            m.value_loaded = 0;
            return leave_scope(r);
        }
        s->current = static_cast<std::int16_t>(line);
        if (r.steps_left < 6) {
            if (!st.pc_stack.push(in.index)) return damaged(r);
            m.value_loaded = static_cast<std::int16_t>(-line);
            return next(in);
        }
        // load_value
        m.loaded_value = field_text(rec, r.ctx.view, line);
        m.value_loaded = static_cast<std::int16_t>(line);
        // mode_M and compare C
        m.compare_mode = relation::eq;
        const compared c = compare_by(r, compare, mode);
        if (c == compared::damaged) return damaged(r);
        // end_item: a false item leaves the counter alone, so it needs none.
        if (c == compared::yes) {
            if (!cnt) return damaged(r);
            *cnt = static_cast<std::int16_t>(*cnt + 1);
        }
        if (!test_count(body[5], cnt, top)) return damaged(r);
        // return, and the next round's find_field, which the dispatch loop takes when no step is left.
        r.steps_left -= 6;
        if (r.steps_left == 0) return body;
        --r.steps_left;
    }
}

// The counting loop by whatever comparison its compare instruction holds.
const rule_insn* op_count_lines(rule_run& r, const rule_insn& in) {
    return count_lines(
        r, in, [](rule_run& run, const rule_insn& c, relation mode) { return c.compare(run, c, mode); });
}

// The counting loop compiled for the comparison of compare function `row` with a pool operand.
template <std::size_t row>
const rule_insn* op_count_lines_by(rule_run& r, const rule_insn& in) {
    return count_lines(r, in, [](rule_run& run, const rule_insn& c, relation mode) {
        return compare_as<row, operand_from::pool>(run, c, mode);
    });
}
template <std::size_t... rows>
constexpr auto count_loop_table(std::index_sequence<rows...>) {
    return std::array<op_handler*, sizeof...(rows)>{op_count_lines_by<rows + 1>...};
}
// By the rows 1 ... of compare_functions.
constexpr auto count_loops = count_loop_table(std::make_index_sequence<compare_functions.size() - 1>());

// The handler of a counting loop whose compare instruction is `c`.
op_handler* count_loop_for(const rule_insn& c) {
    if (c.compare_row > 0 &&
        c.compare == compare_kinds[c.compare_row - 1u][static_cast<std::size_t>(operand_from::pool)])
        return count_loops[c.compare_row - 1u];
    return op_count_lines;
}

}  // namespace

const rule_insn* op_compare(rule_run& r, const rule_insn& in) {
    const relation mode = r.m.compare_mode;
    r.m.compare_mode = relation::eq;  // whatever the end
    const compared c = in.compare(r, in, mode);
    if (c == compared::damaged) return damaged(r);
    return push_truth(r, in, c == compared::yes);
}

const rule_insn* op_open_first_day(rule_run& r, const rule_insn& in) {
    return open_day_scope(r, in, false);
}

const rule_insn* op_open_later_days(rule_run& r, const rule_insn& in) {
    return open_day_scope(r, in, true);
}

const rule_insn* op_close_scope(rule_run& r, const rule_insn&) {
    return leave_scope(r);
}

const rule_insn* op_nop24(rule_run&, const rule_insn& in) {
    return next(in);
}
const rule_insn* op_nop25(rule_run&, const rule_insn& in) {
    return next(in);
}
const rule_insn* op_nop26(rule_run&, const rule_insn& in) {
    return next(in);
}
const rule_insn* op_nop27(rule_run&, const rule_insn& in) {
    return next(in);
}
const rule_insn* op_nop28(rule_run&, const rule_insn& in) {
    return next(in);
}

const rule_insn* op_load_value(rule_run& r, const rule_insn& in) {
    machine& m = r.m;
    if (m.value_loaded >= 0) return next(in);
    const int i = -m.value_loaded;
    if (i >= field_table_entries) return damaged(r);
    m.loaded_value = field_text(r.ctx.rec, r.ctx.view, i);
    m.value_loaded = static_cast<std::int16_t>(i);
    return next(in);
}

const rule_insn* op_nop30(rule_run&, const rule_insn& in) {
    return next(in);
}

const rule_insn* op_num_eq(rule_run& r, const rule_insn& in) {
    return number_compare(r, in, [](std::int32_t a, std::int32_t b) { return a == b; });
}
const rule_insn* op_num_lt(rule_run& r, const rule_insn& in) {
    return number_compare(r, in, [](std::int32_t a, std::int32_t b) { return a < b; });
}
const rule_insn* op_num_gt(rule_run& r, const rule_insn& in) {
    return number_compare(r, in, [](std::int32_t a, std::int32_t b) { return a > b; });
}
const rule_insn* op_num_le(rule_run& r, const rule_insn& in) {
    return number_compare(r, in, [](std::int32_t a, std::int32_t b) { return a <= b; });
}
const rule_insn* op_num_ge(rule_run& r, const rule_insn& in) {
    return number_compare(r, in, [](std::int32_t a, std::int32_t b) { return a >= b; });
}
const rule_insn* op_num_ne(rule_run& r, const rule_insn& in) {
    return number_compare(r, in, [](std::int32_t a, std::int32_t b) { return a != b; });
}

const rule_insn* op_num_add(rule_run& r, const rule_insn& in) {
    return number_arithmetic(r, in, [](std::int64_t a, std::int64_t b) { return a + b; });
}
const rule_insn* op_num_sub(rule_run& r, const rule_insn& in) {
    return number_arithmetic(r, in, [](std::int64_t a, std::int64_t b) { return a - b; });
}

const rule_insn* op_num_div(rule_run& r, const rule_insn& in) {
    std::int32_t* left = nullptr;
    std::int32_t right = 0;
    if (!arithmetic_operands(r, left, right)) return damaged(r);
    if (right == 0) return stop(r, rule_end::divided_by_0);
    *left = wrap(std::int64_t{*left} / right);  // the one overflow, min / -1, wraps to min
    return next(in);
}

const rule_insn* op_num_mul(rule_run& r, const rule_insn& in) {
    return number_arithmetic(r, in, [](std::int64_t a, std::int64_t b) { return a * b; });
}

const rule_insn* op_num_push(rule_run& r, const rule_insn& in) {
    return next_if(r, in, stacks(r).number_stack.push(in.imm));
}

const rule_insn* op_add_points(rule_run& r, const rule_insn& in) {
    std::int32_t* top = stacks(r).number_stack.top();
    int index = 0;
    if (!top || !current(r, index)) return damaged(r);
    const int row = r.ctx.view.gnr_of_field[static_cast<std::size_t>(index)];
    if (row >= 0 && row < r.ctx.gnrs.count())
        *top = wrap(std::int64_t{*top} +
                    points_of(r.ctx.gnrs.rows[static_cast<std::size_t>(row)], r.ctx.view.case_class));
    return next(in);
}

const rule_insn* op_save_pos(rule_run&, const rule_insn& in) {
    return next(in);
}

const rule_insn* op_restore_pos(rule_run&, const rule_insn& in) {
    return next(in);
}

const rule_insn* op_match_pattern(rule_run& r, const rule_insn& in) {
    // The decoder gave an instruction whose pattern lies outside the pool the handler op_damaged.
    return push_truth(r, in, match_pattern(r.m.loaded(), pool_text(r, in)) != 0);
}

const rule_insn* op_is_ttmmjj(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_ttmmjj);
}

const rule_insn* op_is_ttmmjjjj(rule_run& r, const rule_insn& in) {
    int index = 0;
    if (!current(r, index)) return damaged(r);
    const int f = r.ctx.rec.at(index).field;
    return value_test(
        r, in, f == field::birth_date || f == field::member_birth_date ? is_ttmmjjjj_zero : is_ttmmjjjj);
}

const rule_insn* op_is_time4(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_time4);
}
const rule_insn* op_is_time6(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_time6);
}
const rule_insn* op_is_date6_range(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_date6_range);
}
const rule_insn* op_is_date8_range(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_date8_range);
}
const rule_insn* op_is_time4_range(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_time4_range);
}
const rule_insn* op_is_time6_range(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_time6_range);
}
const rule_insn* op_is_qjj(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_qjj);
}
const rule_insn* op_is_qjjjj(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_qjjjj);
}
const rule_insn* op_is_mmjj(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_mmjj);
}
const rule_insn* op_is_mmjjjj(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_mmjjjj);
}
const rule_insn* op_is_alpha(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_all_alpha);
}
const rule_insn* op_is_alnum(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_all_alnum);
}
const rule_insn* op_is_digits(rule_run& r, const rule_insn& in) {
    return value_test(r, in, is_all_digit);
}

const rule_insn* op_test_marker(rule_run& r, const rule_insn& in) {
    int index = 0;
    if (!current(r, index)) return damaged(r);
    const auto mark = static_cast<std::int16_t>(r.ctx.rec.at(index).field_marker());
    bool t = false;
    switch (static_cast<marker_test>(in.o1)) {
        case marker_test::marked:
            t = mark != 0 && mark != blank_marker;
            break;
        case marker_test::plus:
            t = is_marker_plus(mark);
            break;
        case marker_test::minus:
            t = is_marker_minus(mark);
            break;
        case marker_test::bang:
            t = is_marker_bang(mark);
            break;
        case marker_test::amp:
            t = is_marker_amp(mark);
            break;
        case marker_test::skip:
            t = is_marker_skip(mark);
            break;
    }
    return push_truth(r, in, t);
}

const rule_insn* op_test_length(rule_run& r, const rule_insn& in) {
    int index = 0;
    if (!current(r, index)) return damaged(r);
    const int length = r.ctx.rec.at(index).length(), want = in.o2;
    bool t = false;
    switch (static_cast<length_test>(in.o1)) {
        case length_test::eq:
            t = length == want;
            break;
        case length_test::lt:
            t = length < want;
            break;
        case length_test::gt:
            t = length > want;
            break;
        case length_test::le:
            t = length <= want;
            break;
        case length_test::ge:
            t = length >= want;
            break;
        case length_test::ne:
            t = length != want;
            break;
    }
    return push_truth(r, in, t);
}

const rule_insn* op_nop63(rule_run&, const rule_insn& in) {
    return next(in);
}

const rule_insn* op_push_points(rule_run& r, const rule_insn& in) {
    const int row = add_gnr(r.ctx.gnrs, in.imm, nullptr, 0);
    return next_if(r, in,
                   stacks(r).number_stack.push(
                       points_of(r.ctx.gnrs.rows[static_cast<std::size_t>(row)], r.ctx.view.case_class)));
}

const rule_insn* op_exit_true(rule_run& r, const rule_insn& in) {
    return exit_if(r, in, true);
}

const rule_insn* op_end_rule(rule_run& r, const rule_insn& in) {
    std::int16_t v = 0;
    if (!stacks(r).bool_stack.pop(v)) return damaged(r);
    if (v) ++r.fire_count;
    return next(in);
}

void clear_stacks(engine_stacks& s) {
    s.bool_stack.depth = s.pc_stack.depth = s.scope_stack.depth = s.count_stack.depth = s.number_stack.depth =
        0;
}

void keep_loaded_value(machine& m) {
    if (m.loaded_value.data() == m.value_buf.data()) return;
    const std::size_t n = std::min(m.loaded_value.size(), m.value_buf.size() - 1);
    if (n > 0) std::memcpy(m.value_buf.data(), m.loaded_value.data(), n);
    m.value_buf[n] = '\0';
    m.loaded_value = {m.value_buf.data(), n};
}

void reset_value_cache(machine& m) {
    m.cache = {};
    ++m.record_serial;
}

namespace {

// The pool string that o2 names, when it is an offset inside the pool and the string ends there; with
// it the numbers that a compare function `f` reads from it.
void find_pool_text(rule_insn& in, std::string_view pool, const compare_function* f) {
    if (in.o2 < 0 || static_cast<std::size_t>(in.o2) >= pool.size()) return;
    const std::size_t end = pool.find('\0', static_cast<std::size_t>(in.o2));
    if (end == std::string_view::npos) return;
    in.text_length = static_cast<std::uint16_t>(end - static_cast<std::size_t>(in.o2));
    if (!f) return;
    const std::string_view text = pool.substr(static_cast<std::size_t>(in.o2), in.text_length);
    in.pool_number = value_long(text);
    in.pool_year = year_at(text, f->operand_year_at);
}

// The decoder's checks of one instruction, by the operands its operation reads.
void decode_operands(rule_insn& in, operands layout, std::string_view pool, int insn_count) {
    auto inside = [insn_count](std::int16_t t) { return t >= 0 && t < insn_count ? t : no_target; };
    switch (layout) {
        case operands::o1_target:
            in.target = inside(in.o1);
            break;
        case operands::o1_o2_target:
        case operands::o2_target:
            in.target = inside(in.o2);
            break;
        case operands::o2_text:
            find_pool_text(in, pool, nullptr);
            if (in.text_length == no_pool_text) in.handler = op_damaged;
            break;
        case operands::compare:
            in.compare_row = compare_function_row(in.o1);
            if (compare_functions[in.compare_row].takes_operand)
                find_pool_text(in, pool, &compare_functions[in.compare_row]);
            in.compare = compare_kind_of(in);
            break;
        case operands::none:
        case operands::o1:
        case operands::o1_imm:
        case operands::o1_o2:
        case operands::imm:
            break;
    }
}

// Gives the find_field of each counting loop (see op_count_lines) the handler that runs a round at once.
// `code` ends with the stop instruction, whose opcode 0 starts no loop.
void find_count_rounds(std::span<rule_insn> code) {
    constexpr std::size_t round = 7;
    for (std::size_t k = 0; k + round <= code.size(); ++k) {
        const rule_insn* body = &code[k];
        if (body[0].opcode == opcode_find_field && body[1].opcode == opcode_load_value &&
            body[2].opcode >= opcode_mode_eq && body[2].opcode <= opcode_mode_lt &&
            body[3].opcode == opcode_compare && body[4].opcode == opcode_end_item &&
            body[5].opcode == opcode_test_count && body[6].opcode == opcode_return)
            code[k].handler = count_loop_for(body[3]);
    }
}

}  // namespace

rule_program decode_program(std::span<const std::uint8_t> stored, std::vector<rule_insn>& code) {
    rule_program program;
    if (stored.size() < program_head) {
        program.has_head = false;
        return program;
    }
    LeReader head(stored, 2);
    const std::size_t code_size = head.u16();
    const std::size_t code_end = std::min(program_head + code_size, stored.size());
    if (program_head + code_size < stored.size())
        program.string_pool = {reinterpret_cast<const char*>(stored.data()) + program_head + code_size,
                               stored.size() - program_head - code_size};
    const int insn_count = static_cast<int>((code_end - program_head) / insn_size);
    LeReader r(stored.first(code_end), program_head);
    for (int k = 0; k < insn_count; ++k) {
        const auto opcode = static_cast<std::int8_t>(r.u8());
        rule_insn in;
        in.index = static_cast<std::int16_t>(k);
        in.o1 = r.i16();
        in.o2 = r.i16();
        in.o3 = r.i16();
        in.imm =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(in.o2)) |
                                      static_cast<std::uint32_t>(static_cast<std::uint16_t>(in.o3)) << 16);
        if (opcode > 0 && opcode <= opcode_count) {
            const opcode_info& info = opcode_table[static_cast<std::size_t>(opcode)];
            in.opcode = opcode;
            in.handler = info.handler;
            decode_operands(in, info.layout, program.string_pool, insn_count);
        }
        code.push_back(in);
    }
    rule_insn stop_insn;  // opcode 0: a program that runs past its code stops damaged
    stop_insn.index = static_cast<std::int16_t>(insn_count);
    code.push_back(stop_insn);
    find_count_rounds(std::span<rule_insn>(code).last(static_cast<std::size_t>(insn_count) + 1));
    return program;
}

void reset_engine(rule_run& run) {
    clear_stacks(run.m.stacks);
    run.fire_count = 0;
    run.end = rule_end::halted;
}

rule_result interpret(rule_run& run) {
    reset_engine(run);
    run.steps_left = run.m.step_limit;
    for (const rule_insn* pc = run.code_base; pc != nullptr; pc = pc->handler(run, *pc))
        if (--run.steps_left < 0) return {rule_end::too_long, 0};
    if (run.end != rule_end::halted) return {run.end, 0};
    // The halt: a true value on top counts one more rule end.
    std::int16_t last = 0;
    if (!run.m.stacks.bool_stack.pop(last)) return {rule_end::damaged, 0};
    if (last) ++run.fire_count;
    return {rule_end::halted, run.fire_count};
}

rule_result run_rule(rule_run& run, const rule_program& program) {
    if (!program.has_head || program.code.empty()) return {rule_end::damaged, 0};
    run.code_base = program.code.data();
    run.string_pool = program.string_pool;
    return interpret(run);
}

}  // namespace zor10
