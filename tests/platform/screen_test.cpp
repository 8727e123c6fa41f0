/*
 * Drives the host's screen and clock through their public calls and reads back the cell grid, the
 * cursor, captured standard error or a count of pictures shown. The hooks in host::testing set up
 * what a real machine would supply, such as the locale, the date and the free memory. That host
 * state outlives a single test, so the screen tests reset it before they start and again after
 * their last change. The clock test resets partway through and then checks what the defaults are.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "lib/cp437.h"
#include "platform/clock.h"
#include "platform/testing.h"

namespace {

// Row r as its characters.
std::string row_text(int r) {
    // Trailing blanks are dropped, so a row that was blanked compares equal to "" and a written
    // row to its bare text.
    std::string s;
    for (int c = 0; c < host::screen_cols; ++c) s += static_cast<char>(host::cell(r, c).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Gives each row its own letter, so after a scroll the letter in a cell tells which row it came
// from: row 2 holds C, row 5 holds F.
void fill_rows() {
    for (int r = 0; r < host::screen_rows; ++r) {
        for (int c = 0; c < host::screen_cols; ++c)
            host::cell(r, c) = {static_cast<std::uint8_t>('A' + r), 0x07};
    }
}

}  // namespace

TEST(Screen, ScrollMovesTheRectangleAndBlanksWhatComesFree) {
    host::testing::reset();
    fill_rows();
    host::scroll(false, 2, 0, 5, 79, 1, 0x1F);  // rows C..F up by one
    EXPECT_EQ(row_text(1)[0], 'B');
    EXPECT_EQ(row_text(2)[0], 'D');
    EXPECT_EQ(row_text(4)[0], 'F');
    EXPECT_EQ(row_text(5), "");
    // The freed row takes the attribute passed to scroll, not the 0x07 that fill_rows left there.
    EXPECT_EQ(host::cell(5, 0).attr, 0x1F);
    EXPECT_EQ(row_text(6)[0], 'G');

    fill_rows();
    host::scroll(true, 2, 10, 5, 19, 2, 0x07);  // columns 10..19 of rows C..F down by two
    EXPECT_EQ(host::cell(2, 10).ch, ' ');
    EXPECT_EQ(host::cell(3, 19).ch, ' ');
    EXPECT_EQ(host::cell(4, 10).ch, 'C');
    EXPECT_EQ(host::cell(5, 15).ch, 'D');
    // Columns 9 and 20 lie just outside the rectangle, so row 5 keeps its own F there.
    EXPECT_EQ(host::cell(5, 9).ch, 'F');
    EXPECT_EQ(host::cell(5, 20).ch, 'F');

    fill_rows();
    host::scroll(false, 20, 0, 30, 99, 0, 0x07);  // n = 0 blanks all; the part off the screen is clipped
    EXPECT_EQ(row_text(19)[0], 'T');
    EXPECT_EQ(row_text(20), "");
    EXPECT_EQ(row_text(24), "");
    host::testing::reset();
}

TEST(Screen, ConsoleWriteGoesIntoTheCellsAtTheCursorAndScrolls) {
    host::testing::reset();
    host::set_cursor({24, 78});
    testing::internal::CaptureStderr();
    // x and y fill columns 78 and 79 of the last row, z wraps and scrolls once, and the line end
    // scrolls again. So "xy" ends on row 22, "z" on row 23, and the cursor stands behind the three
    // letters on row 24.
    host::console_write("xyz\nFür"_cp437.view());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(row_text(22).substr(78), "xy");
    EXPECT_EQ(row_text(23), "z");
    EXPECT_EQ(row_text(24), "Für"_cp437.view());
    EXPECT_EQ(host::cursor().row, 24);
    EXPECT_EQ(host::cursor().col, 3);
    // No picture is shown here: the text goes to standard error at once, in the locale's encoding.
    EXPECT_TRUE(out == "xyz\nFür" || out == "xyz\nFur" || out == "xyz\nF\xFCr") << out;
    host::testing::reset();
}

TEST(Screen, ConsoleTextsAreWrittenInTheLocalesCode) {
    struct Case {
        std::string_view codeset;
        std::string expected;  // "ü½" and a line end
    };
    const Case cases[] = {
        {"UTF-8", "ü½\n"},
        {"ISO-8859-1", "\xFC\xBD\n"},
        {"ISO-8859-15", "\xFC%\n"},  // its byte BDh is another letter: the nearest ASCII instead
        {"ANSI_X3.4-1968", "u%\n"},
    };
    for (const auto& c : cases) {
        host::testing::reset();
        host::testing::set_locale_codeset(c.codeset);
        testing::internal::CaptureStderr();
        host::console_write("ü½\n"_cp437.view());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.codeset;
    }
    host::testing::reset();
}

// Stands outside the test because the watching lambda captures nothing; the test must set it to 0
// before it counts.
int pictures = 0;

TEST(Screen, AHeldPictureGoesOutOnceWhenTheLastHoldEnds) {
    host::testing::reset();
    pictures = 0;
    host::testing::watch_screen([] { ++pictures; });
    {
        host::PictureHold outer;
        {
            // The end of this inner hold shows nothing, since the outer one is still in force.
            const host::PictureHold inner;
            host::screen_changed();
            host::screen_changed();
        }
        // Moving hands the hold on: the emptied outer, destroyed after moved, must not release it
        // a second time.
        host::PictureHold moved = std::move(outer);
        host::screen_changed();
        EXPECT_EQ(pictures, 0);
        host::present();  // a wait for a key shows what there is
        EXPECT_EQ(pictures, 1);
    }
    // The picture shown by present() does not settle the held change, so the end of the hold adds
    // a second one. A hold without a change, as in the next block, adds none.
    EXPECT_EQ(pictures, 2);
    { const host::PictureHold unchanged; }
    EXPECT_EQ(pictures, 2);
    host::screen_changed();
    EXPECT_EQ(pictures, 3);
    host::testing::reset();
}

TEST(Screen, VideoModeAndCursorState) {
    host::testing::reset();
    host::testing::set_video_mode(7);
    EXPECT_EQ(host::video_mode(), 7);
    host::set_cursor_shape(0x30, 0);
    EXPECT_EQ(host::cursor_shape().first, 0x30);
    host::testing::reset();
    EXPECT_EQ(host::cursor_shape().first, 6);
    EXPECT_EQ(host::cursor_shape().last, 7);
}

TEST(Clock, TestsSetTheDateTicksAndMemory) {
    host::testing::set_now({1994, 3, 5, 1, 0, 0, 0});
    EXPECT_EQ(host::now().year, 1994);
    EXPECT_EQ(host::bios_ticks(), 65543u);  // one hour: 1,573,040 / 24, rounded down
    // Just before midnight the count must still be below that of a whole day.
    host::testing::set_now({1994, 3, 5, 23, 59, 59, 99});
    EXPECT_LT(host::bios_ticks(), 1573040u);
    EXPECT_EQ(host::largest_free_paragraphs(), 0x8A00);
    host::testing::set_free_paragraphs(0x1000);
    EXPECT_EQ(host::largest_free_paragraphs(), 0x1000);
    EXPECT_EQ(host::dos_version(), 0x0500);
    host::testing::reset();
    EXPECT_EQ(host::largest_free_paragraphs(), 0x8A00);
    EXPECT_GE(host::now().year, 2024);
}
