// The reporter: every finding of a run becomes a numbered message, shown in the check window and
// printed into the error protocol behind the diskette and line number, under a heading that names the
// record. A fatal message ends the run by returning to its abort point.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/format.h"
#include "zor04/abort.h"
#include "zor04/record.h"
#include "zor04/table_block.h"

namespace zor04 {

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

// Where the reporter's texts go besides the screen: the error protocol. Both do nothing while no
// protocol is open.
struct ReportSink {
    // Prints a text, its '|' already line feeds, as protocol lines.
    std::function<void(std::string_view text)> print_lines;
    // Takes note of a reported message: its line as shown and its severity byte.
    std::function<void(std::string_view line, std::uint8_t severity)> note_message;
};

// The reporter of a run: it reads the position and the record that the run owns, and writes to the
// screen and to its sink.
struct Reporter {
    std::function<MessageFormat(int number)> message_text;  // the table block's messages
    SetPosition& position;
    const CurrentRecord& record;
    ReportSink sink;

    bool heading_printed = false;     // the current record's heading has been printed
    std::uint16_t message_count = 0;  // messages reported since the check run began (saturates)
    std::string fatal_text{};         // the text of the last fatal message, without its position
};

// The message texts of the table block, for Reporter::message_text.
std::function<MessageFormat(int number)> message_texts(const table_block& tables);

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
