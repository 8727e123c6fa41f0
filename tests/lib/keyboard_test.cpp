#include "lib/keyboard.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "lib/video.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "tests/lib/screen_fixture.h"
#include "tests/support/terminal_keys.h"

namespace {

using namespace screen_test;
using Keys = Screen;

using test_support::terminal_keys::f2;
constexpr std::string_view cursor_up = "\x1b[A";

TEST_F(Keys, ExtendedKeyArrivesAsZeroThenItsScanCode) {
    host::testing::set_keys(std::string(f2) + "x\r\x1b");
    EXPECT_EQ(get_key(), key::extended);
    EXPECT_FALSE(key_ready()) << "the pending scan code is not a waiting key";
    EXPECT_EQ(get_key(), scan::f2);
    EXPECT_EQ(get_key(), 'x');
    EXPECT_EQ(get_key(), key::enter);
    EXPECT_EQ(get_key(), key::esc);
    EXPECT_FALSE(key_was_end_of_input());
    // The letter alpha is byte E0h with no scan code: an ordinary character, not a cursor key.
    host::testing::set_keys("αä");
    EXPECT_EQ(get_key(), 0xE0);
    EXPECT_EQ(get_key(), 0x84);  // ä
}

TEST_F(Keys, PushedBackCharacterComesFirst) {
    host::testing::set_keys(std::string(f2) + "x");
    EXPECT_EQ(get_key(), key::extended);
    unget_key('p');
    EXPECT_EQ(get_key(), 'p');
    EXPECT_EQ(get_key(), scan::f2);
    EXPECT_EQ(get_key(), 'x');
}

TEST_F(Keys, EndOfInputIsEscEveryTime) {
    host::testing::set_keys("");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(get_key(), key::esc);
        EXPECT_TRUE(key_was_end_of_input());
    }
    unget_key('q');
    EXPECT_EQ(get_key(), 'q');
    EXPECT_FALSE(key_was_end_of_input());
}

TEST_F(Keys, InputChoiceWaitsForAKeyOfTheSet) {
    struct Case {
        std::string keys_typed;
        int expected;
    };
    const Case cases[] = {
        {"w", 0},
        {"W", 1},
        {"a", 2},
        {"A", 3},
        {std::string(f2) + std::string(cursor_up) + "x\rq" + "W", 1},  // everything else is ignored
        {"\x1b" + std::string(f2) + "a", 2},                           // Esc is not in the set
    };
    for (const auto& c : cases) {
        host::testing::set_keys(c.keys_typed);
        EXPECT_EQ(input_choice("wWaA", 0), c.expected) << c.keys_typed;
    }
}

TEST_F(Keys, InputChoiceEchoes) {
    fill_screen('.', 0x07);
    set_attr(0x1E);
    goto_xy_abs(10, 5);
    // Without echo nothing is written.
    host::testing::set_keys("qa");
    EXPECT_EQ(input_choice("wWaA", 0), 2);
    for (const auto& cell : host::cells()) ASSERT_EQ(cell.ch, '.');
    // With echo: the echo character, then each printable key typed, all in the cursor's cell.
    host::testing::set_keys("");
    EXPECT_EQ(input_choice("wWaA", '?', 2), 2);
    EXPECT_EQ(chars_at(5, 10, 2), "?.");
    host::testing::set_keys("qA");
    EXPECT_EQ(input_choice("wWaA", ' '), 3);
    EXPECT_EQ(chars_at(5, 10, 2), "A.");
    EXPECT_EQ(attr_at(5, 10), 0x1E);
    EXPECT_EQ(where_x(), 10);
}

TEST_F(Keys, InputChoiceTakesItsWayOutAtTheEndOfInput) {
    struct Case {
        std::string_view keys;
        int at_end;
        int expected;
    };
    const Case cases[] = {
        {"\r", -1, 0},       // a wait for Enter returns
        {"xy\x1bz", -1, 2},  // a set with Esc takes Esc
        {"xy\x1bz", 0, 2},   // ... before the given choice
        {"wWaA", 2, 2},      // the given choice
        {"ab\r", -1, 2},     // else Enter
        {"ab", -1, 0},       // else the first key
        {"ab", 7, 0},        // a choice outside the set counts as none
    };
    for (const auto& c : cases) {
        host::testing::set_keys("qq");
        EXPECT_EQ(input_choice(c.keys, 0, c.at_end), c.expected) << c.keys;
    }
}

TEST_F(Keys, TypematicValues) {
    host::testing::set_enhanced_keyboard(true);
    init_screen();
    EXPECT_EQ(set_typematic(0xFF, 0), -1) << "nothing set yet";
    EXPECT_EQ(set_typematic(4, 10), -1);
    EXPECT_EQ(set_typematic(0, 32), -1);
    EXPECT_EQ(set_typematic(-1 & 0x7F, 10), -1);
    EXPECT_EQ(host::typematic_delay(), -1);
    EXPECT_EQ(set_typematic(3, 31), 799);
    EXPECT_EQ(set_typematic(1, 12), 268);
    EXPECT_EQ(set_typematic(0xFF, 5), 268);
    EXPECT_EQ(host::typematic_delay(), 1);
    EXPECT_EQ(host::typematic_rate(), 12);

    host::testing::set_enhanced_keyboard(false);
    init_screen();
    EXPECT_FALSE(enhanced_kbd());
    EXPECT_EQ(detect_keyboard(), 0);
    EXPECT_EQ(set_typematic(3, 31), -1);
    EXPECT_EQ(set_typematic(0xFF, 0), 268) << "a report needs no enhanced keyboard";
}

TEST_F(Keys, DetectKeyboardSeesTheEnhancedKeyboard) {
    host::testing::set_enhanced_keyboard(true);
    EXPECT_EQ(detect_keyboard(), 2);
    init_screen();
    EXPECT_TRUE(enhanced_kbd());
}

TEST_F(Keys, IdleClockShowsHoursAndMinutesWhileWaiting) {
    fill_screen('.', 0x4E);
    host::testing::set_keys("x");
    EXPECT_EQ(get_key(), 'x');
    for (const auto& cell : host::cells()) ASSERT_EQ(cell.ch, '.') << "no clock by default";

    host::DateTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 1;
    t.hour = 9;
    t.minute = 41;
    t.second = 30;
    host::testing::set_now(t);
    set_idle_clock(1, 70);
    host::testing::set_keys("y");
    EXPECT_EQ(get_key(), 'y');
    set_idle_clock(0, 0);
    EXPECT_EQ(chars_at(1, 69, 7), ".09:41.");
    EXPECT_EQ(attr_at(1, 70), 0x4E) << "the clock keeps the attributes";
}

TEST_F(Keys, IdleClockFillsConsecutiveCellsOfTheScreen) {
    host::DateTime t;
    t.hour = 9;
    t.minute = 41;
    t.second = 30;
    host::testing::set_now(t);
    struct Case {
        int row, col;
        std::string first, second;  // row `row` from column 76, and the next row from column 1
    };
    const Case cases[] = {
        {1, 79, "...09", ":41.."},  // the last cells of a row go on in the next one
        {25, 78, "..09:", ""},      // and nothing is written past the screen's end
    };
    for (const auto& c : cases) {
        fill_screen('.', 0x07);
        set_idle_clock(c.row, c.col);
        draw_idle_clock();
        set_idle_clock(0, 0);
        EXPECT_EQ(chars_at(c.row, 76, 5), c.first) << c.row;
        if (c.row < 25) {
            EXPECT_EQ(chars_at(c.row + 1, 1, 5), c.second) << c.row;
        }
    }
}

// How a waiting get_key() with the idle clock meets the keys of a child process.
enum class KeySource {
    pipe_with_key,  // keys from a pipe, the picture on a terminal
    empty_pipe,     // the same pipe, closed with nothing in it
    typed_ahead,    // a terminal on which a key is already waiting
    terminal_gone,  // a terminal whose other side has gone away
};

// Runs get_key() with the clock in row 1, column 1 in a child whose standard output is a terminal.
// Returns the child's exit code: the key, plus 256 when the clock was drawn; -1 when it did not end.
int child_get_key(KeySource source) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);  // a wait that never ends fails the test instead of hanging it
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(200);
        dup2(slave, 1);
        if (source == KeySource::pipe_with_key || source == KeySource::empty_pipe) {
            int fds[2];
            if (pipe(fds) != 0) _exit(201);
            if (source == KeySource::pipe_with_key && write(fds[1], "k", 1) != 1) _exit(202);
            close(fds[1]);
            dup2(fds[0], 0);
        } else {
            dup2(slave, 0);
        }
        host::testing::set_keys_from_input();
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        host::start_program(1, argv);
        init_screen();
        if (source == KeySource::typed_ahead && write(master, "k", 1) != 1) _exit(203);
        if (source == KeySource::terminal_gone) close(master);
        if (source == KeySource::typed_ahead) {
            while (!key_ready()) host::pause_briefly();
            close(master);  // nobody reads what the program shows: it must not wait for that at its end
        }
        set_idle_clock(1, 1);
        const int k = get_key();
        const bool drawn = host::cell(0, 2).ch == ':';
        host::exit_program(drawn ? 1 : 0);
        static_cast<void>(k);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(IdleClock, EndsForKeysFromAPipeAndAtTheEndOfInput) {
    struct Case {
        KeySource source;
        int expected;  // 1 when the clock was drawn
    };
    const Case cases[] = {
        {KeySource::pipe_with_key, 1},  // drawn once, then the read is the wait
        {KeySource::empty_pipe, 1},
        {KeySource::typed_ahead, 0},  // a key is waiting: no clock
        {KeySource::terminal_gone, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(child_get_key(c.source), c.expected) << static_cast<int>(c.source);
}

}  // namespace
