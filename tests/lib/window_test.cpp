/*
 * Opens text windows on an 80 by 25 screen and checks the characters, attributes and viewport they
 * leave behind. A descriptor goes to rahmen, which draws the frame or mask and puts the window on
 * a stack; close_window restores the cells beneath and returns the descriptor with its last place.
 * Positions count from 1; descriptors name the row first, while WindowCorners run left, top,
 * right, bottom. Screen, viewport and stack are shared state, so a window left open lies under the
 * next. Later tests decode and encode run-length masks and load masks from files.
 */
#include "lib/window.h"

#include <array>
#include <string>
#include <vector>

#include "lib/cp437.h"
#include "lib/criterr.h"
#include "tests/lib/screen_fixture.h"
#include "tests/support/scratch.h"

namespace {

using namespace screen_test;
using Windows = Screen;

// Taking ints lets values above 7Fh be listed as they are, and appending char by char keeps zero
// bytes, at which a C string would end.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (const int b : list) s += static_cast<char>(b);
    return s;
}

TEST_F(Windows, PlainWindowSavesClearsAndRestoresItsCells) {
    pattern_screen();
    const auto before = snapshot();
    // Row 4, column 5, height 3, width 10: the window covers rows 4 to 6 and columns 5 to 5 + 10 -
    // 1 = 14.
    win_desc desc = frame_desc(frame_plain, 4, 5, 3, 10, 0x1F);
    ASSERT_EQ(rahmen(desc), 1);
    EXPECT_EQ(window_depth(), 1u);
    EXPECT_EQ(get_window(), (WindowCorners{5, 4, 14, 6}));
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(chars_at(r, 5, 10), std::string(10, ' '));
        EXPECT_EQ(attr_at(r, 5), 0x1F);
        EXPECT_EQ(attr_at(r, 14), 0x1F);
    }
    // Column 4 is the neighbour just left of the window. A snapshot is one flat array counted from
    // 0, so row 4, column 4 is at 3 * 80 + 3.
    EXPECT_EQ(chars_at(4, 4, 1)[0], static_cast<char>(before[3 * 80 + 3].ch));
    close_window();
    EXPECT_EQ(window_depth(), 0u);
    EXPECT_TRUE(same(snapshot(), before));
    EXPECT_EQ(get_window(), (WindowCorners{1, 1, 80, 25}));
}

TEST_F(Windows, FramesAreDrawnOnTheOutermostCells) {
    struct Case {
        char digit;
        int width, height;
        std::string_view rows;  // the window's rows, one after the other
    };
    // The _cp437 literal makes one byte of each drawn character, so offsets count cells. The last
    // two cases have no interior: at width 2 the side lines touch.
    const Case cases[] = {
        {frame_single, 5, 3, "┌───┐│   │└───┘"_cp437},
        {frame_double, 4, 3, "╔══╗║  ║╚══╝"_cp437},
        {frame_block, 3, 3, "█▀██ ██▄█"_cp437},
        {frame_half_block, 3, 3, "▄▄▄▌ ▐▀▀▀"_cp437},
        {frame_single, 2, 2, "┌┐└┘"_cp437},
        {frame_single, 2, 4, "┌┐││││└┘"_cp437},
    };
    for (const auto& c : cases) {
        fill_screen('.', 0x07);
        win_desc desc = frame_desc(c.digit, 3, 2, c.height, c.width, 0x30);
        ASSERT_EQ(rahmen(desc), 1);
        for (int r = 0; r < c.height; ++r) {
            const auto w = static_cast<std::size_t>(c.width);
            // For the 5 by 3 frame, r = 1 cuts five bytes from offset 5, the middle row.
            EXPECT_EQ(chars_at(3 + r, 2, c.width), c.rows.substr(static_cast<std::size_t>(r) * w, w))
                << c.digit << " row " << r;
            EXPECT_EQ(attr_at(3 + r, 2), 0x30);
        }
        EXPECT_EQ(chars_at(3, 2 + c.width, 1), ".");
        close_window();
    }
}

TEST_F(Windows, ShadowedWindowHasItsFrameInsideTheShadow) {
    // Background: 'x' in light gray on blue; the shadow keeps the blue and makes the foreground black.
    fill_screen('x', 0x17);
    // Height 5 and width 20 include the shadow: the frame gets columns 3 to 21 and rows 2 to 5,
    // the shadow column 22 and row 6.
    win_desc desc = frame_desc(frame_shadow_single, 2, 3, 5, 20, 0x70);
    ASSERT_EQ(rahmen(desc), 1);
    constexpr std::string_view top = "┌─────────────────┐"_cp437;
    EXPECT_EQ(chars_at(2, 3, 19), top);
    EXPECT_EQ(chars_at(5, 3, 19), "└─────────────────┘"_cp437.view());
    EXPECT_EQ(chars_at(3, 3, 19), "│                 │"_cp437.view());
    // Column 20: lower half block on top, then full blocks, all black on blue.
    EXPECT_EQ(chars_at(2, 22, 1), "▄"_cp437.view());
    EXPECT_EQ(chars_at(3, 22, 1) + chars_at(4, 22, 1) + chars_at(5, 22, 1), "███"_cp437.view());
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(attr_at(r, 22), 0x10) << r;
    // Row 5: the first cell shows what lay under it, the rest upper half blocks.
    EXPECT_EQ(chars_at(6, 3, 1), "x");
    EXPECT_EQ(attr_at(6, 3), 0x17);
    // The 19 cells run from column 4 to 22, so the corner where both strips of the shadow meet is
    // an upper half block too.
    EXPECT_EQ(chars_at(6, 4, 19), std::string(19, static_cast<char>(ch_upper_half)));
    EXPECT_EQ(attr_at(6, 10), 0x10);
    // Interior and frame in the window's attribute, which is current again.
    EXPECT_EQ(attr_at(3, 4), 0x70);
    EXPECT_EQ(get_attr(), 0x70);
    close_window();
    for (const auto& cell : host::cells()) ASSERT_EQ(cell.ch, 'x');
}

TEST_F(Windows, ShadowCellOverBlocks) {
    struct Case {
        host::Cell saved;
        std::uint8_t shadow;
        std::uint8_t expected;
    };
    // A half block is painted in the foreground, which the shadow makes black. If the saved
    // foreground is black already, its dark half stays, and upper plus lower give a full block.
    // With foreground 7 that half was not dark, so the shadow's own character replaces it, and
    // 0x37 & 0xF0 leaves 0x30.
    const Case cases[] = {
        {{ch_full_block, 0x30}, ch_upper_half, ch_full_block},  // over a full block, black on cyan
        {{ch_upper_half, 0x30}, ch_lower_half, ch_full_block},  // top-right over an upper half block
        {{ch_upper_half, 0x37}, ch_lower_half, ch_lower_half},  // the same with another foreground
        {{ch_upper_half, 0x30}, ch_upper_half, ch_upper_half},  // bottom row over an upper half
        {{'x', 0x30}, ch_lower_half, ch_lower_half},
    };
    for (const auto& c : cases) {
        // shadow_cell draws at the cursor, which therefore goes back for each case. Host cells
        // count from 0, so (1, 1) is cell (0, 0).
        goto_xy_abs(1, 1);
        shadow_cell(c.saved, c.shadow);
        EXPECT_EQ(host::cell(0, 0).ch, c.expected);
        EXPECT_EQ(host::cell(0, 0).attr, 0x30);
    }
}

TEST_F(Windows, BadFrameDigitIsFatal) {
    win_desc desc = frame_desc(frame_single, 1, 1, 3, 3, 0x07);
    desc.spec = "*x";
    // The call runs in a child process, so its exit with status 1 can be checked without ending
    // the test program.
    EXPECT_EXIT(rahmen(desc), ::testing::ExitedWithCode(1), "");
}

TEST_F(Windows, MovedWindowReopensWhereItWasLeft) {
    pattern_screen();
    const auto before = snapshot();
    win_desc desc = frame_desc(frame_shadow_double, 5, 10, 4, 8, 0x4F);
    ASSERT_EQ(rahmen(desc), 1);
    // The arguments are distances, rows first: row 5 + 2 = 7, column 10 + 3 = 13, and the far
    // corner goes from 17, 8 to 20, 10.
    EXPECT_EQ(move_window(2, 3), 1);
    EXPECT_EQ(get_window(), (WindowCorners{13, 7, 20, 10}));
    EXPECT_EQ(chars_at(7, 13, 1), "╔"_cp437.view());
    // The shadow is drawn again over the new background.
    EXPECT_EQ(attr_at(10, 13), before[9 * 80 + 12].attr);
    EXPECT_EQ(chars_at(10, 14, 1), "▀"_cp437.view());
    EXPECT_EQ(attr_at(10, 14), before[9 * 80 + 13].attr & 0xF0);
    // The old place shows what lay there.
    EXPECT_EQ(chars_at(5, 10, 1)[0], static_cast<char>(before[4 * 80 + 9].ch));
    // Refused: the bottom row would reach row 25, the left edge column 0.
    EXPECT_EQ(move_window(15, 0), 0);
    EXPECT_EQ(move_window(0, -13), 0);
    EXPECT_EQ(get_window(), (WindowCorners{13, 7, 20, 10}));
    // The returned descriptor carries the moved place, so handing it to rahmen again reopens the
    // window there.
    desc = close_window();
    EXPECT_TRUE(same(snapshot(), before));
    EXPECT_EQ(desc.row, 7);
    EXPECT_EQ(desc.col, 13);
    ASSERT_EQ(rahmen(desc), 1);
    EXPECT_EQ(get_window(), (WindowCorners{13, 7, 20, 10}));
    close_window();
}

TEST_F(Windows, AnOpenWindowKeepsItsOwnCopyOfTheDescriptor) {
    pattern_screen();
    const auto before = snapshot();
    {
        win_desc desc = frame_desc(frame_single, 5, 10, 4, 8, 0x07);
        ASSERT_EQ(rahmen(desc), 1);
        desc.row = 20;  // the caller's descriptor changes and is gone
    }
    // The move starts from row 5, not 20, and ends at 6, 11. A stack entry that pointed to the
    // caller's descriptor would read a dead object here.
    ASSERT_EQ(move_window(1, 1), 1);
    const win_desc left = close_window();
    EXPECT_EQ(left.row, 6);
    EXPECT_EQ(left.col, 11);
    EXPECT_EQ(left.height, 4);
    EXPECT_TRUE(same(snapshot(), before));
}

TEST_F(Windows, MoveTakesItsPlaceFromTheViewport) {
    // A caller that narrowed the viewport inside the window moves that rectangle: the window's
    // place becomes the moved viewport's top-left corner.
    fill_screen('.', 0x07);
    win_desc desc = frame_desc(frame_single, 5, 10, 4, 8, 0x07);
    ASSERT_EQ(rahmen(desc), 1);
    set_window(11, 6, 16, 7);
    ASSERT_EQ(move_window(1, 2), 1);
    // The viewport goes from 11, 6 to 13, 7, and the frame is drawn from that corner. Adding the
    // distance to the frame's own place would have given column 12, row 6.
    EXPECT_EQ(get_window(), (WindowCorners{13, 7, 18, 8}));
    EXPECT_EQ(top_window()->area.col, 13);
    EXPECT_EQ(top_window()->area.row, 7);
    EXPECT_EQ(chars_at(7, 13, 1), "┌"_cp437.view());
    desc = close_window();
    EXPECT_EQ(desc.col, 13);
    EXPECT_EQ(desc.row, 7);
    for (const auto& cell : host::cells()) ASSERT_EQ(cell.ch, '.');
}

TEST_F(Windows, WithoutWindowsTheStackOperationsDoNothing) {
    pattern_screen();
    const auto before = snapshot();
    pop_window();
    close_window();
    swap_window();
    EXPECT_EQ(move_window(1, 1), 0);
    EXPECT_TRUE(same(snapshot(), before));
}

TEST_F(Windows, PopLeavesThePictureSwapHidesAndShows) {
    fill_screen('.', 0x07);
    win_desc desc = frame_desc(frame_single, 2, 2, 3, 3, 0x07);
    ASSERT_EQ(rahmen(desc), 1);
    // Swapping exchanges the window's picture with the cells saved beneath it, so a second call
    // brings the frame back.
    swap_window();
    EXPECT_EQ(chars_at(2, 2, 3), "...");
    EXPECT_EQ(get_window(), (WindowCorners{1, 1, 80, 25}));
    swap_window();
    EXPECT_EQ(chars_at(2, 2, 3), "┌─┐"_cp437.view());
    // Popping drops the stack entry without restoring the saved cells, so the frame stays on the
    // screen.
    pop_window();
    EXPECT_EQ(window_depth(), 0u);
    EXPECT_EQ(chars_at(2, 2, 3), "┌─┐"_cp437.view());
}

TEST_F(Windows, RunLengthCodeExpandsIntoCharactersThenAttributes) {
    win_rec rec;
    // FFh, 2, 2 announce a mask of 4 cells. FFh 3 41h expands to AAA, 42h stands for itself, and
    // FFh 4 07h gives the four attributes.
    ASSERT_EQ(decode_mask(rec, bytes({0xFF, 2, 2, 0xFF, 3, 0x41, 0x42, 0xFF, 4, 0x07})), 1);
    ASSERT_EQ(rec.area.cells.size(), 4u);
    const std::string expected = "AAAB";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rec.area.cells[i].ch, expected[i]);
        EXPECT_EQ(rec.area.cells[i].attr, 0x07);
    }

    struct Case {
        const char* name;
        std::string stream;
        std::size_t cells;
        std::size_t filled;  // cells that get 'v'
        std::size_t next;    // stream position after
    };
    // A length byte with its top bit set takes a second byte: 81h 00h is 1 * 256 + 0. In the cut
    // case the run's three bytes are used up and 'w' stays unread at position 3. In the last case
    // the run has no value byte, so just the two plain cells are filled.
    const Case cases[] = {
        {"length bytes 81h 00h are a run of 256", bytes({0xFF, 0x81, 0x00, 'v'}), 300, 256, 4},
        {"a run of length 0 writes nothing", bytes({0xFF, 0, 'v'}), 4, 0, 3},
        {"a literal FFh is a run of 1", bytes({0xFF, 1, 0xFF}), 4, 0, 3},
        {"a run is cut at the last cell", bytes({0xFF, 9, 'v', 'w'}), 4, 4, 3},
        {"a stream that ends early leaves cells", bytes({'v', 'v', 0xFF, 5}), 4, 2, 4},
    };
    for (const auto& c : cases) {
        std::vector<host::Cell> cells(c.cells, host::Cell{'.', 0});
        const auto stream =
            std::span(reinterpret_cast<const std::uint8_t*>(c.stream.data()), c.stream.size());
        EXPECT_EQ(rle_decode(stream, cells, 0, false), c.next) << c.name;
        std::size_t filled = 0;
        for (const auto& cell : cells) filled += cell.ch == 'v';
        EXPECT_EQ(filled, c.filled) << c.name;
        EXPECT_EQ(cells[0].attr, 0) << c.name;
    }
}

TEST_F(Windows, MaskRunsNeverLeaveTheirPart) {
    // A character run of 9 for 4 cells is cut there; the attributes follow right behind its bytes.
    win_rec rec;
    // 7Fh is the longest length that fits in one byte; its 127 attributes are cut to 4 cells as
    // well.
    ASSERT_EQ(decode_mask(rec, bytes({0xFF, 2, 2, 0xFF, 9, 'c', 0xFF, 0x7F, 0x1E})), 1);
    for (const auto& cell : rec.area.cells) {
        EXPECT_EQ(cell.ch, 'c');
        EXPECT_EQ(cell.attr, 0x1E);
    }
    EXPECT_EQ(decode_mask(rec, bytes({'*', 1, 1})), 0);
}

TEST_F(Windows, EncodedPictureShowsAsDrawn) {
    constexpr auto picture =
        "╔══════╗\n"
        "║ Größe║\n"
        "╚══════╝"_cp437;
    constexpr std::string_view attributes =
        "ffffffff\n"
        "ftttttff\n"
        "ffffffff";
    // Each letter of the attribute picture is looked up here: "ftttttff" gives 1Eh to columns 31
    // to 35 and 1Fh to the others.
    const MaskAttr legend[] = {{'f', 0x1F}, {'t', 0x1E}};
    const std::string mask = encode_mask(picture, attributes, legend);
    // Width 8, height 3; the top row is ╔, a run of six ═, ╗.
    EXPECT_EQ(mask.substr(0, 8), bytes({0xFF, 8, 3, 0xC9, 0xFF, 6, 0xCD, 0xBB}));

    fill_screen('.', 0x07);
    win_desc desc = mask_desc(mask, 10, 30);
    ASSERT_EQ(rahmen(desc), 1);
    EXPECT_EQ(chars_at(10, 30, 8), "╔══════╗"_cp437.view());
    EXPECT_EQ(chars_at(11, 30, 8), "║ Größe║"_cp437.view());
    EXPECT_EQ(attr_at(11, 30), 0x1F);
    EXPECT_EQ(attr_at(11, 31), 0x1E);
    EXPECT_EQ(attr_at(11, 36), 0x1F);
    EXPECT_EQ(get_window(), (WindowCorners{30, 10, 37, 12}));
    close_window();
    EXPECT_EQ(chars_at(10, 30, 8), "........");
}

TEST_F(Windows, EncoderWritesRunsAndLiteralFF) {
    struct Case {
        std::string picture;
        int width, height;
        std::string expected;  // behind FFh, width, height
    };
    const std::string hundred(100, ' ');
    // Repeats of four or more become FFh, length, value; three or fewer stay plain, as a coded run
    // takes three bytes itself. A literal FFh must be coded even when single, or it would be read
    // as a run's start. Short rows are filled with blanks, and runs cross row ends: 300 blanks
    // have the length 81h 2Ch, 256 + 44.
    const Case cases[] = {
        {"AAAAB", 5, 1, bytes({0xFF, 4, 'A', 'B', 0xFF, 5, 0x07})},
        {"AAB", 3, 1, bytes({'A', 'A', 'B', 0x07, 0x07, 0x07})},
        {bytes({'x', 0xFF}), 2, 1, bytes({'x', 0xFF, 1, 0xFF, 0x07, 0x07})},
        {"AB\nC", 2, 2, bytes({'A', 'B', 'C', ' ', 0xFF, 4, 0x07})},
        {hundred + "\n" + hundred + "\n" + hundred, 100, 3,
         bytes({0xFF, 0x81, 0x2C, ' ', 0xFF, 0x81, 0x2C, 0x07})},
    };
    for (const auto& c : cases) {
        const std::string mask = encode_mask(c.picture, 0x07);
        EXPECT_EQ(mask.substr(0, 3), bytes({0xFF, c.width, c.height})) << c.picture;
        EXPECT_EQ(mask.substr(3), c.expected) << c.picture;
    }
}

TEST_F(Windows, MemoryMaskWithoutPositionOpensAtTheTopLeft) {
    const std::string mask = encode_mask("ab\ncd", 0x70);
    win_desc desc = mask_desc(mask, 0, 0);
    ASSERT_EQ(rahmen(desc), 1);
    EXPECT_EQ(chars_at(1, 1, 2) + chars_at(2, 1, 2), "abcd");
    close_window();
}

// The five header bytes name the column before the row; behind them each cell is a plain pair of
// character and attribute. The cell count is given apart from width and height so that a file can
// be made too short.
std::string mask_file(int col, int row, int width, int height, std::size_t cells) {
    std::string s = bytes({0, col, row, width, height});
    for (std::size_t i = 0; i < cells; ++i) s += bytes({'m', 0x2A});
    return s;
}

TEST_F(Windows, MaskFilePlacesItselfUnlessTheDescriptorDoes) {
    test_support::ScratchDir dir;
    test_support::write_file(dir / "MASK.SCR", mask_file(20, 8, 3, 2, 6));
    fill_screen('.', 0x07);
    win_desc own = mask_desc("MASK.SCR", 0, 0);
    // Row and column 0 leave the place to the file: column 20, row 8. The fourth cell read lies
    // just right of the mask.
    ASSERT_EQ(rahmen(own), 1);
    EXPECT_EQ(chars_at(8, 20, 4), "mmm.");
    EXPECT_EQ(chars_at(9, 20, 4), "mmm.");
    EXPECT_EQ(attr_at(9, 22), 0x2A);
    EXPECT_EQ(get_attr(), 0x07) << "a mask leaves the attribute";
    close_window();
    EXPECT_EQ(chars_at(8, 20, 3), "...");

    win_desc placed = mask_desc("MASK.SCR", 3, 4);
    ASSERT_EQ(rahmen(placed), 1);
    EXPECT_EQ(chars_at(3, 4, 3), "mmm");
    close_window();
}

TEST_F(Windows, UnusableMaskFileChangesNothing) {
    test_support::ScratchDir dir;
    test_support::write_file(dir / "SHORT.SCR", mask_file(1, 1, 10, 10, 99));  // one cell short
    test_support::write_file(dir / "HUGE.SCR", mask_file(1, 1, 1, 1, 1) + std::string(65500, 'x'));
    test_support::write_file(dir / "TINY.SCR", bytes({0, 1, 1}));
    fill_screen('.', 0x07);
    // A viewport smaller than the screen shows whether a failed open has reset it.
    set_window(3, 3, 10, 10);
    const auto before = snapshot();
    // HUGE.SCR has a full header and its one cell and is refused for its length; TINY.SCR ends
    // inside the header; NONE.SCR does not exist.
    for (const char* name : {"SHORT.SCR", "HUGE.SCR", "TINY.SCR", "NONE.SCR"}) {
        win_desc desc = mask_desc(name, 0, 0);
        EXPECT_EQ(rahmen(desc), 0) << name;
        EXPECT_EQ(window_depth(), 0u) << name;
        EXPECT_TRUE(same(snapshot(), before)) << name;
        EXPECT_EQ(get_window(), (WindowCorners{3, 3, 10, 10})) << name;
    }
    test_support::write_file(dir / "EXACT.SCR", mask_file(1, 1, 10, 10, 100));
    win_desc exact = mask_desc("EXACT.SCR", 0, 0);
    EXPECT_EQ(rahmen(exact), 1);
    close_window();
}

TEST_F(Windows, FieldsAreShownOnceTheWindowIsOpen) {
    fill_screen('.', 0x07);
    const mess_field fields[] = {text_field("Hallo", 2, 2, 6, 0x4E)};
    win_desc desc = frame_desc(frame_single, 5, 5, 4, 10, 0x07, fields);
    ASSERT_EQ(rahmen(desc), 1);
    // Field positions count from the window's corner: 2, 2 in a window at 5, 5 is screen row 6,
    // column 6. The ninth cell read is column 14, the frame's right side.
    EXPECT_EQ(chars_at(6, 6, 9), "Hallo   │"_cp437.view());
    EXPECT_EQ(attr_at(6, 6), 0x4E);
    close_window();
}

// What the terminal could be sent during an update: the cells at each moment the host hears of a change.
std::vector<std::vector<host::Cell>> pictures;

TEST_F(Windows, EachUpdateOfWindowsAndPromptsReachesTheTerminalAsOnePicture) {
    // Static, because the lambdas below become plain function pointers and cannot capture locals.
    static const mess_field fields[] = {text_field("Hallo", 2, 2, 6, 0x4E),
                                        text_field("Welt", 3, 2, 6, 0x4E)};
    static const std::string mask = encode_mask("+--+\n|  |\n+--+", 0x1E);
    struct Case {
        const char* update;
        void (*run)();
    };
    const Case cases[] = {
        {"a shadowed frame with its fields",
         [] { rahmen(frame_desc(frame_shadow_double, 5, 10, 6, 20, 0x4F, fields)); }},
        {"a mask with its fields",
         [] {
             rahmen(win_desc{mask, 3, 3, 0, 0, 0x1E, fields});
         }},
        {"a window moved with its shadow", [] { move_window(2, 3); }},
        {"a prompt on row 25", [] { put_text_at("abbrechen oder wiederholen (A/W)", 25, 6); }},
    };
    host::testing::watch_screen([] { pictures.push_back(snapshot()); });
    for (const Case& c : cases) {
        // This window is opened before the pictures are cleared, so that the move alone is
        // counted.
        if (std::string_view(c.update).starts_with("a window moved"))
            rahmen(frame_desc(frame_shadow_single, 5, 10, 4, 8, 0x4F));
        pictures.clear();
        c.run();
        // A second picture would mean that a half-drawn screen can be seen; none would mean that
        // the change was not passed on.
        EXPECT_EQ(pictures.size(), 1u) << c.update;
        EXPECT_TRUE(!pictures.empty() && same(pictures.back(), snapshot())) << c.update;
    }
    host::testing::watch_screen(nullptr);
}

}  // namespace
