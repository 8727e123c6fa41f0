/*
 * Checks one field of the current record and ties it to what earlier fields left behind.
 * check_content tests the field's lengths, characters and form, counts it in the grammar state,
 * and then calls the entries of check_table that the field's descriptor names by number. These
 * checks share the check_context: some only store a value there, others compare the content with
 * stored sums, counts or references, so the order in which fields arrive decides what they see.
 * check_package_total and check_part_total compare what was kept once the sums are complete.
 */
#include "zor10/field_checks.h"

#include <algorithm>

#include "lib/german.h"
#include "lib/numbers.h"
#include "zor10/case_keys.h"
#include "zor10/check_context.h"
#include "zor10/field_types.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/position.h"
#include "zor10/record_reader.h"
#include "zor10/reporter.h"
#include "zor10/rule_link.h"

namespace zor10 {

namespace field {
// The practice's kind; with partners, check 2 compares the count of their lines.
inline constexpr std::int16_t practice_kind = 202;
// The case fields that lists j, k and l of the case-key block code.
inline constexpr std::int16_t case_list_j = 4107;
inline constexpr std::int16_t case_list_k = 4121;
inline constexpr std::int16_t case_list_l = 4122;
}  // namespace field

namespace {

// The practice kind whose partners are counted.
constexpr int practice_with_partners = 3;

// Record entries are addressed from 1 while current_field counts from 0, hence the + 1.
int current_field_number(const check_context& c) {
    return c.current_record.at(c.current_record.current_field + 1).field;
}

void chk_record_length(check_context& c, std::string_view content, std::string_view name) {
    std::int32_t sum = 0;
    const int n = c.current_record.count();
    for (int i = 1; i <= n; ++i) {
        // Entries with field number 0 add nothing; contents of 4 and 8 characters give 12 + 2 *
        // frame_length. The loop covers the whole record, so it must be read in full before this
        // check runs.
        if (c.current_record.at(i).field != 0)
            sum += c.current_record.at(i).length() + adt_line::frame_length;
    }
    if (sum != leading_long(content)) emit_error(c.messages, msg::record_length, {name});
    // The package sum takes the counted length, not the declared one, so a wrong declaration in
    // one record does not also upset check_package_total.
    c.data_set.package_length_sum += sum;
}

void chk_package_length(check_context& c, std::string_view content, std::string_view) {
    c.data_set.package_length_declared = leading_long(content);
}

void chk_partner_count(check_context& c, std::string_view content, std::string_view name) {
    const int kind = c.current_record.find(field::practice_kind);
    if (kind == 0 || leading_int(c.current_record.text(kind)) != practice_with_partners) return;
    // Covers the partner lines counted so far in this record. 0 means that the record type has a
    // rule for the field but none was counted; -1, for a type without such a rule, goes on to the
    // comparison with the content.
    const int count = count_occurrences(c.record_grammar, c.grammar_position, field::practice_partner);
    if (count == 0)
        emit_error(c.messages, msg::field_missing, {label_of(c.messages, field::practice_partner)});
    else if (count != leading_int(content))
        emit_error(c.messages, msg::partner_count, {name});
}

void chk_volume_counter(check_context& c, std::string_view content, std::string_view name) {
    if (leading_long(content) != volume_number(c.messages.run_state))
        emit_error(c.messages, msg::volume_counter, {name});
}

void chk_package_quarter(check_context& c, std::string_view content, std::string_view) {
    c.data_set.package_quarter = parse_quarter(content);
}

void chk_collect_ik(check_context& c, std::string_view content, std::string_view) {
    add_insurer_ik(c.insurers, leading_long(content));
}

void chk_listed_value(check_context& c, std::string_view content, std::string_view) {
    check_listed_value(c.insurers, c.data_set.collected_values, leading_int(content),
                       get_current_label(c.record_grammar, c.grammar_position));
}

void chk_insurer_value(check_context& c, std::string_view content, std::string_view) {
    check_insurer_value(c.insurers, leading_int(content),
                        get_current_label(c.record_grammar, c.grammar_position));
}

void chk_volume_number(check_context& c, std::string_view content, std::string_view name) {
    if (leading_int(content) != volume_number(c.messages.run_state))
        emit_error(c.messages, msg::volume_number, {name});
}

void chk_case_total(check_context& c, std::string_view content, std::string_view name) {
    if (leading_long(content) != c.data_set.ambulant_cases + c.data_set.stationary_cases)
        emit_error(c.messages, msg::case_total, {name});
}

void chk_physician_id(check_context& c, std::string_view content, std::string_view name) {
    const std::int32_t v = leading_long(content);
    const int f = current_field_number(c);
    if (f == field::volume_physician) {
        // Volume 1 sets the reference and later volumes are held against it, so carried has to
        // outlive a single volume.
        if (volume_number(c.messages.run_state) == 1)
            c.carried.physician_ref = v;
        else if (v != c.carried.physician_ref)
            emit_error(c.messages, msg::physician_changed, {name});
    } else if (f == field::practice_physician) {
        // Compare before overwriting: with a reference of 100, a practice number of 200 is
        // reported once and becomes the reference, so a second practice with 200 passes.
        if (v != c.carried.physician_ref) emit_error(c.messages, msg::physician_changed, {name});
        c.carried.physician_ref = v;
        if (leading_long(c.config.physician()) != v) emit_error(c.messages, msg::physician_config, {name});
    }
}

// Clears the whole array first, so a shorter name leaves no tail of the previous one. limit must
// not exceed N, and a closing zero is certain only when limit is below N.
template <std::size_t N>
void copy_name(std::array<char, N>& dest, std::string_view content, std::size_t limit) {
    dest.fill(0);
    const std::size_t n = std::min(content.size(), limit);
    std::copy_n(content.begin(), n, dest.begin());
}

void chk_capture_case(check_context& c, std::string_view content, std::string_view) {
    case_rec& k = c.data_set.current_case;
    // One check number serves all the case fields. A field that comes again overwrites its earlier
    // value, and one not listed here changes nothing.
    switch (current_field_number(c)) {
        case field::patient_name:
            copy_name(k.name, content, 20);
            break;
        case field::patient_first_name:
            copy_name(k.first_name, content, 18);
            break;
        case field::birth_date:
            k.birth_date = parse_date_long(content);
            break;
        case field::insured_status:
            k.status = leading_int(content);
            break;
        case field::case_quarter:
            k.quarter = parse_quarter(content);
            break;
        case field::case_insurer:
            k.insurer = leading_long(content);
            break;
        case field::case_subgroup:
            k.subgroup = leading_int(content);
            break;
        case field::case_list_j:
            k.case_list_j = leading_int(content);
            break;
        case field::case_list_k:
            k.case_list_k = leading_int(content);
            break;
        case field::case_list_l:
            k.case_list_l = leading_int(content);
            break;
        case field::case_kind:
            k.case_kind = leading_int(content);
            break;
        default:
            break;
    }
}

void chk_collect_value(check_context& c, std::string_view content, std::string_view) {
    const std::int16_t v = leading_int(content);
    // Slots fill from the front and -1 marks a free one. With slots 5, -1, -1, a 7 gives 5, 7, -1
    // and another 5 changes nothing. When every slot holds some other value, the new one is
    // dropped without a message.
    for (std::int16_t& slot : c.data_set.collected_values) {
        if (slot == -1 || slot == v) {
            slot = v;
            return;
        }
    }
}

void chk_pass_long(check_context& c, std::string_view content, std::string_view) {
    keep_long_value(c.carried, leading_long(content));
}

void chk_pass_field(check_context& c, std::string_view content, std::string_view) {
    keep_part_value(c.carried, current_field_number(c), leading_int(content));
}

void chk_gnr_suffix(check_context& c, std::string_view content, std::string_view) {
    char suffix = ' ';
    // A closing slash means an empty suffix. It has to be tested first: "12//" would otherwise
    // meet the next condition and yield '/' as the letter.
    if (!content.empty() && content.back() == '/')
        suffix = ' ';
    else if (content.size() >= 2 && content[content.size() - 2] == '/')
        suffix = content.back();
    // "123/A" passes on 'A', while "123" and "123/" pass on a blank, so the rule machine is told
    // of a missing suffix too.
    rules_add_suffix_letter(c.rule_machine, c.rule_reporter, suffix);
}

void chk_part_count(check_context& c, std::string_view content, std::string_view) {
    c.carried.part_count_kept = leading_long(content);
}

// The first character outside the allowed set; a content of ASCII alone, as most are, has none.
unsigned foreign_char(std::string_view content) {
    constexpr unsigned first_non_ascii = 0x80;
    const bool ascii = std::all_of(content.begin(), content.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < first_non_ascii; });
    return ascii ? 0 : find_foreign_char(content);
}

}  // namespace

// By the number that a descriptor's check list gives.
const std::array<field_check, field_check_count> check_table{
    chk_record_length,    // 0
    chk_package_length,   // 1
    chk_partner_count,    // 2
    chk_volume_counter,   // 3
    chk_package_quarter,  // 4
    chk_collect_ik,       // 5
    chk_listed_value,     // 6
    chk_insurer_value,    // 7
    chk_volume_number,    // 8
    chk_case_total,       // 9
    chk_physician_id,     // 10
    chk_capture_case,     // 11
    chk_collect_value,    // 12
    chk_pass_long,        // 13
    chk_pass_field,       // 14
    chk_gnr_suffix,       // 15
    chk_part_count,       // 16
};

// The grammar state must already stand on the rule that belongs to the current line, since the
// descriptor comes from the former and the content from the latter.
void check_content(check_context& c) {
    const field_desc& d = current_desc(c.record_grammar, c.grammar_position);
    // The field's name is looked up only for a message or a field check that takes it.
    const auto label = [&] { return label_of(c.messages, d.field); };
    const field_entry& e = c.current_record.at(c.current_record.current_field + 1);
    const std::string_view content = c.current_record.text(c.current_record.current_field + 1);
    if (e.declared != e.length() + adt_line::frame_length)
        emit_error(c.messages, msg::declared_length, {label()});
    // Leaves before count_current, so an empty partner line, for example, is missing from the
    // count that chk_partner_count reads.
    if (content.empty() || content[0] == '\0') {
        emit_error(c.messages, msg::empty_field, {label()});
        return;
    }
    // A negative limit leaves that end open. A wrong length is only reported; the field is still
    // counted and handed to its checks.
    if (d.min_len >= 0 && e.length() < d.min_len) emit_error(c.messages, msg::too_short, {label()});
    if (d.max_len >= 0 && e.length() > d.max_len) emit_error(c.messages, msg::too_long, {label()});
    const unsigned foreign = c.volume.charset_check ? foreign_char(content) : 0;
    if (foreign != 0)
        emit_error(c.messages, msg::foreign_char, {label(), static_cast<std::int16_t>(foreign)});
    else if (test_field_form(d.type, content) == -1)  // the reader ends a line at a zero byte
        emit_error(c.messages, msg::field_type, {label()});
    // Counted before the checks run, so a check that asks for occurrences sees the current field
    // included.
    count_current(c.grammar_position);
    // Check numbers lie here as raw bytes, two to a number, so fewer than 2 bytes means no checks
    // and saves the label lookup.
    if (d.checks.size() < 2) return;
    const field_label name = label();
    for (std::size_t k = 0; k + 1 < d.checks.size(); k += 2) {
        // Low byte first: the bytes 11 and 0 give 11 | 0 << 8 = 11, which calls chk_capture_case.
        const int n = static_cast<std::int16_t>(d.checks[k] | d.checks[k + 1] << 8);
        // The loader accepted only check numbers of the table.
        check_table[static_cast<std::size_t>(n)](c, content, name);
    }
}

void check_package_total(const dataset_state& ds, message_context& m) {
    // A declared length of 0 or less turns the comparison off, whatever the sum is.
    if (ds.package_length_declared > 0 && ds.package_length_declared != ds.package_length_sum)
        emit_error(m, msg::package_length, {label_of(m, field::package_length)});
}

void check_part_total(const carried_state& carried, message_context& m, std::int32_t count) {
    if (count != carried.part_count_kept)
        emit_error(m, msg::part_total, {label_of(m, field::part_total), count, carried.part_count_kept});
}

}  // namespace zor10
