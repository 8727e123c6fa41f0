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

// Fills entry i from the line with its content at offset o; false when the content does not fit.
bool store_field(record& r, int i, std::size_t o, std::string_view line, const line_head& head) {
    field_entry& e = r.at(i);
    e.field = static_cast<std::int16_t>(head.field);
    e.offset = static_cast<std::uint16_t>(o);
    e.declared = static_cast<std::int16_t>(head.declared);
    if (o + static_cast<std::size_t>(head.length) + 1 > static_cast<std::size_t>(content_buf_size))
        return false;
    e.set_length(head.length);
    std::copy_n(line.begin() + adt_line::content_at, head.length,
                r.content.bytes.begin() + static_cast<std::ptrdiff_t>(o));
    return true;
}

}  // namespace

line_head read_line_head(std::string_view line) {
    if (line.size() < adt_line::content_at) return {};
    // The seven digits of length and field number, read in one pass.
    int number = 0;
    for (std::size_t k = 0; k < adt_line::content_at; ++k) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(line[k]) - '0');
        if (digit > 9) return {};
        number = number * 10 + static_cast<int>(digit);
    }
    constexpr int field_scale = 10000;
    line_head head;
    head.field = number % field_scale;
    if (head.field == 0) return {};
    head.declared = number / field_scale;
    // The digits hold no CR: the search starts at the content.
    const void* cr = std::memchr(line.data() + adt_line::content_at, '\r',
                                 std::min(line.size(), content_search_limit) - adt_line::content_at);
    const std::size_t end =
        cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - line.data()) : line.size();
    head.length = end > adt_line::content_at ? static_cast<int>(end - adt_line::content_at) : 0;
    return head;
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
    line_head head = read_line_head(line);
    store_field(r, 1, 1, line, head);
    r.table.set_count(1);
    r.table.set_used(1 + static_cast<std::size_t>(head.length));
    if (r.at(1).field != field::record_type) return load_result::failed;
    r.record_start_line = v.line_count;
    r.type = leading_int(r.text(1));
    int n = 1;
    std::size_t offset = 1 + static_cast<std::size_t>(head.length);
    while (read_data_line(v, line)) {
        head = read_line_head(line);
        if (head.field == field::record_type) {
            push_back_line(v);
            break;
        }
        // A record beyond the table's capacity cannot be checked: the data set is aborted.
        if (n + 1 > max_record_lines) return load_result::failed;
        ++offset;
        if (!store_field(r, n + 1, offset, line, head)) return load_result::failed;
        ++n;
        offset += static_cast<std::size_t>(head.length);
        r.table.set_count(n);
        r.table.set_used(offset);
    }
    r.current_field = 0;
    return load_result::record;
}

}  // namespace zor10
