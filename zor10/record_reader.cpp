#include "zor10/record_reader.h"

#include <algorithm>
#include <cstring>

#include "lib/numbers.h"
#include "zor10/checker.h"
#include "zor10/grammar.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/record_checks.h"
#include "zor10/reporter.h"
#include "zor10/rule_link.h"
#include "zor10/volumes.h"

namespace zor10 {

namespace {

constexpr std::size_t content_search_limit = 1000;

// Clears only what the last record used.
void clear_record(record& r) {
    // A record that failed while being read may have begun one entry more than it counts. Entry 0,
    // which says how much of the contents was used, is read before the table is cleared.
    const auto lines = static_cast<std::size_t>(std::clamp(r.count() + 2, 1, field_table_entries));
    const auto used = static_cast<std::size_t>(std::clamp(r.table.used() + 1, 1, content_buf_size));
    std::fill_n(r.table.entry.begin(), lines, field_entry{});
    std::fill_n(r.content.bytes.begin(), used, '\0');
}

// Fills entry i from the line with its content at offset o; false when the content does not fit.
bool store_field(record& r, int i, std::size_t o, std::string_view line, int& length) {
    field_entry& e = r.at(i);
    e.field = static_cast<std::int16_t>(get_field_code(line));
    e.offset = static_cast<std::uint16_t>(o);
    length = 0;
    if (e.field == 0) {
        e.declared = 0;
        e.set_length(0);
        return o + 1 <= static_cast<std::size_t>(content_buf_size);
    }
    e.declared = leading_int(line.substr(0, 3));
    length = get_content_len(line);
    if (o + static_cast<std::size_t>(length) + 1 > static_cast<std::size_t>(content_buf_size)) return false;
    e.set_length(length);
    std::copy_n(line.begin() + 7, length, r.content.bytes.begin() + static_cast<std::ptrdiff_t>(o));
    return true;
}

void bookkeeping(checker& c, int t) {
    dataset_state& ds = c.ds;
    if (rectype::is_case(t)) {
        ++ds.checked_cases;
        if (ds.parts_expected != 0) check_multipart(c);
        ds.current_case = case_rec{};
        ds.current_case.record_type = static_cast<std::int16_t>(t);
        ds.current_case.package_quarter = ds.package_quarter;
        c.carried.kept_long = 0;
        c.carried.kept_8110 = 0;
        c.carried.kept_8111 = 0;
        select_insurer(c, field::case_insurer, field::case_subgroup);
        count_insurer_case(c, t);
    } else if (t == rectype::package_trailer) {
        check_unlisted_insurers(c);
    } else if (t == rectype::insurer) {
        if (c.carried.insurer_flush_pending) {
            flush_insurer(c);
            c.carried.insurer_flush_pending = false;
        }
        if (ds.parts_expected != 0 && ds.parts_seen != ds.parts_expected)
            emit_error(c, msg::parts_incomplete, {label_of(c, field::part_number)});
        ds.parts_expected = 0;
    } else if (t == rectype::practice) {
        c.carried.insurer_flush_pending = true;
        rules_add_suffix_letter(c, 0);
    }
}

}  // namespace

int get_field_code(std::string_view line) {
    if (line.size() < 7 || !std::all_of(line.begin(), line.begin() + 7, is_digit)) return 0;
    return leading_int(line.substr(3, 4));
}

int get_content_len(std::string_view line) {
    const std::string_view head = line.substr(0, std::min(line.size(), content_search_limit));
    const std::size_t cr = head.find('\r');
    const std::size_t end = cr == std::string_view::npos ? line.size() : cr;
    return end > 7 ? static_cast<int>(end - 7) : 0;
}

load_result load_record(checker& c) {
    record& r = c.rec;
    clear_record(r);
    r.current_field = 1;
    std::string_view line;
    if (!read_data_line(c, line)) {
        c.vol.end_of_volume = true;
        // A read error is no end of the volume.
        if (c.vol.input.error()) return load_result::failed;
        return may_end_file(c.sf) == 0 ? load_result::volume_end : load_result::failed;
    }
    int length = 0;
    store_field(r, 1, 1, line, length);
    r.table.set_count(1);
    r.table.entry[0].offset = static_cast<std::uint16_t>(1 + length);
    if (r.at(1).field != field::record_type) return load_result::failed;
    r.start_line = c.vol.line_count;
    r.type = leading_int(r.text(1));
    int n = 1;
    std::size_t offset = 1 + static_cast<std::size_t>(length);
    while (read_data_line(c, line)) {
        if (get_field_code(line) == field::record_type) {
            push_back_line(c, line);
            break;
        }
        // A record beyond the table's capacity cannot be checked: the data set is aborted.
        if (n + 1 > max_record_lines) return load_result::failed;
        ++offset;
        if (!store_field(r, n + 1, offset, line, length)) return load_result::failed;
        ++n;
        offset += static_cast<std::size_t>(length);
        r.table.set_count(n);
        r.table.entry[0].offset = static_cast<std::uint16_t>(offset);
    }
    r.current_field = 0;
    build_title(c.out, r);
    bookkeeping(c, r.type);
    return load_result::record;
}

int process_record(checker& c) {
    switch (load_record(c)) {
        case load_result::failed:
            return -1;
        case load_result::volume_end:
            return 0;
        case load_result::record:
            break;
    }
    const int checked = verify_record(c, c.rec.type);
    hook_record(c.rec.type);
    if (checked != 0) return -1;
    return 1;
}

int check_volume(checker& c) {
    if (open_volume(c) != 0) return -1;
    c.vol.end_of_volume = false;
    int result = 0;
    while (!c.vol.end_of_volume) {
        if (process_record(c) < 0) {
            result = -1;
            break;
        }
    }
    update_counters(c, -1);
    close_volume(c);
    return result;
}

}  // namespace zor10
