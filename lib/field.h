// Fields: fixed-width pieces of record data described by a descriptor of where their bytes lie and what
// kind of value they hold. Measuring, copying texts in and out, storing numbers as text and reading
// them back, and a form-input editor over a list of fields with per-field allowed characters and
// per-key handlers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Field types: the class in the top three bits, then its further bits.
namespace fld {
inline constexpr std::uint16_t class_mask = 0xE000;
inline constexpr std::uint16_t text = 0x2000;    // type & 3FFh bytes
inline constexpr std::uint16_t upper = 0x1000;   // text: the editor upper-cases input
inline constexpr std::uint16_t umlaut = 0x0800;  // text with upper: the editor enters Ä Ö Ü as AE OE UE
inline constexpr std::uint16_t number = 0x4000;  // number as text: type & 3Fh columns
inline constexpr std::uint16_t zero_fill = 0x0400;
inline constexpr std::uint16_t sign_blank = 0x0800;  // sign column, '+' shown as a blank
inline constexpr std::uint16_t sign_shown = 0x1000;  // sign column, '+' shown
inline constexpr std::uint16_t real = 0x6000;        // 8-byte floating-point number

// A numeric text type of `cols` columns (0-63) with `dec` decimals (0-15) and further bits.
constexpr std::uint16_t number_type(unsigned cols, unsigned dec, std::uint16_t bits = 0) {
    return static_cast<std::uint16_t>(number | bits | (dec & 0xFu) << 6 | (cols & 0x3Fu));
}
constexpr std::uint16_t text_type(unsigned bytes, std::uint16_t bits = 0) {
    return static_cast<std::uint16_t>(text | bits | (bytes & 0x3FFu));
}
}  // namespace fld

// A field: its bytes and its type. The bytes belong to the caller and hold flen() of them.
struct fld_desc {
    char* data = nullptr;
    std::uint16_t type = 0;
};

// The field's length in bytes; a type of no known class ends the program with "flen".
std::uint16_t flen(const fld_desc& f);

// Copies the field's bytes, at most flen and at most out.size(), up to a zero byte, which is written
// as a blank; no blanks are added and no terminator. Returns the number of bytes written.
std::size_t field_copy_out(std::span<char> out, const fld_desc& f);
// Copies at most flen bytes up to and including a zero byte; when none came, a terminator follows the
// flen bytes. `out` holds flen + 1 bytes (a shorter one is never written past).
void field_to_string(std::span<char> out, const fld_desc& f);
// Zeroes the field, then copies the text (and its terminator when it fits), at most flen bytes.
void string_to_field(const fld_desc& f, std::string_view text);
// The same copy without zeroing first.
void string_into_field(const fld_desc& f, std::string_view text);
// Fills the field with c; returns flen.
std::uint16_t field_fill(const fld_desc& f, char c);
// Copies flen(dest) bytes of the source field's bytes into dest unchanged; returns flen(dest).
std::uint16_t field_set_bytes(const fld_desc& dest, const fld_desc& source);

// Formats a number for a numeric field: type & 3Fh columns with (type & 3C0h) >> 6 decimals, a sign
// column when type & 1800h ('+' blank with 800h), zero fill with 400h. A value too large for the field
// loses its last digits and shows its leading ones; a field too narrow for its decimals shows fewer
// decimals; infinity and NaN fill the field with '*'. Writes the columns and a terminator, cut to
// `out`, and returns the text.
std::string_view format_number(double value, std::span<char> out, std::uint16_t type);

// Stores the value into a numeric field (type bit 4000h, else the fatal stop "storef"): its columns,
// no terminator.
void storef(const fld_desc& f, double value);
// Reads a numeric field (type bit 4000h, else the fatal stop "loadf"): a '-' in column 1 makes it
// negative; at most 23 columns are read.
double loadf(const fld_desc& f);

// Bit n of a bit set (bit n & 7 of byte n >> 3).
int bit_test(std::span<const std::uint8_t> set, unsigned n);
void bit_set(std::span<std::uint8_t> set, unsigned n, bool on);
// The w bits of value whose highest is bit p, shifted down.
std::uint32_t bit_field(std::uint32_t value, unsigned p, unsigned w);
void clear_bytes(std::span<char> bytes);
// Removes n characters at pos of a terminated text; the rest, terminator included, moves left.
char* delete_chars(std::span<char> text, std::size_t pos, std::size_t n);

// The form-input editor.

// A key handler: called with the key code while the editor runs.
using edit_handler = void (*)(int key);
// A row of a field's key table; a row with key 0 ends it. Key codes: an extended key by its scan code;
// a control character not in the allowed set by its own code; any other character not in the allowed
// set as code + 256; key_field_full when the field's last position has just been filled; key_refused
// for a key refused by the numeric rules or typed into a full field (and for every key without a row).
struct edit_key {
    int key = 0;
    edit_handler handler = nullptr;
};
inline constexpr int key_field_full = 254;
inline constexpr int key_refused = 255;

// The set of character codes that may be typed: 256 bits.
using char_set = std::array<std::uint8_t, 32>;

// One input field: its field, its place in the viewport (1-based), its attributes when not being
// edited and while being edited, the characters that may be typed and its key table.
struct edit_field {
    const fld_desc* fld = nullptr;
    std::int16_t row = 0;
    std::int16_t col = 0;
    std::uint16_t normal_attr = 0;
    std::uint16_t active_attr = 0;
    const char_set* allowed = nullptr;
    const edit_key* keys = nullptr;
};

// A form: its input fields in order.
struct input_form {
    std::span<const edit_field* const> fields;
};

// The edit buffer's size: a field edited or shown holds at most 80 characters on the screen.
inline constexpr std::size_t edit_buffer_size = 82;

// Shows the field's bytes (at most 80) in its normal attribute; the edit buffer is kept. Reads only
// fld, row, col and normal_attr.
void show_field_text(const edit_field& f);
// Prints the edit buffer at the field's place in `attribute`, padded to the smaller of flen and 80.
void edit_show_field(const edit_field& f, int attribute);
// Loads and shows every field in its normal attribute; the edit buffer is kept.
void edit_show_all(const input_form& form);
// The field's bytes into the edit buffer, terminated / the edit buffer's first flen bytes into it.
void edit_load_field(const edit_field& f);
void edit_store_field(const edit_field& f);
// The edit buffer (for key handlers and tests).
std::span<char, edit_buffer_size> edit_buffer();
// The cursor position in the edit buffer when the handler was called.
int edit_position();
// The field's index in the current form; a field not in it ends the program with "getfldnr".
int getfldnr(const edit_field& f);

// Commands of key handlers; every command makes the line editor return.
inline constexpr int edit_run_form = 0;  // form, start field: a nested edit_form; returns its end code
inline constexpr int edit_goto = 1;      // field: makes it current
inline constexpr int edit_move = 2;      // value: the field value places further, clamped to the form
inline constexpr int edit_store = 3;     // stores the edit buffer into the current field and shows it
inline constexpr int edit_end = 4;       // value: ends the form with this code
struct edit_args {
    const input_form* form = nullptr;
    const edit_field* field = nullptr;
    int value = 0;
};
int edit_command(int command, const edit_args& args = {});

// Runs the form from `start` (null: its first field) until a handler ends it; returns the end code.
// Forms nest: the previous form, field and edit buffer are restored afterwards.
int edit_form(const input_form& form, const edit_field* start);
// The line editor over the edit buffer at viewport row/col, from position `start`, for a field of
// `type`.
void edit_line(int row, int col, int start, std::uint16_t type);
// Returns the opposite mode (true = insert) and sets its cursor shape.
bool edit_toggle_insert(bool insert);
// The row of the current field's key table for `key`, or -1.
int edit_find_key(int key);
// 1 for a numeric field with a sign column (the first position the cursor may take), else 0.
int edit_sign_start();
// The edit buffer's number normalised: leading blanks from the second character become '0', then read
// and written back with format_number.
void edit_normalise_number(std::uint16_t type);
