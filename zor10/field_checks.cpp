#include "zor10/field_checks.h"

#include <algorithm>

#include "lib/german.h"
#include "lib/numbers.h"
#include "zor10/case_keys.h"
#include "zor10/checker.h"
#include "zor10/field_types.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/reporter.h"
#include "zor10/rule_link.h"

namespace zor10 {

namespace {

int current_field_number(const checker& c) {
    return c.rec.at(c.rec.current_field + 1).field;
}

void chk_record_length(checker& c, std::string_view content, std::string_view name) {
    std::int32_t sum = 0;
    const int n = c.rec.count();
    for (int i = 1; i <= n; ++i) {
        if (c.rec.at(i).field != 0) sum += c.rec.at(i).length() + 9;
    }
    if (sum != leading_long(content)) emit_error(c, msg::record_length, {name});
    c.ds.package_length_sum += sum;
}

void chk_package_length(checker& c, std::string_view content, std::string_view) {
    c.ds.package_length_declared = leading_long(content);
}

void chk_partner_count(checker& c, std::string_view content, std::string_view name) {
    const int kind = c.rec.find(202);
    if (kind == 0 || leading_int(c.rec.text(kind)) != 3) return;
    const int count = count_occurrences(c.sf, 207);
    if (count == 0)
        emit_error(c, msg::field_missing, {label_of(c, 207)});
    else if (count != leading_int(content))
        emit_error(c, msg::partner_count, {name});
}

void chk_volume_counter(checker& c, std::string_view content, std::string_view name) {
    if (leading_long(content) != c.volume_number()) emit_error(c, msg::volume_counter, {name});
}

void chk_package_quarter(checker& c, std::string_view content, std::string_view) {
    c.ds.package_quarter = parse_quarter(content);
}

void chk_collect_ik(checker& c, std::string_view content, std::string_view) {
    add_insurer_ik(c, leading_long(content));
}

void chk_listed_value(checker& c, std::string_view content, std::string_view) {
    check_listed_value(c, leading_int(content));
}

void chk_insurer_value(checker& c, std::string_view content, std::string_view) {
    check_insurer_value(c, leading_int(content));
}

void chk_volume_number(checker& c, std::string_view content, std::string_view name) {
    if (leading_int(content) != c.volume_number()) emit_error(c, msg::volume_number, {name});
}

void chk_case_total(checker& c, std::string_view content, std::string_view name) {
    if (leading_long(content) != c.ds.ambulant_cases + c.ds.stationary_cases)
        emit_error(c, msg::case_total, {name});
}

void chk_physician_id(checker& c, std::string_view content, std::string_view name) {
    const std::int32_t v = leading_long(content);
    const int f = current_field_number(c);
    if (f == field::volume_physician) {
        if (c.volume_number() == 1)
            c.carried.physician_ref = v;
        else if (v != c.carried.physician_ref)
            emit_error(c, msg::physician_changed, {name});
    } else if (f == field::practice_physician) {
        if (v != c.carried.physician_ref) emit_error(c, msg::physician_changed, {name});
        c.carried.physician_ref = v;
        if (leading_long(c.cfg.physician()) != v) emit_error(c, msg::physician_config, {name});
    }
}

template <std::size_t N>
void copy_name(std::array<char, N>& dest, std::string_view content, std::size_t limit) {
    dest.fill(0);
    const std::size_t n = std::min(content.size(), limit);
    std::copy_n(content.begin(), n, dest.begin());
}

void chk_capture_case(checker& c, std::string_view content, std::string_view) {
    case_rec& k = c.ds.current_case;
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
        case 4107:
            k.f4107 = leading_int(content);
            break;
        case 4121:
            k.f4121 = leading_int(content);
            break;
        case 4122:
            k.f4122 = leading_int(content);
            break;
        case field::case_kind:
            k.f4239 = leading_int(content);
            break;
        default:
            break;
    }
}

void chk_collect_value(checker& c, std::string_view content, std::string_view) {
    const std::int16_t v = leading_int(content);
    for (std::int16_t& slot : c.ds.collected_values) {
        if (slot == -1 || slot == v) {
            slot = v;
            return;
        }
    }
}

void chk_pass_long(checker& c, std::string_view content, std::string_view) {
    c.carried.kept_long = leading_long(content);
}

void chk_pass_field(checker& c, std::string_view content, std::string_view) {
    const int f = current_field_number(c);
    if (f == field::parts_count) c.carried.kept_8110 = static_cast<std::uint8_t>(leading_int(content));
    if (f == field::part_number) c.carried.kept_8111 = static_cast<std::uint8_t>(leading_int(content));
}

void chk_gnr_suffix(checker& c, std::string_view content, std::string_view) {
    char suffix = ' ';
    if (!content.empty() && content.back() == '/')
        suffix = ' ';
    else if (content.size() >= 2 && content[content.size() - 2] == '/')
        suffix = content.back();
    rules_add_suffix_letter(c, suffix);
}

void chk_part_count(checker& c, std::string_view content, std::string_view) {
    c.carried.part_count_kept = leading_long(content);
}

}  // namespace

const std::array<field_check, 17> check_table{
    chk_record_length, chk_package_length, chk_partner_count, chk_volume_counter, chk_package_quarter,
    chk_collect_ik,    chk_listed_value,   chk_insurer_value, chk_volume_number,  chk_case_total,
    chk_physician_id,  chk_capture_case,   chk_collect_value, chk_pass_long,      chk_pass_field,
    chk_gnr_suffix,    chk_part_count,
};

void check_content(checker& c) {
    const field_desc d = current_desc(c.sf);
    const field_label label = label_of(c, d.field);
    const field_entry& e = c.rec.at(c.rec.current_field + 1);
    const std::string_view content = c.rec.text(c.rec.current_field + 1);
    if (e.declared != e.length() + 9) emit_error(c, msg::declared_length, {label});
    if (content.empty() || content[0] == '\0') {
        emit_error(c, msg::empty_field, {label});
        return;
    }
    if (d.min_len >= 0 && e.length() < d.min_len) emit_error(c, msg::too_short, {label});
    if (d.max_len >= 0 && e.length() > d.max_len) emit_error(c, msg::too_long, {label});
    const unsigned foreign = c.vol.charset_check ? find_foreign_char(content) : 0;
    if (foreign != 0)
        emit_error(c, msg::foreign_char, {label, static_cast<std::int16_t>(foreign)});
    else if (test_field_type(d.type, content) == -1)
        emit_error(c, msg::field_type, {label});
    count_current(c.sf);
    for (std::size_t k = 0; k + 1 < d.checks.size(); k += 2) {
        const int n = static_cast<std::int16_t>(d.checks[k] | d.checks[k + 1] << 8);
        // The loader accepted only check numbers of the table.
        check_table[static_cast<std::size_t>(n)](c, content, label);
    }
}

void check_package_total(checker& c) {
    if (c.ds.package_length_declared > 0 && c.ds.package_length_declared != c.ds.package_length_sum)
        emit_error(c, msg::package_length, {label_of(c, field::package_length)});
}

void check_part_total(checker& c, std::int32_t count) {
    if (count != c.carried.part_count_kept)
        emit_error(c, msg::part_total, {label_of(c, field::part_total), count, c.carried.part_count_kept});
}

}  // namespace zor10
