#include "zor10/tevql04/machine.h"

#include <cstring>
#include <limits>

#include "lib/numbers.h"
#include "zor10/tevql04/compare.h"
#include "zor10/tevql04/markers.h"
#include "zor10/tevql04/opcodes.h"
#include "zor10/tevql04/values.h"

namespace zor10 {
namespace {

constexpr std::size_t program_head = 4;
constexpr std::int16_t services_class = -2;
constexpr std::int16_t field_stay_begin = 3103;
constexpr std::int16_t field_stay_end = 3203;

std::int16_t le16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

// The outcome of one instruction.
enum class step : std::uint8_t { next, jumped, halt, damaged, divided_by_0 };

std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// One run of one program. Every helper that can meet a fault returns false, and the instruction then
// ends the rule as damaged.
struct run {
    machine& m;
    rule_context& ctx;
    const insn* code = nullptr;
    int insn_count = 0;
    std::string_view pool;
    int jump_target = 0;  // where a step that jumped goes on
    int fire_count = 0;

    // The top scope's current line, which must be an entry of the field table.
    bool current(int& index) {
        const scope_range* s = m.scopes.top();
        if (!s || s->current < 1 || s->current >= field_table_entries) return false;
        index = s->current;
        return true;
    }

    // The first line from `from` up to `last` that fits `code` (see seek_field), or -1 in `found`; false
    // when the search reaches a line outside the field table before it finds one.
    bool seek(int code_wanted, int from, int stop, int last, int& found) const {
        found = -1;
        if (from > last) return true;
        if (from < 1) return false;
        const int end = std::min(last, field_table_entries - 1);
        if (code_wanted > 0)
            found = first_line(from, end, [&](int f) { return f == code_wanted || f == stop; });
        else if (code_wanted == services_class)
            found =
                first_line(from, end, [](int f) { return f >= 5002 && f <= 5999 && f != field::multiplier; });
        else
            found =
                first_line(from, end, [](int f) { return f < field::service_day || f >= field::diagnosis; });
        return found >= 0 || end == last;
    }
    template <class Fits>
    [[gnu::always_inline]] int first_line(int from, int end, Fits fits) const {
        for (int i = from; i <= end; ++i)
            if (fits(ctx.rec.at(i).field)) return i;
        return -1;
    }

    // A line's content read as a 32-bit number, once per record and line; `entry` -1 is no line.
    std::int32_t number_of(std::string_view text, int entry) {
        if (entry < 0) return value_long(text);
        const auto e = static_cast<std::size_t>(entry);
        if (m.entry_record[e] != m.record_serial) {
            m.entry_record[e] = m.record_serial;
            m.entry_number[e] = value_long(text);
        }
        return m.entry_number[e];
    }
    // A line's year from byte 4 on, once per record and line.
    std::int32_t year4_of(std::string_view text, int entry) {
        if (entry < 0) return year_at(text, 4);
        const auto e = static_cast<std::size_t>(entry);
        if (m.entry_year_record[e] != m.record_serial) {
            m.entry_year_record[e] = m.record_serial;
            m.entry_year4[e] = year_at(text, 4);
        }
        return m.entry_year4[e];
    }
    // The operand's year from byte k (1, 2 or 4) on, read when the instruction was decoded for a string
    // of the pool.
    static std::int32_t operand_year(const insn& in, std::string_view operand, std::size_t k) {
        if (in.o2 < 0) return year_at(operand, k);
        return k == 1 ? in.pool_year1 : k == 2 ? in.pool_year2 : in.pool_year4;
    }
    // The operand as a 32-bit number: read when the instruction was decoded, for a string of the pool.
    static std::int32_t operand_number(const insn& in, std::string_view operand) {
        return in.o2 >= 0 ? in.pool_number : value_long(operand);
    }

    bool pool_text(const insn& in, std::string_view& text) const {
        if (in.o2 < 0 || in.text_length == no_pool_text) return false;
        text = pool.substr(static_cast<std::size_t>(in.o2), in.text_length);
        return true;
    }

    std::string_view cached_value(int key, int field_number) {
        if (m.cache_insn != key || m.cache_field != field_number) {
            m.cache_insn = key;
            m.cache_field = field_number;
            m.cache_value = get_value_by_code(ctx.rec, field_number);
        }
        return m.cache_value;
    }

    bool push_truth(bool v) { return m.bools.push(v ? 1 : 0); }

    // Every jump is checked where it is taken; running off the end meets the stop instruction behind the
    // code instead.
    bool jump(int to) {
        if (to < 0 || to >= insn_count) return false;
        jump_target = to;
        return true;
    }
    // The index of an instruction of the code.
    int index_of(const insn& in) const { return static_cast<int>(&in - code); }

    // The value tests read the loaded value as it stands.
    step value_test(int (*predicate)(std::string_view)) {
        return push_truth(predicate(m.loaded()) != 0) ? step::next : step::damaged;
    }

    step compare(const insn& in);
    // The comparison of function fn: its relation in r (-1, 0, 1), or compare_mode 0 when it cannot be
    // made; false when the rule is damaged.
    bool compare_by_function(const insn& in, std::string_view subject, std::string_view operand,
                             int subject_entry, int& r);
    // Inlined into the fetch loop: dispatch is the machine's hot path.
    [[gnu::always_inline]] inline step execute(const insn& in);
    step open_day_scope(const insn& in, bool later);
    step number_compare(op code_seen);
    step number_arithmetic(op code_seen);
};

bool known_function(int fn) {
    switch (fn) {
        case cmp::folded:
        case cmp::gnr:
        case cmp::wildcard:
        case cmp::unmarked_folded:
        case cmp::unmarked_gnr:
        case cmp::unmarked_wildcard:
        case cmp::unmarked_number:
        case cmp::dates:
        case cmp::ints:
        case cmp::quarters:
        case cmp::longs:
        case cmp::mmjj:
        case cmp::date_quarter:
        case cmp::date_month:
        case cmp::month_quarter:
        case cmp::quarter_date:
        case cmp::month_date:
        case cmp::quarter_month:
            return true;
        default:
            return false;
    }
}

bool by_mode(int mode, int r) {
    switch (mode) {
        case 1:
            return r == 0;
        case 2:
            return r >= 0;
        case 3:
            return r > 0;
        case 4:
            return r <= 0;
        case 5:
            return r < 0;
        default:
            return false;
    }
}

bool run::compare_by_function(const insn& in, std::string_view subject, std::string_view operand,
                              int subject_entry, int& r) {
    int index = 0;
    switch (in.o1) {
        case cmp::folded:
        case cmp::unmarked_folded:
            r = compare_folded_ascii(subject, operand);
            break;
        case cmp::gnr:
        case cmp::unmarked_gnr: {
            if (!current(index)) return false;
            const int row = ctx.view.gnr_of_field[static_cast<std::size_t>(index)];
            const gnr_code found = row < 0 || row >= ctx.gnrs.count()
                                       ? invalid_gnr
                                       : ctx.gnrs.rows[static_cast<std::size_t>(row)].code;
            if (found == invalid_gnr) {
                m.compare_mode = 0;
            } else {
                const std::int32_t wanted = in.imm();
                r = found < wanted ? -1 : found > wanted ? 1 : 0;
            }
            break;
        }
        case cmp::wildcard:
        case cmp::unmarked_wildcard:
            r = match_wildcard(subject, operand, true) ? 0 : 1;
            break;
        case cmp::unmarked_number:
            r = match_number(operand, subject);
            break;
        case cmp::dates:
            r = cmp_dates(subject, operand, year4_of(subject, subject_entry), operand_year(in, operand, 4));
            break;
        case cmp::ints:
            r = cmp_ints(number_of(subject, subject_entry), operand_number(in, operand));
            break;
        case cmp::quarters:
            r = cmp_quarters(subject, operand);
            break;
        case cmp::longs:
            r = cmp_longs(number_of(subject, subject_entry), operand_number(in, operand));
            break;
        case cmp::mmjj:
            r = cmp_mmjj(subject, operand);
            break;
        case cmp::date_quarter:
            r = cmp_date_quarter(subject, operand, year4_of(subject, subject_entry),
                                 operand_year(in, operand, 1));
            break;
        case cmp::date_month:
            r = cmp_date_month(subject, operand, year4_of(subject, subject_entry),
                               operand_year(in, operand, 2));
            break;
        case cmp::month_quarter:
            r = cmp_month_quarter(subject, operand);
            break;
        case cmp::quarter_date:
            r = -cmp_date_quarter(subject, operand, year4_of(subject, subject_entry),
                                  operand_year(in, operand, 1));
            break;
        case cmp::month_date:
            r = -cmp_date_month(subject, operand, year4_of(subject, subject_entry),
                                operand_year(in, operand, 2));
            break;
        case cmp::quarter_month:
            r = -cmp_month_quarter(subject, operand);
            break;
        default:
            break;
    }
    return true;
}

step run::compare(const insn& in) {
    // A comparison is handed the top scope's current index, whatever it then reads: without a scope
    // there is none.
    if (m.scopes.top() == nullptr) return step::damaged;
    const int fn = in.o1;
    if (!known_function(fn)) return push_truth(false) ? step::next : step::damaged;
    std::string_view operand;
    if (fn != cmp::gnr && fn != cmp::unmarked_gnr) {
        if (in.o2 >= 0) {
            if (!pool_text(in, operand)) return step::damaged;
        } else {
            // The field number is a 16-bit word: -(-32768) stays -32768.
            operand = cached_value(index_of(in), static_cast<std::int16_t>(-in.o2));
        }
        if (operand.empty() || operand[0] == '\0') m.compare_mode = 0;
    }
    if (m.compare_mode == 0) return push_truth(false) ? step::next : step::damaged;

    int index = 0;
    std::string_view subject;
    int subject_entry = -1;  // the line whose content the subject is, while that line stands
    if (m.value_loaded > 0) {
        subject = m.loaded();
        if (subject.data() != m.value.data()) subject_entry = m.value_loaded;
    } else {
        if (!current(index)) return step::damaged;
        subject = field_text(ctx.rec, ctx.view, index);
        subject_entry = index;
    }
    if (fn >= cmp::unmarked_folded && fn <= cmp::unmarked_number) {
        if (!current(index)) return step::damaged;
        if (is_marker_skip(static_cast<std::int16_t>(ctx.rec.at(index).marker()))) m.compare_mode = 0;
    }

    int r = 0;
    if (!compare_by_function(in, subject, operand, subject_entry, r)) return step::damaged;
    return push_truth(by_mode(m.compare_mode, r)) ? step::next : step::damaged;
}

step run::open_day_scope(const insn& in, bool later) {
    const part_bounds& parts = ctx.view.parts;
    if (!m.bools.push(0)) return step::damaged;
    const scope_range temporary{static_cast<std::int16_t>(parts.services - 1),
                                static_cast<std::int16_t>(parts.diagnoses - 1)};
    if (!m.scopes.push(temporary)) return step::damaged;
    int first = -1, second = -1;
    if (!seek(field::service_day, parts.services, 0, temporary.last, first)) return step::damaged;
    if (first >= 0 && !seek(field::service_day, first + 1, 0, temporary.last, second)) return step::damaged;
    if (first < 0 || (later && second < 0)) {
        m.scopes.depth--;
        return jump(in.o2) ? step::jumped : step::damaged;
    }
    scope_range& s = *m.scopes.top();
    if (later) {
        m.next_range = {static_cast<std::int16_t>(second), static_cast<std::int16_t>(parts.diagnoses - 1)};
        s = {static_cast<std::int16_t>(second - 1), static_cast<std::int16_t>(parts.diagnoses - 1)};
    } else {
        const int end = second >= 0 ? second : parts.diagnoses;
        m.next_range = {static_cast<std::int16_t>(first + 1), static_cast<std::int16_t>(end - 1)};
        s = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(end - 1)};
    }
    return m.counts.push(0) && m.pcs.push(in.o2) ? step::next : step::damaged;
}

step run::number_compare(op code_seen) {
    std::int32_t right = 0, left = 0;
    if (!m.numbers.pop(right) || !m.numbers.pop(left)) return step::damaged;
    bool v = false;
    switch (code_seen) {
        case op::num_eq:
            v = left == right;
            break;
        case op::num_lt:
            v = left < right;
            break;
        case op::num_gt:
            v = left > right;
            break;
        case op::num_le:
            v = left <= right;
            break;
        case op::num_ge:
            v = left >= right;
            break;
        default:
            v = left != right;
            break;
    }
    return push_truth(v) ? step::next : step::damaged;
}

step run::number_arithmetic(op code_seen) {
    std::int32_t right = 0;
    if (!m.numbers.pop(right)) return step::damaged;
    std::int32_t* left = m.numbers.top();
    if (!left) return step::damaged;
    switch (code_seen) {
        case op::num_add:
            *left = wrap(std::int64_t{*left} + right);
            break;
        case op::num_sub:
            *left = wrap(std::int64_t{*left} - right);
            break;
        case op::num_mul:
            *left = wrap(std::int64_t{*left} * right);
            break;
        default:
            if (right == 0) return step::divided_by_0;
            *left = wrap(std::int64_t{*left} / right);  // the one overflow, min / -1, wraps to min
            break;
    }
    return step::next;
}

inline step run::execute(const insn& in) {
    std::int16_t v = 0;
    switch (static_cast<op>(in.code)) {
        case op::test_count: {
            if (in.o1 < 1 || in.o1 > 6) return step::next;
            const std::int16_t* cnt = m.counts.top();
            if (!cnt) return step::damaged;
            const std::int32_t c = *cnt, imm = in.imm();
            // Relations 4 and 5 only ever raise the top, and touch it only when they do.
            int value = -1;
            switch (in.o1) {
                case 1:
                    value = c < imm;
                    break;
                case 2:
                    value = c == imm;
                    break;
                case 3:
                case 6:
                    value = c > imm;
                    break;
                case 4:
                    if (c < imm) value = 1;
                    break;
                default:
                    if (c == imm) value = 1;
                    break;
            }
            if (value < 0) return step::next;
            std::int16_t* top = m.bools.top();
            if (!top) return step::damaged;
            *top = static_cast<std::int16_t>(value);
            return step::next;
        }
        case op::drop:
            return m.bools.pop(v) ? step::next : step::damaged;
        case op::halt:
            return step::halt;
        case op::end_item: {
            // A false item leaves the counter alone, so it needs none.
            if (!m.bools.pop(v)) return step::damaged;
            if (!v) return step::next;
            std::int16_t* cnt = m.counts.top();
            if (!cnt) return step::damaged;
            *cnt = static_cast<std::int16_t>(*cnt + 1);
            return step::next;
        }
        case op::open_scope: {
            scope_range s{};
            if (m.scopes.depth == 0) {
                const part_bounds& p = ctx.view.parts;
                if (in.o1 == -1)
                    s = {static_cast<std::int16_t>(p.header - 1), p.count};
                else if (in.o1 < field::service_day)
                    s = {static_cast<std::int16_t>(p.header - 1), static_cast<std::int16_t>(p.services - 1)};
                else if (in.o1 < field::diagnosis)
                    s = {static_cast<std::int16_t>(p.services - 1),
                         static_cast<std::int16_t>(p.diagnoses - 1)};
                else
                    s = {static_cast<std::int16_t>(p.diagnoses - 1), p.count};
            } else {
                s = {static_cast<std::int16_t>(m.next_range.current - 1), m.next_range.last};
            }
            return m.scopes.push(s) && m.bools.push(0) && m.counts.push(0) && m.pcs.push(in.o2)
                       ? step::next
                       : step::damaged;
        }
        case op::mode_eq:
            m.compare_mode = 1;
            return step::next;
        case op::mode_ge:
            m.compare_mode = 2;
            return step::next;
        case op::mode_gt:
            m.compare_mode = 3;
            return step::next;
        case op::mode_le:
            m.compare_mode = 4;
            return step::next;
        case op::mode_lt:
            m.compare_mode = 5;
            return step::next;
        case op::count: {
            std::int16_t* cnt = m.counts.top();
            if (!cnt) return step::damaged;
            *cnt = static_cast<std::int16_t>(*cnt + 1);
            return step::next;
        }
        case op::sub_range: {
            const scope_range* s = m.scopes.top();
            if (!s) return step::damaged;
            if (s->current >= s->last) {
                std::int16_t target = 0;
                if (!m.pcs.pop(target)) return step::damaged;
                return jump(target) ? step::jumped : step::damaged;
            }
            int k = -1;
            if (!seek(in.o1, s->current + 1, field::service_day, s->last, k)) return step::damaged;
            if (k < 0) k = s->last + 1;
            m.next_range = {static_cast<std::int16_t>(s->current + 1), static_cast<std::int16_t>(k - 1)};
            return step::next;
        }
        case op::jump_true:
        case op::jump_false: {
            const std::int16_t* top = m.bools.top();
            if (!top) return step::damaged;
            if ((*top != 0) != (static_cast<op>(in.code) == op::jump_true)) return step::next;
            return jump(in.o1) ? step::jumped : step::damaged;
        }
        case op::op_not: {
            std::int16_t* top = m.bools.top();
            if (!top) return step::damaged;
            *top = *top == 0;
            return step::next;
        }
        case op::exit_false:
        case op::exit_true: {
            if (!m.bools.pop(v)) return step::damaged;
            if ((v != 0) != (static_cast<op>(in.code) == op::exit_true)) return step::next;
            std::int16_t target = 0;
            if (!m.pcs.pop(target)) return step::damaged;
            return jump(target) ? step::jumped : step::damaged;
        }
        case op::op_return:
        case op::close_scope: {
            std::int16_t target = 0;
            if (static_cast<op>(in.code) == op::close_scope) {
                scope_range s{};
                if (!m.scopes.pop(s) || !m.counts.pop(v)) return step::damaged;
            }
            if (!m.pcs.pop(target)) return step::damaged;
            return jump(target) ? step::jumped : step::damaged;
        }
        case op::test_class: {
            const int c = ctx.view.case_class;
            return push_truth(in.o1 <= c && c <= in.imm()) ? step::next : step::damaged;
        }
        case op::find_field: {
            m.value_loaded = 0;
            scope_range* s = m.scopes.top();
            if (!s) return step::damaged;
            s->current = static_cast<std::int16_t>(s->current + 1);
            int k = -1;
            if (!seek(in.o1, s->current, 0, s->last, k)) return step::damaged;
            if (k >= 0) {
                if (!m.pcs.push(static_cast<std::int16_t>(index_of(in)))) return step::damaged;
                s->current = static_cast<std::int16_t>(k);
                m.value_loaded = static_cast<std::int16_t>(-k);
                return step::next;
            }
            scope_range gone{};
            std::int16_t target = 0;
            if (!m.scopes.pop(gone) || !m.counts.pop(v) || !m.pcs.pop(target)) return step::damaged;
            return jump(target) ? step::jumped : step::damaged;
        }
        case op::compare: {
            const step s = compare(in);
            m.compare_mode = 1;
            return s;
        }
        case op::open_first_day:
            return open_day_scope(in, false);
        case op::open_later_days:
            return open_day_scope(in, true);
        case op::load_value: {
            if (m.value_loaded >= 0) return step::next;
            const int i = -m.value_loaded;
            if (i >= field_table_entries) return step::damaged;
            m.loaded_value = field_text(ctx.rec, ctx.view, i);
            m.value_loaded = static_cast<std::int16_t>(i);
            return step::next;
        }
        case op::num_eq:
        case op::num_lt:
        case op::num_gt:
        case op::num_le:
        case op::num_ge:
        case op::num_ne:
            return number_compare(static_cast<op>(in.code));
        case op::num_add:
        case op::num_sub:
        case op::num_div:
        case op::num_mul:
            return number_arithmetic(static_cast<op>(in.code));
        case op::num_push:
            return m.numbers.push(in.imm()) ? step::next : step::damaged;
        case op::add_points: {
            std::int32_t* top = m.numbers.top();
            int index = 0;
            if (!top || !current(index)) return step::damaged;
            const int row = ctx.view.gnr_of_field[static_cast<std::size_t>(index)];
            if (row >= 0 && row < ctx.gnrs.count()) {
                const gnr_slot& slot = ctx.gnrs.rows[static_cast<std::size_t>(row)];
                const int c = ctx.view.case_class;
                *top = wrap(std::int64_t{*top} + (c == 8 || c == 9 ? slot.points_8_9 : slot.points));
            }
            return step::next;
        }
        case op::push_points: {
            const int row = add_gnr(ctx.gnrs, in.imm(), nullptr, 0);
            const gnr_slot& slot = ctx.gnrs.rows[static_cast<std::size_t>(row)];
            const int c = ctx.view.case_class;
            return m.numbers.push(c == 8 || c == 9 ? slot.points_8_9 : slot.points) ? step::next
                                                                                    : step::damaged;
        }
        case op::match_pattern: {
            std::string_view pattern;
            if (!pool_text(in, pattern)) return step::damaged;
            return push_truth(match_pattern(m.loaded(), pattern) != 0) ? step::next : step::damaged;
        }
        case op::is_ttmmjj:
            return value_test(is_ttmmjj);
        case op::is_ttmmjjjj: {
            int index = 0;
            if (!current(index)) return step::damaged;
            const int f = ctx.rec.at(index).field;
            return value_test(f == field_stay_begin || f == field_stay_end ? is_ttmmjjjj_zero : is_ttmmjjjj);
        }
        case op::is_time4:
            return value_test(is_time4);
        case op::is_time6:
            return value_test(is_time6);
        case op::is_date6_range:
            return value_test(is_date6_range);
        case op::is_date8_range:
            return value_test(is_date8_range);
        case op::is_time4_range:
            return value_test(is_time4_range);
        case op::is_time6_range:
            return value_test(is_time6_range);
        case op::is_qjj:
            return value_test(is_qjj);
        case op::is_qjjjj:
            return value_test(is_qjjjj);
        case op::is_mmjj:
            return value_test(is_mmjj);
        case op::is_mmjjjj:
            return value_test(is_mmjjjj);
        case op::is_alpha:
            return value_test(is_all_alpha);
        case op::is_alnum:
            return value_test(is_all_alnum);
        case op::is_digits:
            return value_test(is_all_digit);
        case op::test_marker: {
            int index = 0;
            if (!current(index)) return step::damaged;
            const auto mark = static_cast<std::int16_t>(ctx.rec.at(index).marker());
            bool t = false;
            switch (in.o1) {
                case 1:
                    t = mark != 0 && mark != 32;
                    break;
                case 2:
                    t = is_marker_plus(mark);
                    break;
                case 3:
                    t = is_marker_minus(mark);
                    break;
                case 4:
                    t = is_marker_bang(mark);
                    break;
                case 5:
                    t = is_marker_amp(mark);
                    break;
                case 6:
                    t = is_marker_skip(mark);
                    break;
                default:
                    break;
            }
            return push_truth(t) ? step::next : step::damaged;
        }
        case op::test_length: {
            int index = 0;
            if (!current(index)) return step::damaged;
            const int length = ctx.rec.at(index).length(), want = in.o2;
            bool t = false;
            switch (in.o1) {
                case 9:
                    t = length == want;
                    break;
                case 10:
                    t = length < want;
                    break;
                case 11:
                    t = length > want;
                    break;
                case 12:
                    t = length <= want;
                    break;
                case 13:
                    t = length >= want;
                    break;
                case 14:
                    t = length != want;
                    break;
                default:
                    break;
            }
            return push_truth(t) ? step::next : step::damaged;
        }
        case op::end_rule: {
            if (!m.bools.pop(v)) return step::damaged;
            if (v) ++fire_count;
            return step::next;
        }
        case op::nop24:
        case op::nop25:
        case op::nop26:
        case op::nop27:
        case op::nop28:
        case op::nop30:
        case op::save_pos:
        case op::restore_pos:
        case op::nop63:
            return step::next;
    }
    return step::damaged;  // an opcode outside 1-66
}

}  // namespace

void keep_loaded_value(machine& m) {
    if (m.loaded_value.data() == m.value.data()) return;
    const std::size_t n = std::min(m.loaded_value.size(), m.value.size() - 1);
    if (n > 0) std::memcpy(m.value.data(), m.loaded_value.data(), n);
    m.value[n] = '\0';
    m.loaded_value = {m.value.data(), n};
}

void reset_value_cache(machine& m) {
    m.cache_insn = -1;
    m.cache_field = -1;
    m.cache_value = {};
    ++m.record_serial;
}

rule_program decode_program(std::span<const std::uint8_t> stored, std::vector<insn>& code) {
    rule_program program;
    if (stored.size() < program_head) {
        program.has_head = false;
        return program;
    }
    const auto code_size = static_cast<std::uint16_t>(le16(stored.data() + 2));
    const std::size_t code_end = std::min<std::size_t>(program_head + code_size, stored.size());
    if (program_head + code_size < stored.size())
        program.pool = {reinterpret_cast<const char*>(stored.data()) + program_head + code_size,
                        stored.size() - program_head - code_size};
    for (std::size_t at = program_head; at + insn_size <= code_end; at += insn_size) {
        const std::uint8_t* p = stored.data() + at;
        insn in;
        in.code = static_cast<std::int8_t>(p[0]);
        in.o1 = le16(p + 1);
        in.o2 = le16(p + 3);
        in.o3 = le16(p + 5);
        if (in.o2 >= 0 && static_cast<std::size_t>(in.o2) < program.pool.size()) {
            const std::size_t end = program.pool.find('\0', static_cast<std::size_t>(in.o2));
            if (end != std::string_view::npos) {
                in.text_length = static_cast<std::uint16_t>(end - static_cast<std::size_t>(in.o2));
                const std::string_view text =
                    program.pool.substr(static_cast<std::size_t>(in.o2), in.text_length);
                in.pool_number = value_long(text);
                in.pool_year1 = year_at(text, 1);
                in.pool_year2 = year_at(text, 2);
                in.pool_year4 = year_at(text, 4);
            }
        }
        code.push_back(in);
    }
    code.push_back(insn{});  // opcode 0: a program that runs past its code stops damaged
    return program;
}

rule_result run_rule(machine& m, const rule_program& program, rule_context& ctx) {
    m.bools.depth = m.pcs.depth = m.scopes.depth = m.counts.depth = m.numbers.depth = 0;
    if (!program.has_head) return {rule_end::damaged, 0};
    if (program.code.empty()) return {rule_end::damaged, 0};
    run r{m, ctx, program.code.data(), static_cast<int>(program.code.size()) - 1, program.pool, 0, 0};

    // The next instruction is kept as a pointer of the loop; a step that jumps names its target.
    const insn* next = r.code;
    std::uint64_t steps_left = m.step_limit;
    for (;;) {
        if (steps_left-- == 0) return {rule_end::too_long, 0};
        const step s = r.execute(*next++);
        if (s == step::next) continue;
        if (s == step::jumped) {
            next = r.code + r.jump_target;
            continue;
        }
        if (s == step::damaged) return {rule_end::damaged, 0};
        if (s == step::divided_by_0) return {rule_end::divided_by_0, 0};
        break;
    }
    std::int16_t last = 0;
    if (!m.bools.pop(last)) return {rule_end::damaged, 0};
    if (last) ++r.fire_count;
    return {rule_end::halted, r.fire_count};
}

}  // namespace zor10
