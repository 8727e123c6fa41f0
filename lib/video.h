// Text output straight into the screen cells: strings at the cursor inside the viewport with control
// characters, wrapping and scrolling, formatted output, and the saving and exchanging of screen
// rectangles that windows are made of.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "lib/format.h"
#include "platform/screen.h"

// Writes one character with the viewport's attribute at the cursor; the cursor does not move. Returns
// the character. Off the screen nothing is written.
int put_char(char c);

// Writes the text (up to its end or a zero byte) at the cursor inside the viewport: backspace moves
// left (not past the viewport's left column), CR returns to the left column, LF starts the next line,
// any other byte is written and wraps to the next line first when the column is past the right edge;
// leaving the bottom row scrolls the viewport up one line. A byte FFh keeps the cell's character, a
// viewport attribute FFh keeps the cell's attribute. The cursor stays behind the last character (on the
// right column when the text ended there). Returns the number of bytes of the text.
int put_string(std::string_view text);

// The buffer window_printf formats into: a formatted text is cut to 255 bytes.
inline constexpr std::size_t print_buffer_size = 256;

// Formats with the typed formatter and writes the result with put_string.
int window_printf(std::string_view format, std::span<const FormatArg> args);
inline int window_printf(std::string_view format, std::initializer_list<FormatArg> args = {}) {
    return window_printf(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// A screen rectangle and its cells: 1-based screen column and row of the top-left cell, size, and
// width * height cells row by row. Cells of the rectangle that lie off the 80x25 screen are neither
// read nor written.
struct ScreenArea {
    std::uint8_t col = 1;
    std::uint8_t row = 1;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::vector<host::Cell> cells;  // width * height

    // Sizes the cells for width * height.
    void resize() { cells.assign(static_cast<std::size_t>(width) * height, host::Cell{}); }
};

// Copies the screen rectangle into the area's cells.
void save_area(ScreenArea& area);
// Exchanges the area's cells with the screen rectangle: the screen shows what the area held, the area
// holds what the screen showed. Twice in a row changes nothing.
void swap_area(ScreenArea& area);

// The snow-avoidance flag of old colour adapters: kept as a setting, it has no effect on this screen.
bool cga_snow();
void set_cga_snow(bool on);
