// The status display: a title panel, the data set's header data and counters, a seven-line message
// window in which messages and record titles scroll by, and a line of keys; the start key and the keys
// that answer prompts. With the display switched off every operation except the key reading returns at
// once.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "lib/format.h"
#include "platform/screen.h"

namespace zor10 {

// Results of read_start_key.
inline constexpr int key_leave = 100;
inline constexpr int key_start = 200;

// The message window: seven lines, each kept as up to 73 characters and a terminator, of which the
// window shows the first 72 (columns 4-75). The rows of the message panel in the mask are checked
// against the number of lines when the program is built.
inline constexpr int msgwin_lines = 7;
inline constexpr std::size_t msgwin_line_size = 74;

// The status texts 0 "OK", 1 "abgelehnt", 2 "Abbruch".
inline constexpr int status_ok = 0;
inline constexpr int status_rejected = 1;
inline constexpr int status_aborted = 2;

// The display, which exists once, as the screen does. Whether it is shown at all is set once at
// start-up ("keine_Anzeige").
struct status_display {
    bool off = false;
    std::uint8_t value_attr = 0x30;
    std::array<std::array<char, msgwin_line_size>, msgwin_lines> lines{};
    // Held from the first field of an update to its show_values, so that the terminal gets it whole.
    std::optional<host::PictureHold> hold;
};
status_display& display();

// The mask of the status display, as the library's run-length code.
std::string_view status_mask();

void start_screen();
void draw_status_screen();
void end_screen();

// Formats one line into the message window (cut to 73 characters) and redraws the window.
void msgwin_printf(std::string_view format, std::span<const FormatArg> args);
inline void msgwin_printf(std::string_view format, std::initializer_list<FormatArg> args = {}) {
    msgwin_printf(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// The value operations write their field. The terminal is sent whole pictures: a line of the message
// window, the drive, the file name and the status each end an update; the fields that form one picture
// with others (the header data, the counters) reach the host at the next show_values. An update that
// spans several of them (a message with its record's title, a record, a round of the search) holds the
// picture (host::PictureHold) until it is whole.
void show_physician(std::string_view name);
void show_quarter(std::string_view quarter);
void show_drive(std::string_view drive);
void show_file_name(std::string_view name);
void show_cases(std::int32_t n);
void show_checked(std::int32_t n);
void show_errors(std::int32_t n);
void show_faulty(std::int32_t n);
void show_faulty_pct(std::int32_t n);
void show_spare_count(std::int32_t n);
void show_status(int status);
// Tells the host that the fields written since the last picture form a whole one.
void show_values();

// Reads keys until Esc, or until Enter; also with the display off.
void wait_escape();
void wait_enter();
// key_leave for Esc, key_start for the start key `start` (256 + a scan code for an extended key; with
// 0, any extended key).
int read_start_key(int start);
// Repeats read_start_key until Esc (key_leave) or the start key (key_start) comes.
int wait_start_key(int start);
// -1 when a disk error was answered with abort, 1 when one occurred and was retried, else 0.
int poll_disk_error();

}  // namespace zor10
