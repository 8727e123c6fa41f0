// The terminal picture, seen through a pseudo-terminal of 80 columns and 24 rows.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// What a terminal of 80 columns and 24 rows shows after the bytes a program sent it: each cell's
// character and the parameters of the attribute it was written in. Knows the sequences the picture uses
// and plain ASCII; a cell never written since the terminal was cleared has no attribute.
struct TerminalModel {
    struct Shown {
        char ch = ' ';
        std::string sgr;
        bool operator==(const Shown&) const = default;
    };
    static constexpr int rows = 24;
    using Grid = std::array<std::array<Shown, host::screen_cols>, rows>;
    Grid grid;  // every cell a blank of no colour
    int row = 0;
    int col = 0;
    std::string sgr;
    bool outside = false;  // a character was written where the terminal has no cell

    void clear() { grid = {}; }

    // Applies one control sequence that starts at s[i] (ESC) and returns the index after it; an
    // operating system command (ESC ] ... BEL) is a checkpoint of the test and calls `check`.
    template <typename Check>
    std::size_t escape(const std::string& s, std::size_t i, Check check) {
        if (s.compare(i, 2, "\x1b]") == 0) {
            const std::size_t end = s.find('\x07', i);
            check();
            return end + 1;
        }
        std::size_t j = i + 2;  // after ESC [
        while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) ++j;
        const std::string params = s.substr(i + 2, j - i - 2);
        switch (s[j]) {
            case 'H': {
                const auto semi = params.find(';');
                row = params.empty() ? 0 : std::stoi(params.substr(0, semi)) - 1;
                col = semi == std::string::npos ? 0 : std::stoi(params.substr(semi + 1)) - 1;
                break;
            }
            case 'J':
                clear();
                break;
            case 'm':
                sgr = params;
                break;
            default:
                break;  // cursor shape and visibility, the alternate screen
        }
        return j + 1;
    }

    template <typename Check>
    void feed(const std::string& s, Check check) {
        for (std::size_t i = 0; i < s.size();) {
            if (s[i] == '\x1b') {
                i = escape(s, i, check);
                continue;
            }
            if (row < 0 || row >= rows || col < 0 || col >= host::screen_cols) {
                outside = true;
            } else {
                grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = {s[i], sgr};
            }
            ++col;
            ++i;
        }
    }
};

// The attribute parameters of the colour adapter's attributes that the test below uses.
std::string sgr_of(std::uint8_t attr) {
    switch (attr) {
        case 0x00:
            return "0;30;40";
        case 0x07:
            return "0;37;40";
        case 0x1E:
            return "0;93;44";
        default:
            return "0;30;47";  // 0x70
    }
}

// What the 24-row terminal must show of the cells: row 25 in place of row 24 whenever it holds text.
TerminalModel::Grid expected_picture() {
    bool last_row_text = false;
    for (int c = 0; c < host::screen_cols; ++c) last_row_text |= host::cell(24, c).ch != ' ';
    TerminalModel::Grid want;
    for (int t = 0; t < TerminalModel::rows; ++t) {
        const int r = t == 23 && last_row_text ? 24 : t;
        for (int c = 0; c < host::screen_cols; ++c) {
            const host::Cell& cell = host::cell(r, c);
            const char ch = cell.attr == 0x00 ? ' ' : static_cast<char>(cell.ch);  // invisible: a blank
            want[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)] = {ch, sgr_of(cell.attr)};
        }
    }
    return want;
}

// Step k of a run of changes that the program and the test both make to the cells: a few cells here
// and there, whole rows, row 25 filled and emptied, a scroll, and now and then a resize.
constexpr int change_steps = 60;
void change_cells(int k) {
    static constexpr std::array<std::uint8_t, 4> attrs = {0x07, 0x1E, 0x70, 0x00};
    std::uint32_t seed = static_cast<std::uint32_t>(k) * 2654435761u + 12345u;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 12; ++i) {
        host::cell(static_cast<int>(next(25)), static_cast<int>(next(80))) = {
            static_cast<std::uint8_t>('a' + next(26)), attrs[next(4)]};
    }
    if (k % 7 == 3) put_text(static_cast<int>(next(24)), 0, std::string(80, 'R'), attrs[next(3)]);
    if (k % 5 == 1) put_text(24, 10, "ROW 25", 0x70);
    if (k % 5 == 3) put_text(24, 0, std::string(80, ' '), 0x70);
    if (k % 9 == 4) host::scroll(k % 2 == 0, 2, 5, 20, 60, 3, 0x1E);
}

}  // namespace

TEST(Picture, TheTerminalShowsTheCellsAfterEveryPicture) {
    const std::string out = run_on_terminal(
        [] {
            for (int k = 0; k < change_steps; ++k) {
                change_cells(k);
                if (k % 11 == 6) raise(SIGWINCH);  // a resize: everything is drawn anew
                host::present();
                constexpr std::string_view checkpoint = "\x1b]0;\x07";
                if (write(1, checkpoint.data(), checkpoint.size()) < 0) _exit(1);
            }
        },
        nullptr);
    TerminalModel terminal;
    host::testing::reset();
    int k = 0;
    std::vector<int> wrong;
    terminal.feed(out, [&] {
        change_cells(k);
        if (terminal.grid != expected_picture()) wrong.push_back(k);
        ++k;
    });
    EXPECT_EQ(k, change_steps);
    EXPECT_TRUE(wrong.empty()) << "first wrong picture after step " << wrong.front();
    EXPECT_FALSE(terminal.outside);
}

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
