// What tests can give the host layer in place of a person and a real machine. Never used by the
// programs themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace host::testing {

// Keys as a pipe would deliver them (the same byte sequences, LF as Enter). Replaces what was queued.
void set_keys(std::string_view bytes);
// Keys come from standard input again, as in a program: for a child process that a test starts.
void set_keys_from_input();
// The date and time that now() returns from here on.
void set_now(const DateTime& when);
// The largest free memory block that largest_free_paragraphs() returns.
void set_free_paragraphs(std::uint16_t paragraphs);
// Video mode 3 (colour) or 7 (monochrome).
void set_video_mode(int mode);
// The codeset of the locale (as the C library names it, "UTF-8", "ISO-8859-1", ...) in place of the
// host's, for console texts, the picture and terminal keys; empty gives the host's back.
void set_locale_codeset(std::string_view codeset);
// Whether an enhanced keyboard is present.
void set_enhanced_keyboard(bool present);

// Makes the n-th file operation from now on fail (1 = the next one); 0 turns it off. File operations
// are opens, creations, reads, writes, seeks, closes, renames, removals, existence checks and searches.
// Reads and writes count where they reach the host: a buffered handle reads ahead and writes in blocks,
// so a failed write of a small text shows at the flush or the close.
void fail_file_operation(long n);
// How many file operations have been made since the last reset().
long file_operations();

// Calls `watch` at every screen_changed() and present(), with the cells as they would be sent to a
// terminal then; nullptr ends it.
void watch_screen(void (*watch)());

// Back to the state at program start: empty screen, no keys, real clock, default memory, no failure,
// no outputs held.
void reset();

}  // namespace host::testing
