// The terminal picture, seen through a pseudo-terminal of 80 columns and 24 rows.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "lib/cp437.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace {

void put_text(int row, int col, std::string_view text, std::uint8_t attr) {
    for (const char c : text) host::cell(row, col++) = {static_cast<std::uint8_t>(c), attr};
}

// Runs `draw` as a program on a fresh terminal and returns everything it sent there; `codeset` stands
// for the locale's when given.
std::string run_on_terminal(void (*draw)(), termios* after, std::string_view codeset = {}) {
    int master = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        host::testing::set_locale_codeset(codeset);
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        host::start_program(1, argv);
        draw();
        host::exit_program(0);
    }
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(child, &status, 0);
    if (after != nullptr) tcgetattr(master, after);
    close(master);
    return out;
}

}  // namespace

TEST(Picture, ShowsCellsSafelyKeepsThePromptRowAndGivesTheTerminalBack) {
    termios after{};
    const std::string out = run_on_terminal(
        [] {
            put_text(0, 0, "Prüfung"_cp437.view(), 0x1E);
            put_text(1, 0, "\x1b[31mdata\x07", 0x07);  // bytes of a data file, not commands
            put_text(24, 0, "PROMPT", 0x70);           // row 25 holds text: it replaces row 24
            host::present();
            host::console_write(std::string_view("bye\n"));
        },
        &after);
    const auto enter = out.find("\x1b[?1049h");
    const auto leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    const std::string picture = out.substr(enter, leave - enter);

    EXPECT_EQ(picture.find("\x1b[31m"), std::string::npos);
    EXPECT_EQ(picture.find('\x07'), std::string::npos);
    EXPECT_NE(picture.find("fung"), std::string::npos);
    EXPECT_NE(picture.find("[31mdata"), std::string::npos);  // shown, behind the glyph of ESC

    const auto prompt = picture.find("PROMPT");
    ASSERT_NE(prompt, std::string::npos);
    const auto move = picture.rfind("\x1b[24;1H", prompt);
    ASSERT_NE(move, std::string::npos);
    EXPECT_EQ(picture.substr(move + 7, prompt - move - 7).find('H'), std::string::npos);  // no other move

    // The console text comes after the terminal is back, readable; the modes are those it had.
    EXPECT_NE(out.find("bye", leave), std::string::npos);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
}

TEST(Picture, OnlyChangedCellsAreSentAgain) {
    const std::string out = run_on_terminal(
        [] {
            put_text(3, 0, "unchanged line", 0x07);
            host::present();
            put_text(3, 0, "X", 0x07);
            host::present();
        },
        nullptr);
    const auto first = out.find("unchanged line");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("nchanged", first + 14), std::string::npos);
    const auto second = out.find("\x1b[4;1H", first);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(out.find('X', second), std::string::npos);
}

TEST(Picture, OutsideUtf8TheNearestAsciiIsShownAndConsoleTextsKeepTheLocalesCode) {
    const auto draw = [] {
        put_text(0, 0, "Größe ╔═╗"_cp437.view(), 0x07);
        host::present();
        host::console_write("Größe\n"_cp437.view());
    };
    struct Case {
        std::string_view codeset;
        std::string picture;
        std::string console;
    };
    const Case cases[] = {
        {"ISO-8859-1", "Grose +=+",
         "Gr\xF6\xDF"
         "e"},
        {"ANSI_X3.4-1968", "Grose +=+", "Grose"},
        {"UTF-8", "Größe ╔═╗", "Größe"},
    };
    for (const auto& c : cases) {
        const std::string out = run_on_terminal(draw, nullptr, c.codeset);
        const auto leave = out.rfind("\x1b[?1049l");
        ASSERT_NE(leave, std::string::npos) << c.codeset;
        EXPECT_NE(out.substr(0, leave).find(c.picture), std::string::npos) << c.codeset;
        EXPECT_NE(out.find(c.console, leave), std::string::npos) << c.codeset;
    }
}
