// The current output rectangle of the text screen (the viewport) and the small operations over it:
// attribute, cursor position and shape, scrolling and clearing. Every screen routine of the library
// writes relative to the viewport.
//
// Two coordinate systems meet here. Viewport coordinates are 1-based, column 1 being the viewport's
// left column (goto_xy, where_x, where_y). Screen coordinates are 1-based for goto_xy_abs, set_window
// and get_window (columns 1..80, rows 1..25) and 0-based for get_cursor and the row of scroll_region.
#pragma once

#include <cstdint>

#include "platform/screen.h"

// Text attributes: background in the high nibble, foreground in the low one.
namespace attr {
inline constexpr std::uint8_t black = 0x0;
inline constexpr std::uint8_t blue = 0x1;
inline constexpr std::uint8_t green = 0x2;
inline constexpr std::uint8_t cyan = 0x3;
inline constexpr std::uint8_t red = 0x4;
inline constexpr std::uint8_t magenta = 0x5;
inline constexpr std::uint8_t brown = 0x6;
inline constexpr std::uint8_t light_gray = 0x7;
inline constexpr std::uint8_t dark_gray = 0x8;
inline constexpr std::uint8_t light_blue = 0x9;
inline constexpr std::uint8_t light_green = 0xA;
inline constexpr std::uint8_t light_cyan = 0xB;
inline constexpr std::uint8_t light_red = 0xC;
inline constexpr std::uint8_t light_magenta = 0xD;
inline constexpr std::uint8_t yellow = 0xE;
inline constexpr std::uint8_t white = 0xF;

// The attribute of foreground `fg` on background `bg` (bg 0..7; 8..15 blink on a real adapter).
constexpr std::uint8_t make(std::uint8_t fg, std::uint8_t bg) {
    return static_cast<std::uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F));
}

inline constexpr std::uint8_t normal = make(light_gray, black);   // 07h
inline constexpr std::uint8_t inverse = make(black, light_gray);  // 70h
// As the viewport's attribute: output keeps the attribute each cell already has.
inline constexpr std::uint8_t keep = 0xFF;
}  // namespace attr

// The video mode of a monochrome adapter.
inline constexpr int mode_monochrome = 7;

// The viewport: 0-based screen row and column of its top-left cell, its size, the attribute of all
// output and blanking, the video page and the video mode found at init_screen. Nothing checks that it
// lies on the screen; output to cells off the screen is dropped.
struct Viewport {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t height = 25;
    std::int16_t width = 80;
    std::int16_t attribute = attr::normal;
    std::int16_t page = 0;
    std::int16_t mode = 3;
};

// The current viewport (read-only; it changes through set_window and set_attr).
const Viewport& viewport();

// True when the 0-based screen row and column name a cell of the 80x25 screen.
inline bool on_screen(int row, int col) {
    return row >= 0 && row < host::screen_rows && col >= 0 && col < host::screen_cols;
}

// Viewport corners in 1-based, inclusive screen coordinates, as set_window takes them.
struct WindowCorners {
    int x1 = 1;
    int y1 = 1;
    int x2 = 80;
    int y2 = 25;
    friend bool operator==(const WindowCorners&, const WindowCorners&) = default;
};

// Cursor shapes for set_cursor_type; any other value hides the cursor.
inline constexpr int cursor_hidden = 0;
inline constexpr int cursor_normal = 1;
inline constexpr int cursor_half = 2;
inline constexpr int cursor_block = 3;

// Sets the viewport to the whole screen with attribute 07h, takes page and mode from the adapter and
// settles whether the enhanced keyboard functions are used. Cursor and screen contents stay.
void init_screen();

// The attribute of later output.
int get_attr();
// Sets the attribute of later output; nothing is redrawn.
void set_attr(int attribute);
// The attribute of the screen cell under the cursor (0 when the cursor is off the screen).
int cell_attr();

// The cursor as the adapter keeps it: 0-based row in the high byte, 0-based column in the low byte.
int get_cursor();
// The cursor's column and row relative to the viewport, 1-based.
int where_x();
int where_y();
// Cursor to viewport column x, row y (1-based; each screen coordinate wraps as a byte, no clipping).
void goto_xy(int x, int y);
// Cursor to 1-based screen column x, row y (each wraps as a byte).
void goto_xy_abs(int x, int y);

// Viewport = screen columns x1..x2 and rows y1..y2 (1-based, inclusive); attribute, page, mode and
// cursor stay.
void set_window(int x1, int y1, int x2, int y2);
inline void set_window(const WindowCorners& c) {
    set_window(c.x1, c.y1, c.x2, c.y2);
}
// The viewport's corners, as set_window takes them.
WindowCorners get_window();

// Scrolls from 0-based screen row from_row to the viewport's bottom, over the viewport's columns, by n
// lines (down when `down`, else up), blanking in the viewport's attribute. n is taken as a byte. From
// the bottom row, or with n = 0 or at least the rectangle's height, the whole rectangle is blanked.
void scroll_region(bool down, int from_row, int n);
// Blanks the viewport in its attribute; the cursor stays.
void clear_window();
// From the cursor's row down: rows move up by n, blank rows come in at the bottom.
void delete_lines(int n);
// From the cursor's row down: rows move down by n, blank rows come in at the cursor's row.
void insert_lines(int n);

// The terminal shows a picture of the cells; present_screen() shows it at once, as every wait for a
// key does.
void present_screen();

// Remembers t and sets its shape (1 normal, 2 half, 3 block, anything else hidden).
void set_cursor_type(int t);
// Hides the cursor; the shape last chosen is kept for restore_cursor.
void hide_cursor();
// Brings back the shape last chosen with set_cursor_type.
void restore_cursor();
// The type last given to set_cursor_type.
int get_cursor_type();
