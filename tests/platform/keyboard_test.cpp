#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"

namespace {

// The keys that a byte stream gives, as "ch/scan" pairs.
std::string keys_of(std::string_view bytes) {
    host::testing::set_keys(bytes);
    std::string out;
    while (const auto k = host::read_key()) {
        out += std::to_string(k->ch) + "/" + std::to_string(k->scan) + " ";
    }
    return out;
}

}  // namespace

TEST(Keys, TerminalSequencesBecomeBiosKeys) {
    struct Row {
        const char* bytes;
        const char* keys;
    };
    const Row rows[] = {
        // F1-F12 as xterm, tmux and screen (SS3, CSI ~), rxvt and PuTTY (CSI 11~) and the Linux console send
        // them.
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", "0/59 0/60 0/61 0/62 "},
        {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "0/59 0/60 0/61 0/62 0/63 "},
        {"\x1b[[A\x1b[[B\x1b[[E", "0/59 0/60 0/63 "},
        {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", "0/64 0/65 0/66 0/67 0/68 0/133 0/134 "},
        // The cursor block, in normal and application mode.
        {"\x1b[A\x1b[B\x1b[D\x1b[C\x1bOA\x1bOB\x1bOD\x1bOC", "0/72 0/80 0/75 0/77 0/72 0/80 0/75 0/77 "},
        {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "0/71 0/79 0/71 0/79 0/71 0/79 0/71 0/79 "},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", "0/73 0/81 0/82 0/83 "},
        // Enter (CR, LF, CR LF, keypad), Backspace (DEL, BS), Tab, Esc at the end.
        {"\r\n\n\r\x1bOM", "13/28 13/28 13/28 13/28 "},  // CR LF is one Enter
        {"\x7f\b\t", "8/14 8/14 9/15 "},
        {"\x1b", "27/1 "},
        {"\x1b\x1b", "27/1 27/1 "},
        {"\x1b\r", "27/1 13/28 "},
        // Characters with their keys; German letters in code page 437.
        {"aZ1 ", "97/30 90/44 49/2 32/57 "},
        {"üÄßö", "129/0 142/0 225/0 148/0 "},
        // Unknown sequences are dropped whole, never taken for Esc.
        {"\x1b[99~x", "120/45 "},
        {"\x1b[1;5Ay", "121/21 "},
        {"\x1b[200~z", "122/44 "},
        {"\x1b\x1b[Aq", "113/16 "},
        {"\x1b[", ""},
        {"€!", "33/2 "},  // the euro sign has no byte in code page 437
    };
    for (const Row& r : rows)
        EXPECT_EQ(keys_of(r.bytes), r.keys) << testing::PrintToString(std::string(r.bytes));
    host::testing::reset();
}

TEST(Keys, CtrlWithTheCursorBlockBecomesItsBiosKeyAndOtherModifiedKeysAreDropped) {
    struct Row {
        const char* bytes;
        const char* keys;
    };
    // Ctrl-Left 73h, Ctrl-Right 74h, Ctrl-End 75h, Ctrl-PgDn 76h, Ctrl-Home 77h, Ctrl-PgUp 84h.
    const Row rows[] = {
        // xterm, tmux and screen, PuTTY in its xterm mode.
        {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~", "0/115 0/116 0/117 0/118 0/119 0/132 "},
        {"\x1b[1;5~\x1b[4;5~\x1b[7;5~\x1b[8;5~", "0/119 0/117 0/119 0/117 "},
        {"\x1bO5D\x1bO5F", "0/115 0/117 "},  // the older xterm form
        // rxvt.
        {"\x1bOd\x1bOc\x1b[8^\x1b[6^\x1b[7^\x1b[5^", "0/115 0/116 0/117 0/118 0/119 0/132 "},
        // Shift, Alt, Ctrl with Shift, Ctrl-Up and Ctrl-Down, Ctrl with other keys: dropped whole.
        {"\x1b[1;2Dx", "120/45 "},
        {"\x1b[1;3Fx", "120/45 "},
        {"\x1b[1;6Hx", "120/45 "},
        {"\x1b[5;2~x", "120/45 "},
        {"\x1b[1;5A\x1b[1;5Bx", "120/45 "},
        {"\x1bOa\x1bObx", "120/45 "},
        {"\x1b[2;5~\x1b[3^\x1b[1;5P\x1b[11^\x1b[15;5~x", "120/45 "},
        {"\x1b[2;5Dx", "120/45 "},
        {"\x1b[1;5", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(keys_of(r.bytes), r.keys) << testing::PrintToString(std::string(r.bytes));
    host::testing::reset();
}

TEST(Keys, PipedKeysAreAnswersAndTheEndIsFinal) {
    host::testing::set_keys("\x1bOQ\x1bOQ\x1b");
    EXPECT_FALSE(host::key_waiting());  // keys from a pipe never interrupt
    ASSERT_TRUE(host::read_key().has_value());
    EXPECT_FALSE(host::input_ended());
    host::read_key();
    const auto esc = host::read_key();
    ASSERT_TRUE(esc.has_value());
    EXPECT_EQ(esc->ch, 27);
    EXPECT_FALSE(host::read_key().has_value());
    EXPECT_TRUE(host::input_ended());
    EXPECT_FALSE(host::read_key().has_value());
    EXPECT_FALSE(host::key_waiting());
    host::testing::reset();
}

TEST(Keys, TypematicAndKeyboardState) {
    host::testing::reset();
    EXPECT_TRUE(host::enhanced_keyboard());
    EXPECT_EQ(host::typematic_delay(), -1);
    host::set_typematic(3, 31);
    EXPECT_EQ(host::typematic_delay(), 3);
    EXPECT_EQ(host::typematic_rate(), 31);
    host::testing::set_enhanced_keyboard(false);
    EXPECT_FALSE(host::enhanced_keyboard());
    host::testing::reset();
    EXPECT_EQ(host::typematic_rate(), -1);
}
