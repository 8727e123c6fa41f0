// The prompt for disk and printer errors at the device level: the handler that the host's
// critical-error hook calls asks on the bottom screen line whether to retry or abort, and records what
// happened in three flags that the programs and the form output read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Set to 1 by a program when it installs the handler: errors on drives A: and B: may then be aborted.
extern std::uint16_t criterr_removable;
// Set to 1 on every call of the handler; cleared by the readers.
extern std::uint16_t criterr_occurred;
// 1 when the last critical error was answered with abort; cleared at the start of every call.
extern std::uint16_t criterr_aborted;

// The handler's answers.
inline constexpr int criterr_retry = 1;
inline constexpr int criterr_fail = 3;

// Asks about one error: bit 15 of the device word marks a character device (the printer), else its low
// byte is the drive (0 = A:). Returns 1 (retry) or 3 (fail). Drives A: and B: with criterr_removable
// set and the printer ask "A/W"; other drives ask for Enter and retry. Attribute and cursor position
// stay; the cursor is hidden and the prompt's cells are left blank.
int critical_error_handler(std::uint16_t device_word);

// The prompt for one error: its text (code page 437, the drive letter in place), its column on row 25,
// and whether it offers abort ("A/W") or only waits for Enter.
struct CriticalPrompt {
    std::string text;
    int col = 0;
    bool abortable = false;
};
CriticalPrompt critical_error_prompt(std::uint16_t device_word);

// Sets criterr_removable and installs critical_error_handler in the host's hook.
void install_critical_error_handler();

// Writes the text at the 1-based screen row and column, each character in its own cell, in the
// attribute of the starting cell (which becomes the current attribute); with fill non-zero, fill takes
// the place of every character. Cells off the screen are skipped.
void put_text_at(std::string_view text, int row, int col, char fill = 0);
