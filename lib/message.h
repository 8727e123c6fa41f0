// Message fields, pieces of screen text with their own place, width and attribute, and numbered message
// files loaded into ten slots, whose macro lines stand for control bytes inside the messages.
//
// A message file is text with CR LF line ends, read whole (at most 32,000 bytes are indexed). A message
// is a line that begins with its two-digit number (01..99); the file's very first line holds none. The
// lines before message 01 that begin with one control byte (01h..1Fh) define that byte's macro. In a
// message or macro text every byte below 20h is replaced by its macro's text; a byte without a macro,
// and a macro that is already being expanded, is dropped, so every expansion ends.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Number of message slots (0..9) and the highest message number.
inline constexpr int mess_slot_count = 10;
inline constexpr int mess_max_number = 99;
// The longest message text a field shows (longer expansions are cut).
inline constexpr std::size_t mess_text_max = 81;
// Files longer than this are loaded but not indexed: their messages are never found.
inline constexpr std::size_t mess_file_max = 32000;

// A reference to message `number` (0 = the empty text) of the file in `slot`.
struct MessRef {
    std::uint8_t number = 0;
    std::uint8_t slot = 0;
};

// A text at a place: rows 1..24 (and the column) count within the current viewport, rows from 25 on
// are absolute screen rows. The text is padded with blanks to the width; a longer one is shown whole.
// With `ref` set the text comes from a message file; a text that begins with the bytes FFh, number,
// slot is such a reference as well.
struct mess_field {
    std::string_view text;
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    std::uint8_t width = 0;
    std::uint8_t attribute = 0x07;
    std::optional<MessRef> ref;
};

// A field with a plain text.
constexpr mess_field text_field(std::string_view text, int row, int col, int width, std::uint8_t attribute) {
    return mess_field{text,
                      static_cast<std::uint8_t>(row),
                      static_cast<std::uint8_t>(col),
                      static_cast<std::uint8_t>(width),
                      attribute,
                      std::nullopt};
}
// A field that shows message `number` of `slot`.
constexpr mess_field ref_field(int number, int slot, int row, int col, int width, std::uint8_t attribute) {
    return mess_field{{},
                      static_cast<std::uint8_t>(row),
                      static_cast<std::uint8_t>(col),
                      static_cast<std::uint8_t>(width),
                      attribute,
                      MessRef{static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(slot)}};
}

// A loaded message file: the offset of the line feed in front of message 01 (the macro lines lie
// before it) and the file's bytes.
struct mess_buf {
    std::int16_t start = 1;
    std::vector<char> text;
    std::int16_t length() const { return static_cast<std::int16_t>(text.size()); }
};

// Loads the file into the slot and indexes it; 1 when loaded, 0 when not (the slot is then empty).
// With `env_var` given, the file is looked for first in the directories that variable lists. A slot
// above 9 is fatal ("lmess").
int lmess(int slot, std::string_view file_name, std::string_view env_var = {});
// Empties the slot. A slot above 9 is fatal ("fmess").
void fmess(int slot);
// The buffer of a slot (the shared empty one when nothing is loaded), for lookups of one's own.
const mess_buf& mess_slot(int slot);

// Shows the field; cursor position and shape, attribute and viewport stay as they were. A reference
// whose slot is above 9 is fatal ("pmess"); a message the file lacks shows "Fehler - Nr. %02d".
void pmess(const mess_field& field);
// Shows message `number` through a referencing field, in place of the field's own number. A number
// above 99 or a field with a plain text is fatal ("pnmess").
void pnmess(int number, const mess_field& field);
// Paints the field's area with blanks in `attribute`.
void pmess_blank(const mess_field& field, std::uint8_t attribute);

// Message `number` of the buffer, macros expanded, cut to `out` (with a terminator); a number the
// buffer does not hold gives "Fehler - Nr. %02d". Number 0 indexes a freshly loaded buffer instead and
// returns an empty text.
std::string_view mess_lookup(int number, mess_buf& buf, std::span<char> out);
// The same for a buffer that is indexed already; number 0 gives the empty text.
std::string_view mess_lookup(int number, const mess_buf& buf, std::span<char> out);
// The position just behind the two digits of message `number` in the buffer, or 0 when none.
std::size_t mess_find(const mess_buf& buf, int number);
// Expands the text at `pos` up to the next CR (or the end) into out from `out_pos` on, replacing control
// bytes by their macros; never writes past `out` and leaves room for a terminator. Returns the new
// output position (position 0 copies nothing).
std::size_t mess_expand(const mess_buf& buf, std::size_t pos, std::span<char> out, std::size_t out_pos);
// The position of the text of the macro for `control` (before the buffer's start), or 0 when none.
std::size_t mess_find_macro(const mess_buf& buf, std::uint8_t control);

// The first directory of the ';'-separated list in `env_var` that holds the file, joined with a '\'
// where the directory does not end in one, and the file name; nothing when the variable is not set or
// no directory holds the file. Results longer than 69 characters are not considered.
std::optional<std::string> find_on_env_path(std::string_view file_name, std::string_view env_var);
