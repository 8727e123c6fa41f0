// What the modules of the host layer share among themselves; nothing outside platform/ includes this.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace host::detail {

// Nanoseconds from one reading of a clock to a later one.
inline long elapsed_ns(const timespec& from, const timespec& to) {
    return (to.tv_sec - from.tv_sec) * 1'000'000'000L + (to.tv_nsec - from.tv_nsec);
}

// Counts one file operation and tells whether a test wants it to fail (errno is then EIO).
bool file_operation_fails();

// The critical-error hook as the file modules ask it. The device-error word of a handle that never
// prompts (the console).
inline constexpr std::uint16_t no_hook = 0xFFFF;
// The device-error word of a drive (0 = A:).
inline std::uint16_t drive_word(int drive) {
    return static_cast<std::uint16_t>(drive & 0xFF);
}
// Asks the critical-error hook; true when the operation is to be tried again.
bool retry_after(std::uint16_t word);
// Errors that DOS reports through the critical-error hook: the medium is missing, unreadable or
// write-protected. A file or folder that may not be written is an access error, as on DOS, and no
// prompt: retrying it could never succeed.
bool is_medium_error(int err);
// Opens the file or pipe named by ZOR_PRN or ZOR_AUX for appending; -1 when it is not set or takes
// no data. A pipe without a reader is refused at once rather than waited for. A regular file that an
// InputGuard guards, by whatever name or link the variable reaches it, is never written: route_refused
// then (errno EACCES), which no retry can change, so it is no case for the critical-error hook.
inline constexpr int route_refused = -2;
int open_append_device(const char* variable);

// A file as the host knows it, whatever path reaches it.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};
FileId file_id(const struct stat& st);
// An InputGuard of this process guards the file.
bool is_guarded(const FileId& id);
// The descriptor is open on a regular file that an InputGuard of this process guards.
bool reaches_guarded_file(int fd);
// This process holds the file as one of its outputs.
bool holds_output(const FileId& id);
// Makes a file that this process has just created or truncated through `fd` one of its outputs: a
// duplicate of `fd` keeps its lock after the handle is closed. Nothing when it holds the file already.
void hold_output(const FileId& id, int fd);
// The output is gone (removed): its hold ends.
void drop_output(const FileId& id);
// Takes the lock of an output through `fd` without waiting; false when another open file holds it, as
// the run that created the file does. On a file system without locks nothing is held: true.
bool lock_output(int fd);

// Hands the terminal back (mode, cursor, alternate screen). Async-signal-safe; does nothing when the
// picture is not active. take_terminal() undoes it after a stop and redraws at the next present().
void give_terminal_back();
void take_terminal();
// Starts the picture when standard output is a terminal.
void open_picture();
// The terminal was resized or taken back: everything is drawn anew at the next present().
void request_redraw();
// Writes the console texts collected while the picture was shown. Async-signal-safe.
void write_held_console_texts();

// Writes all bytes to a descriptor, again after an interruption; false on a failure or when nothing
// more is taken (errno is then ENOSPC). Async-signal-safe.
bool write_all(int fd, const char* data, std::size_t n);

// The name the program was started by (its first argument), for finding its own file.
const std::string& started_as();

// Removes every private file that still exists. Async-signal-safe.
void remove_private_files();
// Flushes the standard handles (stdout, stdprn, stdaux).
void flush_standard_handles();

// Puts the terminal keyboard into the mode the picture needs, and back. Async-signal-safe.
void keyboard_raw(bool on);

// The host's text encoding for console texts and the picture.
enum class Encoding : std::uint8_t { utf8, latin1, latin9, ascii };
Encoding locale_encoding();
// Appends the character of code-page-437 byte `b` in the encoding; control bytes become their glyphs.
void append_glyph(std::string& out, std::uint8_t b, Encoding enc);

// Back to the start state, for testing::reset().
void reset_screen();
void reset_encoding();
void reset_keyboard();
void reset_clock();

}  // namespace host::detail
