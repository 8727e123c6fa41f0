/*
 * Finds the record that serves a code in a file of fixed-size records, then works on one of its
 * four definitions. load_sort_order fills only the body, so select_sort_order must follow it
 * before text, code_count or show_sort_order see the new record's data.
 */
#include "lib/sort_order.h"

#include <algorithm>

#include "lib/screen.h"
#include "lib/video.h"
#include "platform/files.h"

namespace {

constexpr std::size_t code_bytes = 16;
constexpr std::size_t name_offset = 16;
constexpr std::size_t name_max = 32;
constexpr std::size_t text_size = 60;

bool read_exactly(host::File& file, std::span<std::uint8_t> out, bool& at_end) {
    const std::size_t got = file.read(std::span<char>(reinterpret_cast<char*>(out.data()), out.size()));
    at_end = got == 0 && !file.error();
    return got == out.size();
}

}  // namespace

// Without a zero byte the text is all 60 bytes. The view points into bytes, so selecting another
// definition changes what it shows.
std::string_view sort_def::text() const {
    const auto end = std::find(bytes.begin(), bytes.begin() + text_size, 0);
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(end - bytes.begin())};
}

int sort_def::code_count() const {
    int n = 0;
    while (n < sort_code_slots - 1 && code(n).code != sort_code_end) ++n;
    return n;
}

int load_sort_order(sort_order& order, std::int16_t code, std::string_view path, std::string& name) {
    host::File sort_order_file = host::open_file(path, host::Mode::read, false);
    if (!sort_order_file) return -1;
    std::array<std::uint8_t, sort_order_header_size> header{};
    std::array<std::uint8_t, sort_order_body_size> body{};
    for (;;) {
        // Header and body are both read before the codes are tested, so a skipped record leaves
        // the file at the start of the next. order and name stay untouched until a match.
        bool at_end = false;
        // A partial record at the end of the file serves no code.
        if (!read_exactly(sort_order_file, header, at_end)) return -1;
        if (!read_exactly(sort_order_file, body, at_end)) return -1;
        const bool serves = std::any_of(header.begin(), header.begin() + code_bytes, [code](std::uint8_t b) {
            // The byte is compared as signed: 0xFF matches code -1, and a code above 127 matches
            // nothing.
            return static_cast<std::int8_t>(b) == code;
        });
        if (!serves) continue;
        const auto* first = header.data() + name_offset;
        const auto* end = std::find(first, first + name_max, 0);
        name.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(end - first));
        order.body = body;
        order.loaded = true;
        return 0;
    }
}

int select_sort_order(sort_order& order, int k) {
    if (k >= 0 && k < sort_def_count) {
        // Definition 2 starts at body offset 2 * 286 = 572.
        std::copy_n(order.body.begin() + static_cast<std::ptrdiff_t>(sort_def_size) * k, sort_def_size,
                    order.current.bytes.begin());
        order.number = k;
    }
    return order.current.compare_length();
}

void show_sort_order(const sort_order& order) {
    goto_xy(1, 1);
    set_attr(cell_attr());
    put_string(order.current.text());
}
