// The reporter: every finding of a run becomes a numbered message, shown in the check window and
// printed into the error protocol behind the diskette and line number, under a heading that names the
// record. A fatal message ends the run by returning to its abort point.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "lib/format.h"
#include "zor04/abort.h"
#include "zor04/record.h"

namespace zor04 {

// A message's printf format and its severity byte (0, 1 or 2). A number without a text gives its own
// number as "%03d" and severity 1.
struct MessageText {
    std::string_view format;
    std::uint8_t severity = 1;
};

// Numbers of the messages that the run's own code raises.
namespace message {
inline constexpr int program_abort = 0;       // (0)  Programmabbruch
inline constexpr int invalid_character = 1;   // Ungültiger Zeichenwert (%d)
inline constexpr int record_too_long = 8;     // Feld 8000-Satzidentifikation fehlt, Zeile %ld
inline constexpr int run_aborted = 27;        // Datentest wegen schwerwiegendem Fehler abgebrochen!
inline constexpr int rejection_summary = 34;  // Folgende Fehler führen zur Nichtannahme bei der KV:
inline constexpr int volume_header_missing = 38;
inline constexpr int volume_trailer_missing = 39;
inline constexpr int package_header_missing = 40;
inline constexpr int package_trailer_missing = 41;
}  // namespace message

struct Protocol;  // the open protocol form and its file (protocol.h)

// Lines of severity 1, kept to be repeated under message 34 when the protocol is closed.
struct rejection_lines {
    static constexpr std::size_t max_lines = 24;
    static constexpr std::size_t area_size = 4094;
    std::array<char, area_size> text{};  // each kept line and one more line feed
    std::size_t used = 0;
    std::size_t count = 0;
};

// The reporter of a run. Its position and record pointers are set once by the owner of the run;
// `protocol` is null outside a check run, and messages are then only shown on the screen.
struct Reporter {
    std::function<MessageText(int number)> message_text;  // the table block's messages
    SetPosition* position = nullptr;
    const CurrentRecord* record = nullptr;
    Protocol* protocol = nullptr;

    bool heading_printed = false;     // the current record's heading has been printed
    std::uint16_t message_count = 0;  // messages reported since the protocol was opened (saturates)
    std::uint16_t severity_word = 0;  // OR of their severity bytes
    rejection_lines rejections;
};

// Reports message `number` with the arguments of its format: the record's heading first when it has
// not been printed yet (not for message 27), then the line "%2d %6ld <text>". Number 0 only clears
// the heading state, as at the start of each record.
void report_message(Reporter& reporter, int number, std::initializer_list<FormatArg> args = {});

// Reports a message that ends the run (no heading, not counted), then message 27, and throws
// RunAborted.
[[noreturn]] void report_fatal(Reporter& reporter, int number, std::initializer_list<FormatArg> args = {});

// Shows a text in the current window and prints it as protocol lines ('|' becomes a line feed).
void print_protocol_text(Reporter& reporter, std::string_view text);

}  // namespace zor04
