// Text output into the screen cells, and the saving and exchanging of screen rectangles.
#include "lib/video.h"

#include <algorithm>
#include <array>
#include <span>

#include "lib/screen.h"

namespace {

bool g_cga_snow = false;

// The one body of save_area and swap_area: the area's rectangle, cell by cell, on the screen only.
void copy_area(ScreenArea& area, bool swap) {
    std::size_t i = 0;
    for (int r = 0; r < area.height; ++r) {
        for (int c = 0; c < area.width; ++c, ++i) {
            const int row = area.row - 1 + r;
            const int col = area.col - 1 + c;
            if (i >= area.cells.size() || !on_screen(row, col)) continue;
            host::Cell& screen = host::cell(row, col);
            if (swap) {
                std::swap(screen, area.cells[i]);
            } else {
                area.cells[i] = screen;
            }
        }
    }
    if (swap) host::screen_changed();
}

// The character that leaves a cell's character as it is, as attr::keep leaves its attribute.
constexpr std::uint8_t keep_character = 0xFF;

// Where a cell of the screen lies in host::cells().
std::size_t cell_index(int row, int col) {
    return static_cast<std::size_t>(row) * host::screen_cols + static_cast<std::size_t>(col);
}

// Writes one character of a text at a cell of `screen`; a cell off the screen is not written.
void put_cell(std::span<host::Cell, host::screen_cols * host::screen_rows> screen, int row, int col, char ch,
              std::uint8_t attribute) {
    if (!on_screen(row, col)) return;
    host::Cell& cell = screen[cell_index(row, col)];
    if (static_cast<std::uint8_t>(ch) != keep_character) cell.ch = static_cast<std::uint8_t>(ch);
    if (attribute != attr::keep) cell.attr = attribute;
}

// True for a character that put_string writes into its cell as it is.
bool is_plain(char ch) {
    return ch != '\0' && ch != '\b' && ch != '\r' && ch != '\n' &&
           static_cast<std::uint8_t>(ch) != keep_character;
}

}  // namespace

int put_char(char c) {
    const auto pos = host::cursor();
    if (on_screen(pos.row, pos.col)) {
        host::cell(pos.row, pos.col) = {static_cast<std::uint8_t>(c),
                                        static_cast<std::uint8_t>(viewport().attribute)};
        host::screen_changed();
    }
    return static_cast<unsigned char>(c);
}

int put_string(std::string_view text) {
    const Viewport& vp = viewport();
    const int left = vp.left;
    const int right = vp.left + vp.width - 1;
    const int top = vp.top;
    const int bottom = vp.top + vp.height - 1;
    const auto attribute = static_cast<std::uint8_t>(vp.attribute);
    const host::CursorPos start = host::cursor();
    const auto screen = host::cells();
    int row = start.row;
    int col = start.col;

    const auto line_feed = [&] {
        col = left;
        if (++row > bottom) {
            host::scroll(false, top, left, bottom, right, 1, attribute);
            row = bottom;
        }
    };

    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\0') break;
        ++count;
        switch (ch) {
            case '\b':
                if (col > left) --col;
                break;
            case '\r':
                col = left;
                break;
            case '\n':
                line_feed();
                break;
            default: {
                if (col > right) line_feed();
                if (!is_plain(ch) || attribute == attr::keep || !on_screen(row, col)) {
                    put_cell(screen, row, col, ch, attribute);
                    ++col;
                    break;
                }
                // The plain characters that follow on this row go into their cells in one pass.
                const auto room = static_cast<std::size_t>(std::min(right, host::screen_cols - 1) - col + 1);
                const std::size_t limit = std::min(room, text.size() - i);
                host::Cell* cell = &screen[cell_index(row, col)];
                std::size_t n = 0;
                do {
                    cell[n] = {static_cast<std::uint8_t>(text[i + n]), attribute};
                    ++n;
                } while (n < limit && is_plain(text[i + n]));
                count += static_cast<int>(n) - 1;
                col += static_cast<int>(n);
                i += n - 1;
                break;
            }
        }
    }
    host::set_cursor({row, col > right ? right : col});
    host::screen_changed();
    return count;
}

int window_printf(std::string_view format, std::span<const FormatArg> args) {
    std::array<char, print_buffer_size> print_buffer{};
    const std::size_t n = format_to(print_buffer, format, args);
    return put_string(std::string_view(print_buffer.data(), n));
}

void save_area(ScreenArea& area) {
    copy_area(area, false);
}

void swap_area(ScreenArea& area) {
    copy_area(area, true);
}

bool cga_snow() {
    return g_cga_snow;
}

void set_cga_snow(bool on) {
    g_cga_snow = on;
}
