// Key input as a stream of single bytes: an ordinary key is its character code, an extended key
// (function and cursor keys, Alt combinations) is a 0 followed, on the next read, by its scan code.
// With the wait for a key come a poll for a waiting key, the keyboard detection, the typematic setting,
// a clock shown while waiting, one character of push-back, and the wait for one key out of a set.
//
// At the end of input no wait hangs or spins: get_key returns Esc from then on, so a wait for any key or
// for Esc returns; input_choice takes its way out (Esc when the set holds it, else the given choice, else
// Enter when the set holds it, else the first key of the set). The critical-error prompt thereby fails
// the operation.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/keyboard_type.h"

// Key codes as get_key returns them.
namespace key {
inline constexpr int extended = 0;  // the next get_key returns the scan code
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int esc = 27;
}  // namespace key

// Scan codes of extended keys (the byte after the 0).
namespace scan {
inline constexpr int f1 = 59;
inline constexpr int f2 = 60;
inline constexpr int f3 = 61;
inline constexpr int f4 = 62;
inline constexpr int f5 = 63;
inline constexpr int f6 = 64;
inline constexpr int f7 = 65;
inline constexpr int f8 = 66;
inline constexpr int f9 = 67;
inline constexpr int f10 = 68;
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int page_up = 73;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int page_down = 81;
inline constexpr int insert = 82;
inline constexpr int del = 83;
inline constexpr int f11 = 133;
inline constexpr int f12 = 134;
}  // namespace scan

// The next key byte, waiting for it: first a pushed-back character, then the scan code of an extended
// key read before, then a new key. At the end of input: Esc.
int get_key();
// True when a key is waiting at the keyboard; push-back and a pending scan code do not count.
bool key_ready();
// Puts one character back: the next get_key returns it before anything else.
void unget_key(std::uint8_t ch);

// Waits for a key contained in `keys` and returns its 0-based position there (first occurrence).
// Extended keys and other characters are ignored. With `echo` non-zero the echo character is shown at
// the cursor, and then each printable key typed (the cursor does not move). At the end of input the
// position of Esc when the set holds it, else `at_end` when it is a position of the set, else that of
// Enter, else 0.
int input_choice(std::string_view keys, char echo, int at_end = -1);

// True when the last key that get_key returned came from the end of input rather than from a key.
bool key_was_end_of_input();
// True once the end of input has been reached: nobody is left to type, and every later get_key returns
// Esc at once.
bool key_input_ended();

// Typematic delay (0..3) and rate (0..31): returns the values set last as delay * 256 + rate, or -1 before
// the first setting. Delay FFh only reports. Out-of-range values, or a keyboard without the enhanced
// functions, return -1 and change nothing.
int set_typematic(int delay, int rate);

// The clock shown while get_key waits ("09:41", characters only, attributes kept), in five consecutive
// cells of the 80-column screen from a 1-based row and column; row 0 (the default) shows none. For keys
// from a pipe or a file, whose read is the wait, it is drawn once.
void set_idle_clock(int row, int col);
// Writes the clock once now (nothing when row is 0).
void draw_idle_clock();
