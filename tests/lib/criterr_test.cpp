/*
 * Checks the critical error prompt: its wording, the keys it accepts, and the screen state it
 * leaves behind. The handler works through global flags shared with the library, so a test sets
 * the removable flag and queues its keys before the call, then reads the other flags and the cells
 * afterwards. Direct text output at a position and the installation of the handler are tested as
 * well.
 */
#include "lib/criterr.h"

#include <string>

#include "lib/cp437.h"
#include "platform/files.h"
#include "tests/lib/screen_fixture.h"

namespace {

using namespace screen_test;

class CriticalErrors : public Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        // The flags are globals of the library and would otherwise carry over from the test
        // before.
        criterr_removable = criterr_occurred = criterr_aborted = 0;
    }
};

// With this bit set the low bits no longer choose a drive: `printer | 1` gives the same prompt as
// `printer`.
constexpr std::uint16_t printer = 0x8000;
constexpr std::string_view printer_text = "Drucker nicht bereit, abbrechen oder wiederholen (A/W)  ";

TEST_F(CriticalErrors, PromptTextsStandAtTheirColumnsWithTheDriveLetter) {
    struct Case {
        std::uint16_t device_word;
        std::uint16_t removable;
        std::string text;
        int col;
        bool abortable;
    };
    // Without the printer bit the word is the drive number, 0 for A:. Abort is offered only for
    // drives 0 and 1, and only while the removable flag is set; drives 2 and 3 get the Enter
    // prompt even with the flag at 1.
    const Case cases[] = {
        {printer, 0, std::string(printer_text), 12, true},
        {printer | 1, 1, std::string(printer_text), 12, true},
        {1, 1, "Laufwerk B: meldet einen Fehler, abbrechen oder wiederholen (A/W)  ", 6, true},
        {0, 1, "Laufwerk A: meldet einen Fehler, abbrechen oder wiederholen (A/W)  ", 6, true},
        {1, 0,
         std::string("Laufwerk B: meldet einen Fehler. Wiederholung der Operation mit <──┘"_cp437.view()), 6,
         false},
        {2, 1,
         std::string("Laufwerk C: meldet einen Fehler. Wiederholung der Operation mit <──┘"_cp437.view()), 6,
         false},
        {3, 1,
         std::string("Laufwerk D: meldet einen Fehler. Wiederholung der Operation mit <──┘"_cp437.view()), 6,
         false},
    };
    for (const auto& c : cases) {
        criterr_removable = c.removable;
        const CriticalPrompt p = critical_error_prompt(c.device_word);
        EXPECT_EQ(p.text, c.text) << c.device_word;
        EXPECT_EQ(p.col, c.col) << c.device_word;
        EXPECT_EQ(p.abortable, c.abortable) << c.device_word;
    }
}

TEST_F(CriticalErrors, AnswersAndFlags) {
    struct Case {
        const char* name;
        std::uint16_t device_word;
        std::uint16_t removable;
        std::string keys;
        int answer;
    };
    // Keys that are no answer are passed over, among them Enter at an A/W prompt and 'a' at an
    // Enter prompt. When the input ends the answer is fail, even where the prompt offers no abort,
    // so the wait cannot go on forever.
    const Case cases[] = {
        {"printer, W", printer, 1, "W", criterr_retry},
        {"printer, w after other keys", printer, 1, "x\r\x1bOPw", criterr_retry},
        {"printer, a", printer, 1, "a", criterr_fail},
        {"printer, A", printer, 1, "A", criterr_fail},
        {"diskette B:, a", 1, 1, "a", criterr_fail},
        {"diskette B: not removable, Enter", 1, 0, "a\r", criterr_retry},
        {"third drive, a is no answer", 2, 1, "aA\r", criterr_retry},
        {"printer at the end of input", printer, 1, "", criterr_fail},
        {"third drive at the end of input", 2, 1, "", criterr_fail},
    };
    for (const auto& c : cases) {
        criterr_removable = c.removable;
        criterr_aborted = 1;  // from an earlier error: forgotten at the start of the call
        criterr_occurred = 0;
        host::testing::set_keys(c.keys);
        EXPECT_EQ(critical_error_handler(c.device_word), c.answer) << c.name;
        // Set by every error, also one that was retried; the aborted flag follows the answer.
        EXPECT_EQ(criterr_occurred, 1) << c.name;
        EXPECT_EQ(criterr_aborted, c.answer == criterr_fail ? 1 : 0) << c.name;
    }
}

TEST_F(CriticalErrors, ScreenStateAfterThePrompt) {
    fill_screen('x', 0x4F);
    // The window leaves out row 25, where the prompt appears, so the handler has to write outside
    // it and still leave it as it was.
    set_window(10, 5, 30, 10);
    set_attr(0x1E);
    set_cursor_type(cursor_normal);
    goto_xy(4, 3);
    const auto pos = host::cursor();
    criterr_removable = 1;
    host::testing::set_keys("w");
    ASSERT_EQ(critical_error_handler(1), criterr_retry);
    // Row 25 holds blanks in the row's attribute where the prompt stood, 67 cells from column 6.
    EXPECT_EQ(chars_at(25, 1, 5), "xxxxx");
    EXPECT_EQ(chars_at(25, 6, 67), std::string(67, ' '));
    EXPECT_EQ(chars_at(25, 73, 8), "xxxxxxxx");
    // The row keeps its own 4Fh, not the current attribute 1Eh.
    EXPECT_EQ(attr_at(25, 6), 0x4F);
    // Cursor and attribute as before, the cursor hidden but its type remembered.
    EXPECT_EQ(host::cursor().row, pos.row);
    EXPECT_EQ(host::cursor().col, pos.col);
    EXPECT_EQ(get_attr(), 0x1E);
    // 30h contains the bit 20h that hides the cursor.
    EXPECT_EQ(host::cursor_shape().first, 0x30);
    EXPECT_EQ(get_cursor_type(), cursor_normal);
    EXPECT_EQ(get_window(), (WindowCorners{10, 5, 30, 10}));
}

TEST_F(CriticalErrors, PutTextAtUsesTheStartCellsAttribute) {
    fill_screen('.', 0x07);
    // Cells count from 0 and put_text_at from 1, so this is the cell at row 3, column 5. Its
    // attribute spreads over the whole text and stays the current one.
    host::cell(2, 4).attr = 0x2C;
    put_text_at("abc", 3, 5);
    EXPECT_EQ(chars_at(3, 4, 5), ".abc.");
    EXPECT_EQ(attr_at(3, 7), 0x2C);
    EXPECT_EQ(get_attr(), 0x2C);
    // The fourth argument replaces every character, so the text gives only the length.
    put_text_at("abc", 3, 5, '-');
    EXPECT_EQ(chars_at(3, 4, 5), ".---.");
    put_text_at("abcdef", 3, 78);  // the cells past the right edge are skipped
    EXPECT_EQ(chars_at(3, 78, 3), "abc");
    EXPECT_EQ(chars_at(4, 1, 3), "...");
}

TEST_F(CriticalErrors, InstallSetsTheRemovableFlag) {
    install_critical_error_handler();
    EXPECT_EQ(criterr_removable, 1);
    // The handler is registered for the whole process; it is removed so that later tests run
    // without it.
    host::set_critical_handler(nullptr);
}

}  // namespace
