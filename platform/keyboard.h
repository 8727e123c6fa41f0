// Keys as the keyboard BIOS gives them: a character byte and a scan code, from a terminal or a pipe.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct BiosKey {
    std::uint8_t ch = 0;    // character code; 0 (or E0h) for an extended key
    std::uint8_t scan = 0;  // scan code
};

// A key is waiting (never blocks). From a pipe or a file no key is ever waiting: such keys are answers
// to reads, not interruptions.
bool key_waiting();

// Takes the next key, waiting for it. Returns nothing at the end of input, then and every time after.
std::optional<BiosKey> read_key();

// The end of input has been reached; every later read_key() returns nothing at once.
bool input_ended();

// Keys come from a person at a terminal who may still type, so that a wait may poll with
// key_waiting() and do something else meanwhile. False for keys from a pipe or a file, where a wait
// is a read_key(), and once the terminal has no more input.
bool keys_from_person();
// Waits at most timeout_ms for a key from a person, showing the screen first; true when one is
// waiting. Returns at once with false when keys_from_person() is false.
bool key_waiting_within(int timeout_ms);

// The keyboard is a 101/102-key keyboard with the extended BIOS functions (default yes).
bool enhanced_keyboard();

// Typematic delay (0-3) and rate (0-31) last set; -1 before the first setting.
void set_typematic(int delay, int rate);
int typematic_delay();
int typematic_rate();

}  // namespace host
