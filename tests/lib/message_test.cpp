/*
 * Checks message files from the raw text up to the screen. The lower tests hand a buffer to
 * mess_lookup and compare the expanded text; the upper ones load files into numbered slots with
 * lmess, show fields that hold text or refer to a message, and read the screen cells back. The
 * slots outlive a single test, so the fixture frees them after each one. A message that cannot be
 * found gives an error text in its place, while a wrong slot or number ends the program.
 */
#include "lib/message.h"

#include <array>
#include <cstdlib>
#include <string>

#include "lib/video.h"
#include "tests/lib/screen_fixture.h"
#include "tests/support/scratch.h"

namespace {

using namespace screen_test;

class Messages : public Screen {
  protected:
    // Slots are freed before the screen is taken down, so no test finds messages loaded by an
    // earlier one. Most tests load nothing, so fmess must also accept a slot that was never
    // filled.
    void TearDown() override {
        for (int slot = 0; slot < mess_slot_count; ++slot) fmess(slot);
        Screen::TearDown();
    }
};

// The text of message `number` of a buffer made of `file`.
std::string lookup(std::string_view file, int number, std::size_t out_size = 128) {
    mess_buf buf;
    buf.text.assign(file.begin(), file.end());
    buf.start = 0;
    std::vector<char> out(out_size);
    mess_lookup(0, buf, out);
    // The result is copied into a string because out ends with this function. out_size includes
    // the terminator: size 8 leaves room for seven characters.
    return std::string(mess_lookup(number, buf, out));
}

TEST_F(Messages, MacrosAreExpanded) {
    struct Case {
        const char* name;
        std::string file;
        int number;
        std::string expected;
    };
    // The first line of a file is a title. After it, a line that starts with a control byte
    // defines the macro for that byte, and a line that starts with two digits is a message. In the
    // first case byte 01h stands for Hallo, so message 05 becomes Hallo Welt.
    const Case cases[] = {
        {"a macro and a word", "Titel\r\n\x01Hallo\r\n01eins\r\n05\x01 Welt\r\n", 5, "Hallo Welt"},
        {"macros inside macros", "T\r\n\x01<\x02>\r\n\x02mitte\r\n01\x01|\x02\r\n", 1, "<mitte>|mitte"},
        {"a control byte without macro is dropped",
         "T\r\n\x01x\r\n01a\x03"
         "b\r\n",
         1, "ab"},
        {"a macro that refers to itself ends", "T\r\n\x01[\x01]\r\n01\x01\r\n", 1, "[]"},
        {"macros that refer to each other end", "T\r\n\x01x\x02\r\n\x02y\x01\r\n01\x01!\r\n", 1, "xy!"},
        {"without message 01 there are no macros",
         "T\r\n\x01mac\r\n02a\x01"
         "b\r\n",
         2, "ab"},
        {"a missing message", "T\r\n01eins\r\n", 7, "Fehler - Nr. 07"},
        {"the first line holds no message", "05erste\r\n06zweite\r\n", 5, "Fehler - Nr. 05"},
        {"the line after the first does", "Titel\r\n05zweite\r\n", 5, "zweite"},
        {"the last line may lack its CR LF", "T\r\n01a\r\n02ende", 2, "ende"},
        {"a message ends at CR", "T\r\n01a\r\nb\r\n", 1, "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup(c.file, c.number), c.expected) << c.name;
}

TEST_F(Messages, ExpandedMessageIsCutToItsBuffer) {
    // The message uses a macro of 50 letters three times, which makes 150. A buffer of 8 keeps
    // seven of them, and the error text is cut in the same way.
    const std::string file = "T\r\n\x01" + std::string(50, 'm') + "\r\n01\x01\x01\x01\r\n";
    EXPECT_EQ(lookup(file, 1, 8), "mmmmmmm");
    EXPECT_EQ(lookup(file, 1, 200), std::string(150, 'm'));
    EXPECT_EQ(lookup(file, 7, 8), "Fehler ");
}

TEST_F(Messages, MacrosThatMultiplyEachOtherEnd) {
    // Each macro holds the next one thirty times and the last is empty: the expansion must not visit
    // 30^30 bytes.
    std::string file = "T\r\n";
    for (int b = 1; b < 31; ++b)
        file += static_cast<char>(b) + std::string(30, static_cast<char>(b + 1)) + "\r\n";
    file += "\x1f\r\n01a\x01z\r\n";
    // Only the a before the macro is compared; how far the expansion gets after it is left open.
    EXPECT_EQ(lookup(file, 1).substr(0, 1), "a");
}

TEST_F(Messages, FieldInTheViewportAndOnTheAbsoluteRow) {
    fill_screen('.', 0x07);
    set_window(10, 4, 40, 12);
    set_attr(0x1F);
    set_cursor_type(cursor_block);
    goto_xy(3, 2);
    const auto cursor_before = host::cursor();
    // Row and column count from the window's corner at column 10, row 4: row 3 is screen row 4 + 3
    // - 1 = 6, and column 5 is 10 + 5 - 1 = 14. The five letters are padded to eight cells.
    pmess(text_field("Hallo", 3, 5, 8, 0x4E));
    EXPECT_EQ(chars_at(6, 14, 9), "Hallo   .");
    EXPECT_EQ(attr_at(6, 14), 0x4E);
    EXPECT_EQ(attr_at(6, 21), 0x4E);

    // The window has only nine rows, yet row 25 is reached: here row and column are those of the
    // screen. The 78 cells run from column 2 to column 79, so column 80 keeps its dot.
    pmess(text_field("Status", 25, 2, 78, 0x70));
    EXPECT_EQ(chars_at(25, 1, 8), ".Status ");
    EXPECT_EQ(chars_at(25, 79, 2), " .");
    EXPECT_EQ(attr_at(25, 79), 0x70);

    // Showing a field must leave the window, the attribute and the cursor as the caller had them,
    // though the second field was drawn outside the window.
    EXPECT_EQ(get_window(), (WindowCorners{10, 4, 40, 12}));
    EXPECT_EQ(get_attr(), 0x1F);
    EXPECT_EQ(host::cursor().row, cursor_before.row);
    EXPECT_EQ(host::cursor().col, cursor_before.col);
    EXPECT_EQ(host::cursor_shape().first, 1) << "the block cursor again";
}

TEST_F(Messages, LongerTextIsShownWhole) {
    fill_screen('.', 0x07);
    // The width pads a short text but does not cut a long one: all six letters appear in a field
    // of three.
    pmess(text_field("ABCDEF", 1, 1, 3, 0x07));
    EXPECT_EQ(chars_at(1, 1, 7), "ABCDEF.");
}

TEST_F(Messages, ReferencesShowMessagesOfTheirSlot) {
    fill_screen('.', 0x07);
    // Number 0 shows an empty field, not the error text, even though slot 0 holds no file.
    pmess(ref_field(0, 0, 1, 1, 6, 0x30));
    EXPECT_EQ(chars_at(1, 1, 7), "      .");
    EXPECT_EQ(attr_at(1, 6), 0x30);
    pmess(ref_field(7, 0, 2, 1, 18, 0x07));
    EXPECT_EQ(chars_at(2, 1, 19), "Fehler - Nr. 07   .");

    test_support::ScratchDir dir;
    test_support::write_file(dir / "TEXTE.MSG",
                             "Texte\r\n\x01"
                             "Diskette\r\n01\x01 einlegen\r\n02Fertig\r\n");
    ASSERT_EQ(lmess(3, "TEXTE.MSG"), 1);
    pmess(ref_field(1, 3, 3, 1, 20, 0x07));
    EXPECT_EQ(chars_at(3, 1, 21), "Diskette einlegen   .");
    // The number passed to pnmess replaces the field's own: message 2 of slot 3 is shown, not
    // message 1.
    pnmess(2, ref_field(1, 3, 4, 1, 8, 0x07));
    EXPECT_EQ(chars_at(4, 1, 9), "Fertig  .");
    // The same reference written as the three bytes FFh, number, slot.
    const std::string bytes = "\xFF\x02\x03";
    pmess(text_field(bytes, 5, 1, 6, 0x07));
    EXPECT_EQ(chars_at(5, 1, 6), "Fertig");
    fmess(3);
    pmess(ref_field(2, 3, 6, 1, 15, 0x07));
    EXPECT_EQ(chars_at(6, 1, 15), "Fehler - Nr. 02");
}

TEST_F(Messages, FieldShowsAtMost81Characters) {
    test_support::ScratchDir dir;
    test_support::write_file(dir / "LANG.MSG", "T\r\n01" + std::string(100, 'l') + "\r\n");
    ASSERT_EQ(lmess(0, "LANG.MSG"), 1);
    fill_screen('.', 0x07);
    // Width 0 adds no padding, so the text alone decides the length. Of the 81 characters, 80 fill
    // row 1 and the last one goes on into column 1 of row 2.
    pmess(ref_field(1, 0, 1, 1, 0, 0x07));
    EXPECT_EQ(chars_at(1, 1, 80) + chars_at(2, 1, 2), std::string(81, 'l') + ".");
}

TEST_F(Messages, BlankFieldPaintsItsArea) {
    fill_screen('.', 0x07);
    // The text is not shown: columns 3 to 22 become spaces in the given attribute 5Fh, not in the
    // field's own 07h.
    pmess_blank(text_field("Hallo", 2, 3, 20, 0x07), 0x5F);
    EXPECT_EQ(chars_at(2, 2, 22), "." + std::string(20, ' ') + ".");
    EXPECT_EQ(attr_at(2, 22), 0x5F);
}

TEST_F(Messages, FilesThatCannotBeLoaded) {
    test_support::ScratchDir dir;
    EXPECT_EQ(lmess(1, "FEHLT.MSG"), 0);
    test_support::write_file(dir / "GROSS.MSG", "T\r\n01gross\r\n" + std::string(32000, 'x'));
    // A result of 1 does not promise that messages can be found: 01 stands in this file, but the
    // lookup gives the error text.
    EXPECT_EQ(lmess(1, "GROSS.MSG"), 1) << "loaded, but not indexed";
    std::array<char, 32> out{};
    EXPECT_EQ(std::string(mess_lookup(1, mess_slot(1), out)), "Fehler - Nr. 01");
}

TEST_F(Messages, WrongSlotsAndNumbersAreFatal) {
    // EXPECT_EXIT runs each call in a child process, so the test itself goes on after the exit.
    EXPECT_EXIT(lmess(10, "X.MSG"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(fmess(10), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(pmess(ref_field(1, 10, 1, 1, 1, 0x07)), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(pnmess(100, ref_field(1, 0, 1, 1, 1, 0x07)), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(pnmess(1, text_field("x", 1, 1, 1, 0x07)), ::testing::ExitedWithCode(1), "");
}

TEST_F(Messages, FilesAreFoundOnTheVariablesPath) {
    test_support::ScratchDir dir;
    // This makes EINS exist without M.MSG, so the search has to go on to ZWEI.
    test_support::write_file(dir / "EINS" / "placeholder", "");
    test_support::write_file(dir / "ZWEI" / "M.MSG", "T\r\n01zwei\r\n");
    setenv("ZOR_TEST_MSGPATH", "EINS;ZWEI\\", 1);
    // A piece that already ends in a backslash gets no second one; EINS below gets the one it
    // lacks.
    EXPECT_EQ(find_on_env_path("M.MSG", "ZOR_TEST_MSGPATH"), "ZWEI\\M.MSG");
    test_support::write_file(dir / "EINS" / "M.MSG", "T\r\n01eins\r\n");
    EXPECT_EQ(find_on_env_path("M.MSG", "ZOR_TEST_MSGPATH"), "EINS\\M.MSG");
    EXPECT_EQ(find_on_env_path("N.MSG", "ZOR_TEST_MSGPATH"), std::nullopt);
    EXPECT_EQ(find_on_env_path("M.MSG", "ZOR_TEST_UNSET"), std::nullopt);
    // An empty piece names no directory, not the root.
    test_support::write_file(dir / "M.MSG", "T\r\n01wurzel\r\n");
    setenv("ZOR_TEST_MSGPATH", ";;ZWEI;", 1);
    EXPECT_EQ(find_on_env_path("M.MSG", "ZOR_TEST_MSGPATH"), "ZWEI\\M.MSG");
    setenv("ZOR_TEST_MSGPATH", "EINS;ZWEI\\", 1);

    // lmess looks there first; the file's own name is the fallback.
    ASSERT_EQ(lmess(2, "M.MSG", "ZOR_TEST_MSGPATH"), 1);
    std::array<char, 32> out{};
    // M.MSG also exists under its bare name with the text wurzel, so eins proves that the path was
    // searched first.
    EXPECT_EQ(std::string(mess_lookup(1, mess_slot(2), out)), "eins");
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    unsetenv("ZOR_TEST_MSGPATH");
}

}  // namespace
