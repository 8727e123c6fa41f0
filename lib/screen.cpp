/*
 * Keeps one viewport and one remembered cursor type, and turns viewport coordinates into the
 * adapter's 0-based ones. Until init_screen has run, the video mode and the keyboard flag are
 * defaults, not the machine's. The cursor position is not stored here but read from the host each
 * time; scrolling, clearing and line moves all pass through scroll_region.
 */
#include "lib/screen.h"

#include "lib/keyboard_type.h"
#include "platform/screen.h"

namespace {

Viewport g_viewport;
int cursor_type = cursor_normal;

// Picks the shape by video mode, so g_viewport.mode must be set first. It does not remember t,
// which lets hide_cursor keep the last choice.
void apply_cursor_shape(int t) {
    const bool mono = g_viewport.mode == mode_monochrome;
    switch (t) {
        case cursor_normal:
            host::set_cursor_shape(mono ? 11 : 6, mono ? 12 : 7);
            break;
        case cursor_half:
            host::set_cursor_shape(mono ? 6 : 4, mono ? 12 : 7);
            break;
        case cursor_block:
            host::set_cursor_shape(mono ? 2 : 1, mono ? 12 : 7);
            break;
        default:
            host::set_cursor_shape(0x30, 0);
            break;
    }
}

}  // namespace

const Viewport& viewport() {
    return g_viewport;
}

void init_screen() {
    g_viewport = Viewport{};
    g_viewport.width = static_cast<std::int16_t>(host::screen_cols);
    g_viewport.page = static_cast<std::int16_t>(host::video_page());
    g_viewport.mode = static_cast<std::int16_t>(host::video_mode());
    set_enhanced_kbd(detect_keyboard() == 2);
}

int get_attr() {
    return g_viewport.attribute;
}

void set_attr(int attribute) {
    g_viewport.attribute = static_cast<std::int16_t>(attribute);
}

int cell_attr() {
    const auto pos = host::cursor();
    // goto_xy can leave the cursor at a row or column up to 255, where there is no cell to read.
    return on_screen(pos.row, pos.col) ? host::cell(pos.row, pos.col).attr : 0;
}

int get_cursor() {
    const auto pos = host::cursor();
    return (pos.row & 0xFF) << 8 | (pos.col & 0xFF);
}

int where_x() {
    return host::cursor().col + 1 - g_viewport.left;
}

int where_y() {
    return host::cursor().row + 1 - g_viewport.top;
}

void goto_xy(int x, int y) {
    // With left = 10, x = 5 gives column 14, and where_x turns that back into 5.
    host::set_cursor({(g_viewport.top + y - 1) & 0xFF, (g_viewport.left + x - 1) & 0xFF});
}

void goto_xy_abs(int x, int y) {
    host::set_cursor({(y - 1) & 0xFF, (x - 1) & 0xFF});
}

void set_window(int x1, int y1, int x2, int y2) {
    g_viewport.left = static_cast<std::int16_t>(x1 - 1);
    g_viewport.top = static_cast<std::int16_t>(y1 - 1);
    // Both ends count: x1 = 11 and x2 = 30 give left 10 and width 20, from which get_window
    // rebuilds 30.
    g_viewport.width = static_cast<std::int16_t>(x2 - x1 + 1);
    g_viewport.height = static_cast<std::int16_t>(y2 - y1 + 1);
}

WindowCorners get_window() {
    return {g_viewport.left + 1, g_viewport.top + 1, g_viewport.left + g_viewport.width,
            g_viewport.top + g_viewport.height};
}

void scroll_region(bool down, int from_row, int n) {
    const int bottom = g_viewport.top + g_viewport.height - 1;
    n &= 0xFF;  // the adapter takes the line count as a byte
    // From the bottom row the rectangle is a single row, so whatever n was, it is blanked.
    if (from_row == bottom) n = 0;
    host::scroll(down, from_row, g_viewport.left, bottom, g_viewport.left + g_viewport.width - 1, n,
                 static_cast<std::uint8_t>(g_viewport.attribute));
    host::screen_changed();
}

void clear_window() {
    scroll_region(true, g_viewport.top, 0);
}

void delete_lines(int n) {
    scroll_region(false, host::cursor().row, n);
}

void insert_lines(int n) {
    scroll_region(true, host::cursor().row, n);
}

void present_screen() {
    host::present();
}

void set_cursor_type(int t) {
    cursor_type = t;
    apply_cursor_shape(t);
}

void hide_cursor() {
    apply_cursor_shape(cursor_hidden);
}

void restore_cursor() {
    set_cursor_type(cursor_type);
}

int get_cursor_type() {
    return cursor_type;
}
