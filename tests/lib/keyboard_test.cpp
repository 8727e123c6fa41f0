#include "lib/keyboard.h"

#include <string>

#include "lib/video.h"
#include "platform/keyboard.h"
#include "tests/lib/screen_fixture.h"

namespace {

using namespace screen_test;
using Keys = Screen;

constexpr std::string_view f2 = "\x1bOQ";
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
    host::testing::set_keys("\xCE\xB1\xC3\xA4");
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

}  // namespace
