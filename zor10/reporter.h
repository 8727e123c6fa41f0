// The one way a check raises a numbered message: the message's text from the table in use is
// formatted with its arguments, counted by its error class, its record bits raised, and its lines sent
// to the message window and the error protocol as its flags say, with the record's title before the
// record's first message and the volume-and-line prefix in the protocol.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "lib/end_reasons.h"
#include "lib/format.h"
#include "zor10/grammar.h"
#include "zor10/report_channels.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rule_file.h"

namespace zor10 {

// The report files whose failure was reported, and why the data set may end without a verdict; kept
// for one data set.
struct report_failures {
    // A report file failed to be written or closed: the data set counts as aborted.
    bool any = false;
    // The protocol (0) and the case-summary file (1) once their failure was reported.
    std::array<bool, 2> reported{};
    // Set while a message is being reported, so that a failure it causes is reported after it.
    bool reporting = false;
    // The lines of the messages that end the data set aborted or leave it unchecked, as the window
    // shows them: a file that cannot be made or written, missing header data, a stopping error, no
    // data file found.
    end_reasons reasons;
};

// What raising a message reads and adds to: the message tables and the field names, the line that a
// message names (the current record's line in the volume that run_state counts), the counts, and the
// report channels with the record titles. The run owns the parts; every check reports through this.
struct message_context {
    const msg_table& error_messages;  // section "ER"
    const msg_table& rule_messages;   // section "BV"
    const grammar& record_grammar;
    const record& current_record;
    const int& run_state;
    error_counts& counts;
    reports& outputs;
    report_failures& failures;
};

// Message buffers: a formatted message and a formatted position prefix are cut to these.
inline constexpr std::size_t message_buffer_size = 2048;
inline constexpr std::size_t prefix_buffer_size = 40;

// Raises message n of section "ER"; 0, or -1 when n has no message (then "Ungültige Fehlernummer"
// waits for Esc in the window and nothing is counted).
int emit_error(message_context& m, int n, std::span<const FormatArg> args);
inline int emit_error(message_context& m, int n, std::initializer_list<FormatArg> args = {}) {
    return emit_error(m, n, std::span<const FormatArg>(args.begin(), args.size()));
}
// Raises message n of section "BV", without arguments.
int emit_bv_error(message_context& m, int n);

// Keeps the text of message n of section "ER" with its arguments as a reason for an aborted data set
// (for a message that the reporter does not keep by itself).
void note_end_reason(message_context& m, int n, std::span<const FormatArg> args);
inline void note_end_reason(message_context& m, int n, std::initializer_list<FormatArg> args = {}) {
    note_end_reason(m, n, std::span<const FormatArg>(args.begin(), args.size()));
}

// Reports a failed write or close of a report file once, with message 7 and its name.
void report_file_failures(message_context& m);

// A field's name for a message: its name text from the grammar, or its number as four digits.
field_label label_of(const grammar& g, int field);
inline field_label label_of(const message_context& m, int field) {
    return label_of(m.record_grammar, field);
}

// Fills the rule interpreter's reporting interface, which raises and names fields through `m`.
void bind_rule_reporter(reporter& r, message_context& m);

}  // namespace zor10
