// The bytes that a terminal sends for the keys that the tests press, in the sequences of xterm.
#pragma once

namespace test_support::terminal_keys {

inline constexpr char esc[] = "\x1b";
inline constexpr char f1[] = "\x1bOP";
inline constexpr char f2[] = "\x1bOQ";
inline constexpr char f4[] = "\x1bOS";

}  // namespace test_support::terminal_keys
