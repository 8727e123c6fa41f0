/*
 * Writes text through the viewport and checks the characters, attributes and cursor it leaves,
 * then saves and swaps rectangles of the screen. put_string starts at the cursor and moves it,
 * wrapping and scrolling inside the viewport; put_char leaves it in place. Cells are first filled
 * with a known character, so both a missing and a stray write show up.
 */
#include "lib/video.h"

#include <string>

#include "lib/cp437.h"
#include "tests/lib/screen_fixture.h"

namespace {

using namespace screen_test;
using Video = Screen;

// The viewport of these tests: screen columns 11..15, rows 6..8 (5 wide, 3 high).
void small_viewport() {
    set_window(11, 6, 15, 8);
    set_attr(0x1E);
}

// The viewport's three rows as text, separated by '|'.
std::string viewport_rows() {
    return chars_at(6, 11, 5) + "|" + chars_at(7, 11, 5) + "|" + chars_at(8, 11, 5);
}

TEST_F(Video, PutStringWrapsScrollsAndLeavesTheCursor) {
    struct Case {
        const char* name;
        int x, y;  // start in the viewport
        std::string_view text;
        std::string rows;
        int cursor_x, cursor_y;
    };
    // Wrapping waits for the next character: after "ABCDE" on the last row the cursor stays in
    // column 5, and only the F scrolls. LF also goes back to the left column, so Q lands in column
    // 1, and the row scrolled in is blanked with spaces.
    const Case cases[] = {
        {"one longer than the width wraps", 1, 1, "ABCDEF", "ABCDE|F....|.....", 2, 2},
        {"CR returns to the left column", 1, 1, "AB\rC", "CB...|.....|.....", 2, 1},
        {"backspace stops at the left column", 1, 1, "\b\bX", "X....|.....|.....", 2, 1},
        {"backspace erases nothing", 1, 1, "AB\bC", "AC...|.....|.....", 3, 1},
        {"LF on the bottom row scrolls", 3, 3, "Z\nQ", "11111|..Z..|Q    ", 2, 3},
        {"filling the last row exactly does not scroll", 1, 3, "ABCDE", "00000|11111|ABCDE", 5, 3},
        {"the next character wraps and scrolls", 1, 3, "ABCDEF", "11111|ABCDE|F    ", 2, 3},
    };
    for (const auto& c : cases) {
        fill_screen('.', 0x07);
        for (int col = 11; col <= 15; ++col) {
            // Screen rows 6 and 7 get digits of their own, so a scroll shows which row moved
            // where.
            host::cell(5, col - 1).ch = '0';
            host::cell(6, col - 1).ch = '1';
        }
        // The case's name decides the starting screen: with "scroll" in it the digits stay,
        // otherwise they become dots again. Renaming a case can change what it expects.
        if (std::string_view(c.name).find("scroll") == std::string_view::npos) {
            for (int col = 11; col <= 15; ++col) host::cell(5, col - 1).ch = host::cell(6, col - 1).ch = '.';
        }
        small_viewport();
        goto_xy(c.x, c.y);
        // The count covers the control characters too: "AB\rC" gives 4.
        EXPECT_EQ(put_string(c.text), static_cast<int>(c.text.size())) << c.name;
        EXPECT_EQ(viewport_rows(), c.rows) << c.name;
        EXPECT_EQ(where_x(), c.cursor_x) << c.name;
        EXPECT_EQ(where_y(), c.cursor_y) << c.name;
    }
}

TEST_F(Video, WrittenCellsTakeTheViewportAttribute) {
    fill_screen('.', 0x07);
    small_viewport();
    goto_xy(1, 1);
    put_string("AB");
    EXPECT_EQ(attr_at(6, 11), 0x1E);
    EXPECT_EQ(attr_at(6, 12), 0x1E);
    EXPECT_EQ(attr_at(6, 13), 0x07);
    // Goes on in column 3, where "AB" left the cursor; only C and D are counted and written.
    EXPECT_EQ(put_string(std::string_view("CD\0EF", 5)), 2) << "a zero byte ends the text";
    EXPECT_EQ(chars_at(6, 11, 5), "ABCD.");
}

TEST_F(Video, ByteFFAndAttributeFFKeepWhatTheCellHas) {
    fill_screen('.', 0x07);
    set_window(11, 6, 15, 8);
    host::cell(5, 10) = {'x', 0x42};
    set_attr(attr::keep);
    goto_xy(1, 1);
    // Neither character nor attribute changes, but the cursor still moves on by two. With 0x70 set
    // below, the same bytes change only the attributes.
    put_string("\xFF\xFF");
    EXPECT_EQ(chars_at(6, 11, 2), "x.");
    EXPECT_EQ(attr_at(6, 11), 0x42);
    EXPECT_EQ(attr_at(6, 12), 0x07);
    EXPECT_EQ(where_x(), 3);
    set_attr(0x70);
    goto_xy(1, 1);
    put_string("\xFF\xFF");
    EXPECT_EQ(chars_at(6, 11, 2), "x.");
    EXPECT_EQ(attr_at(6, 11), 0x70);
    EXPECT_EQ(attr_at(6, 12), 0x70);
    // Within a text, too: the byte keeps its cell and the characters around it are written.
    goto_xy(1, 1);
    // Built from single characters because in a literal the B and C after \xFF would be read as
    // more hex digits.
    put_string(std::string{'A', '\xFF', 'B', 'C'});
    EXPECT_EQ(chars_at(6, 11, 4), "A.BC");
}

TEST_F(Video, PositionsOffTheScreenWriteNothing) {
    fill_screen('.', 0x07);
    // A viewport that reaches past the right edge: the cells beyond it are not the next row's.
    set_window(78, 23, 83, 24);
    // The viewport is 6 wide but only columns 78 to 80 exist. D, E and F would land at the start
    // of row 24 if the position were simply counted on through the cells.
    goto_xy(1, 1);
    put_string("ABCDEF");
    EXPECT_EQ(chars_at(23, 78, 3), "ABC");
    EXPECT_EQ(chars_at(24, 1, 3), "...");
    // A cursor beyond the right edge or the bottom.
    set_window(1, 1, 80, 25);
    // Column 81 of row 1 would count on to the first cell of row 2, and row 26 lies past the last
    // cell, so the column and the row each need a check.
    goto_xy_abs(81, 1);
    put_char('Z');
    goto_xy_abs(1, 26);
    put_char('Z');
    put_string("Z");
    // A viewport that reaches below the bottom.
    set_window(1, 24, 80, 26);
    goto_xy(1, 3);
    put_string("Z");
    for (const auto& cell : host::cells()) ASSERT_NE(cell.ch, 'Z');
}

TEST_F(Video, PutCharWritesAtTheCursorWithoutMovingIt) {
    fill_screen('.', 0x07);
    set_attr(0x5A);
    goto_xy_abs(3, 2);
    EXPECT_EQ(put_char("Ä"_cp437.view()[0]), 0x8E);  // returned as a byte, not a negative char
    EXPECT_EQ(host::cell(1, 2).ch, 0x8E);
    EXPECT_EQ(host::cell(1, 2).attr, 0x5A);
    EXPECT_EQ(where_x(), 3);
}

TEST_F(Video, WindowPrintfFormatsAndIsCutToItsBuffer) {
    fill_screen('.', 0x07);
    goto_xy(1, 1);
    // Four characters of padded text, the bar and three of padded number make 8; the ninth cell
    // keeps its dot.
    EXPECT_EQ(window_printf("%-4s|%3d", {"ab", 7}), 8);
    EXPECT_EQ(chars_at(1, 1, 9), "ab  |  7.");
    goto_xy(1, 2);
    const std::string long_text(300, 'x');
    EXPECT_EQ(window_printf("%s", {long_text}), 255);
    // 255 characters from row 2: rows 2, 3 and 4 whole, then 15 of row 5.
    EXPECT_EQ(chars_at(5, 15, 2), "x.");
}

TEST_F(Video, AreasAreSavedAndSwapped) {
    pattern_screen();
    const auto before = snapshot();
    ScreenArea area{.col = 3, .row = 2, .width = 4, .height = 2, .cells = {}};
    // Sizes the cells from width and height, 4 * 2 = 8. They are stored row by row, so index 7 is
    // the fourth cell of the second row, host::cell(2, 5).
    area.resize();
    save_area(area);
    EXPECT_EQ(area.cells[0].ch, host::cell(1, 2).ch);
    EXPECT_EQ(area.cells[7].ch, host::cell(2, 5).ch);
    EXPECT_EQ(area.cells[7].attr, 3);
    for (auto& cell : area.cells) cell = {'#', 0x70};
    swap_area(area);
    EXPECT_EQ(chars_at(2, 3, 4), "####");
    EXPECT_EQ(chars_at(3, 3, 4), "####");
    // Index 82 is 1 * 80 + 2, the area's first cell. The swap put the old screen into the area, so
    // a second swap restores the screen and returns the '#' cells.
    EXPECT_EQ(area.cells[0].ch, before[82].ch);
    swap_area(area);
    EXPECT_TRUE(same(snapshot(), before));
    EXPECT_EQ(area.cells[5].ch, '#');

    // An area that reaches past the right edge leaves the next row alone.
    ScreenArea edge{.col = 79, .row = 1, .width = 4, .height = 1, .cells = {}};
    edge.resize();
    // Columns 79 and 80 are swapped; the other two cells of the area have no place on the screen.
    swap_area(edge);
    EXPECT_EQ(host::cell(0, 78).ch, ' ');
    EXPECT_EQ(host::cell(1, 0).ch, before[80].ch);
    EXPECT_EQ(edge.cells[2].ch, ' ') << "cells off the screen keep their contents";
}

}  // namespace
