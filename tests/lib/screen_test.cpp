/*
 * Drives the window, cursor and line functions and reads the result back from the host's cells,
 * cursor and cursor shape. The fixture resets the host and calls init_screen before each test, so
 * the tests do not build on one another. Positions given to the module count from 1, column first;
 * host::cell and host::cursor count from 0, row first.
 */
#include "lib/screen.h"

#include <array>

#include "tests/lib/screen_fixture.h"

namespace {

using namespace screen_test;
using ScreenOps = Screen;

TEST_F(ScreenOps, WindowCornersRoundTrip) {
    set_window(1, 1, 80, 25);
    EXPECT_EQ(get_window(), (WindowCorners{1, 1, 80, 25}));
    set_window(4, 15, 75, 21);
    EXPECT_EQ(get_window(), (WindowCorners{4, 15, 75, 21}));
    // Corners are inclusive: top is 15 - 1 = 14, left 4 - 1 = 3, height 21 - 15 + 1 = 7, width 75
    // - 4 + 1 = 72.
    EXPECT_EQ(viewport().top, 14);
    EXPECT_EQ(viewport().left, 3);
    EXPECT_EQ(viewport().height, 7);
    EXPECT_EQ(viewport().width, 72);
}

TEST_F(ScreenOps, CursorIsRelativeToTheViewport) {
    set_window(4, 15, 75, 21);
    goto_xy(1, 1);
    EXPECT_EQ(host::cursor().row, 14);
    EXPECT_EQ(host::cursor().col, 3);
    // Row in the high byte, column in the low one, both relative to the screen and not to the
    // viewport.
    EXPECT_EQ(get_cursor(), 14 << 8 | 3);
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 1);
    goto_xy(5, 2);
    EXPECT_EQ(where_x(), 5);
    EXPECT_EQ(where_y(), 2);
    goto_xy_abs(80, 25);
    EXPECT_EQ(get_cursor(), 24 << 8 | 79);
    // The adapter keeps row and column as bytes.
    set_window(1, 1, 80, 25);
    goto_xy_abs(257, 2);
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 2);
}

TEST_F(ScreenOps, ClearWindowBlanksExactlyTheViewport) {
    fill_screen('x', 0x07);
    set_window(3, 2, 6, 4);
    set_attr(0x1F);
    goto_xy_abs(50, 20);
    clear_window();
    for (int r = 1; r <= 5; ++r) {
        const bool inside = r >= 2 && r <= 4;
        // Columns 2 to 7 take in one column on either side of the viewport, so a blank that spills
        // over would show.
        EXPECT_EQ(chars_at(r, 2, 6), inside ? "x    x" : "xxxxxx") << r;
        EXPECT_EQ(attr_at(r, 3), inside ? 0x1F : 0x07);
        EXPECT_EQ(attr_at(r, 7), 0x07);
    }
    EXPECT_EQ(get_cursor(), 19 << 8 | 49);
}

TEST_F(ScreenOps, LinesMoveWithinTheViewport) {
    // Rows 2..5 of the screen are the viewport; every row shows its own letter.
    const auto rows = [] {
        std::string s;
        for (int r = 1; r <= 6; ++r) s += static_cast<char>(host::cell(r - 1, 0).ch);
        return s;
    };
    const auto reset = [] {
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 80; ++c) host::cell(r, c).ch = static_cast<std::uint8_t>('A' + r);
        }
    };
    set_window(1, 2, 80, 5);
    reset();
    goto_xy(1, 2);
    // The cursor is on screen row 3: C and D move down, E drops out of the viewport, and A and F
    // outside it stay.
    insert_lines(1);
    EXPECT_EQ(rows(), "AB CDF");
    reset();
    goto_xy(1, 2);
    delete_lines(1);
    EXPECT_EQ(rows(), "ABDE F");
    reset();
    goto_xy(1, 4);  // the bottom row: blanked whatever n is
    delete_lines(1);
    EXPECT_EQ(rows(), "ABCD F");
    reset();
    // The range is reversed, 4 before 3, and still just the viewport's bottom row is blanked.
    scroll_region(true, 4, 3);
    EXPECT_EQ(rows(), "ABCD F");
    reset();
    goto_xy(1, 2);
    delete_lines(257);  // the line count is a byte: one line
    EXPECT_EQ(rows(), "ABDE F");
}

TEST_F(ScreenOps, CursorShapesFollowTheAdapter) {
    struct Case {
        int mode;
        int type;
        int first;
        int last;
    };
    const Case cases[] = {
        {3, cursor_normal, 6, 7},   {3, cursor_half, 4, 7},  {3, cursor_block, 1, 7},  {3, 0, 0x30, 0},
        {7, cursor_normal, 11, 12}, {7, cursor_half, 6, 12}, {7, cursor_block, 2, 12}, {7, 9, 0x30, 0},
    };
    for (const auto& c : cases) {
        host::testing::set_video_mode(c.mode);
        init_screen();
        set_cursor_type(c.type);
        EXPECT_EQ(host::cursor_shape().first, c.first) << c.mode << " " << c.type;
        EXPECT_EQ(host::cursor_shape().last, c.last) << c.mode << " " << c.type;
    }
}

TEST_F(ScreenOps, RestoreCursorBringsBackTheShapeLastChosen) {
    set_cursor_type(cursor_normal);
    hide_cursor();
    EXPECT_EQ(host::cursor_shape().first, 0x30);
    // Hiding changes the shape but not the remembered type, which is what restore_cursor goes by.
    // With type 0 chosen, restoring therefore leaves the cursor hidden.
    EXPECT_EQ(get_cursor_type(), cursor_normal);
    restore_cursor();
    EXPECT_EQ(host::cursor_shape().first, 6);
    set_cursor_type(0);
    restore_cursor();
    EXPECT_EQ(host::cursor_shape().first, 0x30);
    EXPECT_EQ(get_cursor_type(), 0);
}

TEST_F(ScreenOps, CellAttrReadsUnderTheCursor) {
    host::cell(3, 7).attr = 0x4E;
    goto_xy_abs(8, 4);
    EXPECT_EQ(cell_attr(), 0x4E);
    goto_xy_abs(81, 4);  // off the screen
    EXPECT_EQ(cell_attr(), 0);
}

}  // namespace
