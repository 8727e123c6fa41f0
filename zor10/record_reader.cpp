#include "zor10/record_reader.h"

#include <algorithm>
#include <cstring>

#include "lib/numbers.h"
#include "zor10/grammar.h"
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

// Fills entry i from the line, whose field number is `code`, with its content at offset o; false when
// the content does not fit.
bool store_field(record& r, int i, std::size_t o, std::string_view line, int code, int& length) {
    field_entry& e = r.at(i);
    e.field = static_cast<std::int16_t>(code);
    e.offset = static_cast<std::uint16_t>(o);
    length = 0;
    if (e.field == 0) {
        e.declared = 0;
        e.set_length(0);
        return o + 1 <= static_cast<std::size_t>(content_buf_size);
    }
    e.declared = static_cast<std::int16_t>(get_declared_len(line));
    length = get_content_len(line);
    if (o + static_cast<std::size_t>(length) + 1 > static_cast<std::size_t>(content_buf_size)) return false;
    e.set_length(length);
    std::copy_n(line.begin() + adt_line::content_at, length,
                r.content.bytes.begin() + static_cast<std::ptrdiff_t>(o));
    return true;
}

}  // namespace

int get_field_code(std::string_view line) {
    if (line.size() < adt_line::content_at ||
        !std::all_of(line.begin(), line.begin() + adt_line::content_at, is_digit))
        return 0;
    return leading_int(line.substr(adt_line::field_at, adt_line::field_digits));
}

int get_declared_len(std::string_view line) {
    return leading_int(line.substr(0, adt_line::length_digits));
}

int get_content_len(std::string_view line) {
    const std::string_view head = line.substr(0, std::min(line.size(), content_search_limit));
    const std::size_t cr = head.find('\r');
    const std::size_t end = cr == std::string_view::npos ? line.size() : cr;
    return end > adt_line::content_at ? static_cast<int>(end - adt_line::content_at) : 0;
}

load_result read_record(volume_state& v, record& r, const grammar& g, const grammar_state& s) {
    clear_record(r);
    r.current_field = 1;
    std::string_view line;
    if (!read_data_line(v, line)) {
        v.end_of_volume = true;
        // A read error is no end of the volume.
        if (v.input.error()) return load_result::failed;
        return may_end_file(g, s) == 0 ? load_result::volume_end : load_result::failed;
    }
    int length = 0;
    store_field(r, 1, 1, line, get_field_code(line), length);
    r.table.set_count(1);
    r.table.set_used(1 + static_cast<std::size_t>(length));
    if (r.at(1).field != field::record_type) return load_result::failed;
    r.record_start_line = v.line_count;
    r.type = leading_int(r.text(1));
    int n = 1;
    std::size_t offset = 1 + static_cast<std::size_t>(length);
    while (read_data_line(v, line)) {
        const int code = get_field_code(line);
        if (code == field::record_type) {
            push_back_line(v, line);
            break;
        }
        // A record beyond the table's capacity cannot be checked: the data set is aborted.
        if (n + 1 > max_record_lines) return load_result::failed;
        ++offset;
        if (!store_field(r, n + 1, offset, line, code, length)) return load_result::failed;
        ++n;
        offset += static_cast<std::size_t>(length);
        r.table.set_count(n);
        r.table.set_used(offset);
    }
    r.current_field = 0;
    return load_result::record;
}

}  // namespace zor10
