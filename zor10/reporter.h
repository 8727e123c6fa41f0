// The one way a check raises a numbered message: the message's text from the table in use is
// formatted with its arguments, counted by its error class, its record bits raised, and its lines sent
// to the message window and the error protocol as its flags say, with the record's title before the
// record's first message and the volume-and-line prefix in the protocol.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "lib/format.h"

namespace zor10 {

struct checker;

// Message buffers: a formatted message and a formatted position prefix are cut to these.
inline constexpr std::size_t message_buffer_size = 2048;
inline constexpr std::size_t prefix_buffer_size = 40;

// Raises message n of section "ER"; 0, or -1 when n has no message (then "Ungültige Fehlernummer"
// waits for Esc in the window and nothing is counted).
int emit_error(checker& c, int n, std::span<const FormatArg> args);
inline int emit_error(checker& c, int n, std::initializer_list<FormatArg> args = {}) {
    return emit_error(c, n, std::span<const FormatArg>(args.begin(), args.size()));
}
// Raises message n of section "BV", without arguments.
int emit_bv_error(checker& c, int n);

// Reports a failed write or close of a report file once, with message 7 and its name.
void report_file_failures(checker& c);

// A field's name for a message: its name text from the grammar, or its number as four digits.
struct field_label {
    std::string_view name;
    bool named = false;
    std::array<char, 8> digits{};

    std::string_view view() const { return named ? name : std::string_view(digits.data()); }
    operator std::string_view() const { return view(); }      // NOLINT(google-explicit-constructor)
    operator FormatArg() const { return FormatArg(view()); }  // NOLINT(google-explicit-constructor)
};
field_label label_of(const checker& c, int field);

// Fills the rule interpreter's reporting interface.
void bind_rule_reporter(checker& c);

}  // namespace zor10
