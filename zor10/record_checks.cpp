/*
 * Takes one record through its checks and keeps the state that links it to the records before it.
 * record_bookkeeping comes first: for a case it clears current_case and selects the insurer.
 * verify_record then walks the fields, runs the checks of the record type and last the rules; for
 * a case, check_case_order builds the key and the line from current_case. parts_expected and
 * parts_seen carry a multi-part case from one record to the next, and a parts_expected other than
 * 0 means that such a case is open.
 */
#include "zor10/record_checks.h"

#include "lib/german.h"
#include "lib/numbers.h"
#include "zor10/case_keys.h"
#include "zor10/case_lists.h"
#include "zor10/check_context.h"
#include "zor10/field_checks.h"
#include "zor10/grammar.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/reporter.h"
#include "zor10/rule_link.h"
#include "zor10/status_screen.h"

namespace zor10 {

namespace {

// The case counters on the screen are redrawn after each of the first cases, later only after every
// seventh, and beyond that after every 23rd (also below, where both apply).
constexpr std::int32_t every_case_shown = 40;
constexpr std::int32_t often_shown = 1000;
constexpr std::int32_t shown_every_often = 7;
constexpr std::int32_t shown_every = 23;

// The number of the first field f of the record, or -1 without it.
int number_or_absent(const record& r, int f) {
    // Entries count from 1, so an index of 0 means that the field is absent.
    const int i = r.find(f);
    return i != 0 ? leading_int(r.text(i)) : -1;
}

void check_package_head(check_context& c) {
    const int occurrences = count_occurrences(c.record_grammar, c.grammar_position, field::billing_kind);
    int v = 0;
    // The content is read when the grammar counted the field exactly once. After a repeated field
    // v stays 0 and is compared as 0; without the field there is no message here.
    if (occurrences == 1) {
        const int i = c.current_record.find(field::billing_kind);
        v = i != 0 ? leading_int(c.current_record.text(i)) : 0;
    }
    if (occurrences >= 1 && v != c.volume.billing_kind)
        emit_error(c.messages, msg::billing_kind, {label_of(c.messages, field::billing_kind)});
    // v selects the case layout, so a value outside 0 to block74_count - 1 is replaced by the
    // billing kind of the volume.
    if (v < 0 || v >= block74_count) v = c.volume.billing_kind;
    select_block74(c.case_layouts, v);
}

void check_insurer_record(check_context& c) {
    record& r = c.current_record;
    // Both fields make up the insurer key; without one of them there is nothing to look up.
    if (r.find(field::insurer_number) == 0 || r.find(field::insurer_subgroup) == 0) return;
    if (lookup_insurer(c.insurers, r, field::insurer_number, field::insurer_subgroup) < 0) {
        emit_error(c.messages, msg::insurer_unknown);
        return;
    }
    if (select_insurer(c.insurers, r, field::insurer_number, field::insurer_subgroup) != 0) {
        error_counts& counts = c.messages.counts;
        // No message is raised here: the bit makes verify_record return -1, which ends the data
        // set. The OR keeps the classes already noted.
        counts.err_classes = static_cast<std::int16_t>(counts.err_classes | aborting_class);
        return;
    }
    // The steps from here on work on the insurer that select_insurer has just made current.
    mark_insurer_seen(c.insurers.index, r);
    compare_insurer_2006(c.insurers, r);
    compare_insurer_2007(c.insurers, r);
    compare_insurer_2011(c.insurers, r);
    compare_insurer_2012(c.insurers, r);
    compare_insurer_ik(c.insurers, r);
}

// Compares a part with the first part of its case. The three tests are independent, so one part
// can raise up to three messages before -1 is returned.
int compare_case_parts(check_context& c) {
    const case_line& now = c.data_set.current_case_line;
    const case_line& first = c.data_set.first_part_line;
    bool differs = false;
    // Three parts of the line: the person before the distance; distance, status, insurer and the class's
    // first character; the class's second character, which a later part may not lower.
    if (compare_folded(now.data(), first.data(), line_at::distance) != 0) {
        emit_error(c.messages, msg::part_person);
        differs = true;
    }
    constexpr std::size_t class_second = line_at::class_chars + 1;
    if (!std::equal(now.begin() + line_at::distance, now.begin() + class_second,
                    first.begin() + line_at::distance)) {
        emit_error(c.messages, msg::part_insurer);
        differs = true;
    }
    // An equal or higher character passes: '3' after '1' is accepted, '1' after '3' is reported.
    // As signed values, bytes from 0x80 up rank below the ASCII characters.
    if (static_cast<signed char>(now[class_second]) < static_cast<signed char>(first[class_second])) {
        emit_error(c.messages, msg::part_class);
        differs = true;
    }
    return differs ? -1 : 0;
}

void check_case_order(check_context& c) {
    dataset_state& ds = c.data_set;
    build_case_key(c.case_layouts, ds.current_key, ds.current_case);
    build_case_line(c.case_layouts, ds.current_case_line, ds.current_key, ds.current_case);
    hook_case(ds.current_key, ds.current_case_line);
    // Must be read before parts_expected is set further down: the first part of a case opens it
    // there and would otherwise count as a later part.
    const bool later_part = ds.parts_expected != 0;
    if (!later_part) {
        // Counts neighbouring cases with equal keys: the keys A, A, B give 1, 2, 1.
        if (compare_case_keys(c.case_layouts, ds.prev_case_key, ds.current_key) != 0)
            c.carried.case_group_count = 1;
        else
            ++c.carried.case_group_count;
        check_part_total(c.carried, c.messages, c.carried.case_group_count);
        // Cases must not descend within the first order_compare_length bytes of the key; equal
        // keys are in order.
        if (compare_folded(reinterpret_cast<const char*>(ds.prev_case_key.data()),
                           reinterpret_cast<const char*>(ds.current_key.data()), order_compare_length) > 0)
            emit_error(c.messages, msg::case_order, {title_text(c.messages.outputs.titles, previous_title)});
        // Replaced after both comparisons, or the case would be compared with itself. Later parts
        // leave the key and the line alone, so each of them is measured against the first part.
        ds.prev_case_key = ds.current_key;
        ds.first_part_line = ds.current_case_line;
        const int parts = c.current_record.find(field::parts_count);
        if (parts == 0) return;
        const int p = leading_int(c.current_record.text(parts));
        // A count of 0 is stored as 1, because 0 would mean that no multi-part case is open.
        ds.parts_expected = static_cast<std::int16_t>(p == 0 ? 1 : p);
        ds.parts_seen = 0;
    }
    // parts_seen is the number this part should carry. With two parts expected, a third one
    // numbered 3 is one too many; numbered 5, it is a wrong number instead.
    if (const int part = c.current_record.find(field::part_number); part != 0) {
        ++ds.parts_seen;
        const int k = leading_int(c.current_record.text(part));
        if (k == ds.parts_seen && ds.parts_seen > ds.parts_expected)
            emit_error(c.messages, msg::part_too_many, {label_of(c.messages, field::part_number)});
        if (k != ds.parts_seen)
            emit_error(c.messages, msg::part_number, {label_of(c.messages, field::part_number)});
    }
    // For a first part both lines are the same, so nothing is reported. A later part that differs
    // is left out of the total check below.
    if (compare_case_parts(c) != 0) return;
    if (later_part) check_part_total(c.carried, c.messages, c.carried.case_group_count);
}

}  // namespace

void check_multipart(check_context& c) {
    dataset_state& ds = c.data_set;
    const int p = number_or_absent(c.current_record, field::parts_count);
    const int k = number_or_absent(c.current_record, field::part_number);
    // A record without a parts count, or with part number 1, begins a new case, so the open one
    // must be complete by now.
    if (p == -1 || k == 1) {
        if (ds.parts_seen != ds.parts_expected)
            emit_error(c.messages, msg::parts_incomplete, {label_of(c.messages, field::part_number)});
        // With 0 here, check_case_order treats this record as a first part and takes over its key
        // and line.
        ds.parts_expected = 0;
        ds.parts_seen = 0;
        return;
    }
    if (k == -1) emit_error(c.messages, msg::field_missing, {label_of(c.messages, field::part_number)});
    if (p != ds.parts_expected) {
        emit_error(c.messages, msg::parts_count, {label_of(c.messages, field::parts_count)});
        // The newly stated count replaces the old one if it is above 1. With 3 parts expected, a
        // part that says 4 is reported and 4 are expected from then on; one that says 1 is
        // reported and 3 remain.
        if (p > 1) ds.parts_expected = static_cast<std::int16_t>(p);
    }
}

void update_counters(dataset_state& ds, std::int32_t err_count, std::int32_t count_before) {
    // A case counts as faulty once, however many errors it raised.
    if (count_before != -1 && err_count > count_before) {
        ++ds.faulty_cases;
        show_faulty(ds.faulty_cases);
    }
    const std::int32_t n = ds.checked_cases;
    // Cases 1 to 39 all redraw, then 42 (a multiple of 7) and 46 (a multiple of 23); 1001 is a
    // multiple of 7 but past the limit, so the next is 1012, which is 44 * 23.
    if (count_before == -1 || n < every_case_shown || (n < often_shown && n % shown_every_often == 0) ||
        n % shown_every == 0) {
        show_checked(n);
        show_cases(ds.ambulant_cases + ds.stationary_cases);
        // The percentage is cut, not rounded: 2 faulty cases of 3 show 66. Without a checked case
        // there is nothing to divide by.
        if (n != 0) show_faulty_pct(ds.faulty_cases * 100 / n);
    }
    show_values();
}

int verify_record(check_context& c, int t) {
    record& r = c.current_record;
    const std::int32_t count_before = c.messages.counts.err_count;
    c.messages.counts.record_bits = 0;
    // A type that the grammar does not accept here ends the data set at once; its fields are not
    // looked at.
    if (enter_record_type(c.record_grammar, c.grammar_position, t) != 0) {
        emit_error(c.messages, msg::record_order, {static_cast<std::int16_t>(t)});
        show_errors(c.messages.counts.err_count);
        show_values();
        return -1;
    }
    const int n = r.count();
    for (int i = 0; i < n; ++i) {
        // current_field counts from 0, the entries from 1.
        r.current_field = static_cast<std::int16_t>(i);
        const int f = r.at(i + 1).field;
        // The checksum field takes no part in the order check or the content check.
        if (f == field::checksum) continue;
        if (f == 0) {
            // The line has no field number of its own, so the message names the field of the line
            // before it.
            emit_error(c.messages, msg::not_a_field_line, {label_of(c.messages, r.at(i).field)});
        } else if (advance_field(c.record_grammar, c.grammar_position, f) == 0) {
            check_content(c);
        } else if (find_field_rule(c.record_grammar, c.grammar_position, f) == 0) {
            // The field belongs to this record type but stands in the wrong place; its content is
            // still checked. Foreign and unknown fields below are reported without a content
            // check.
            emit_error(c.messages, msg::field_order,
                       {get_current_label(c.record_grammar, c.grammar_position)});
            check_content(c);
        } else if (const field_label_result l = get_field_label(c.record_grammar, f); l.found) {
            emit_error(c.messages, msg::foreign_field, {l.text});
        } else {
            emit_error(c.messages, msg::unknown_field, {static_cast<std::int16_t>(f)});
        }
    }
    r.current_field = static_cast<std::int16_t>(n - 1);
    if (may_end_record(c.record_grammar, c.grammar_position) != may_end_mark)
        emit_error(c.messages, msg::record_incomplete,
                   {get_current_label(c.record_grammar, c.grammar_position)});
    check_required(c.record_grammar, c.grammar_position,
                   [&](const required_finding& f) { emit_error(c.messages, f.message, {f.name}); });
    if (t == rectype::insurer)
        check_insurer_record(c);
    else if (t == rectype::package_header)
        check_package_head(c);
    else if (t >= rectype::case_k && t <= rectype::case_nv)
        check_case_order(c);
    // The rules run only on a record for which record_bits is still 0 after the checks above.
    if (c.messages.counts.record_bits == 0) rules_check_record(c.rule_machine, r, c.rule_reporter, t);
    if (c.messages.counts.err_count > count_before) show_errors(c.messages.counts.err_count);
    // Comes after the rules, so that errors they add to err_count also make the case faulty.
    if (rectype::is_case(t)) update_counters(c.data_set, c.messages.counts.err_count, count_before);
    show_values();
    return (c.messages.counts.err_classes & aborting_class) != 0 ? -1 : 0;
}

void record_bookkeeping(check_context& c, int t) {
    dataset_state& ds = c.data_set;
    if (rectype::is_case(t)) {
        ++ds.checked_cases;
        // Has to come before check_case_order, which relies on the open case being closed here
        // when a new one begins.
        if (ds.parts_expected != 0) check_multipart(c);
        clear_case_rec(ds.current_case);
        ds.current_case.record_type = static_cast<std::int16_t>(t);
        ds.current_case.package_quarter = ds.package_quarter;
        // The values kept from the previous case are set to 0, so that they cannot pass for values
        // of this one.
        keep_long_value(c.carried, 0);
        keep_part_value(c.carried, field::parts_count, 0);
        keep_part_value(c.carried, field::part_number, 0);
        // Selected before the count, which goes to the current insurer.
        select_insurer(c.insurers, c.current_record, field::case_insurer, field::case_subgroup);
        switch (count_insurer_case(c.insurers.index, c.current_record, t, ds.package_quarter)) {
            case case_side::ambulant:
                ++ds.ambulant_cases;
                break;
            case case_side::stationary:
                ++ds.stationary_cases;
                break;
            case case_side::none:
                break;
        }
    } else if (t == rectype::package_trailer) {
        check_unlisted_insurers(c.insurers);
    } else if (t == rectype::insurer) {
        // Only the first insurer record after a practice record writes back: the practice record
        // sets the flag, and this one clears it.
        if (c.carried.insurer_flush_pending) {
            flush_insurer(c.insurers);
            c.carried.insurer_flush_pending = false;
        }
        if (ds.parts_expected != 0 && ds.parts_seen != ds.parts_expected)
            emit_error(c.messages, msg::parts_incomplete, {label_of(c.messages, field::part_number)});
        // parts_seen may keep its old value; check_case_order sets it to 0 when the next
        // multi-part case opens.
        ds.parts_expected = 0;
    } else if (t == rectype::practice) {
        c.carried.insurer_flush_pending = true;
        rules_add_suffix_letter(c.rule_machine, c.rule_reporter, 0);
    }
}

int hook_record(std::int16_t record_type) {
    (void)record_type;
    return 0;
}

}  // namespace zor10
