// Fields: fixed-width pieces of record data described by a descriptor of where their bytes lie and what
// kind of value they hold. Measuring, copying texts in and out, storing numbers as text and reading
// them back, and the bit sets and byte texts that go with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A field's type: its class in the top three bits, then its further bits.
using fld_type = std::uint16_t;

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

// Where a type keeps its size: a text's bytes, a number's columns and decimals.
inline constexpr std::uint16_t bytes_mask = 0x03FF;
inline constexpr std::uint16_t columns_mask = 0x003F;
inline constexpr std::uint16_t decimals_mask = 0x03C0;
inline constexpr unsigned decimals_shift = 6;
inline constexpr std::uint16_t real_bytes = 8;

// A number type's columns, and its decimals.
constexpr std::size_t columns(fld_type type) {
    return type & columns_mask;
}
constexpr unsigned decimals(fld_type type) {
    return static_cast<unsigned>((type & decimals_mask) >> decimals_shift);
}

// A numeric text type of `cols` columns (0-63) with `dec` decimals (0-15) and further bits.
constexpr fld_type number_type(unsigned cols, unsigned dec, fld_type bits = 0) {
    return static_cast<fld_type>(number | bits | ((dec << decimals_shift) & decimals_mask) |
                                 (cols & columns_mask));
}
// A text type of `bytes` bytes (0-1023) and further bits.
constexpr fld_type text_type(unsigned bytes, fld_type bits = 0) {
    return static_cast<fld_type>(text | bits | (bytes & bytes_mask));
}
}  // namespace fld

// A field: its bytes and its type. The bytes belong to the caller and hold flen() of them.
struct fld_desc {
    char* data = nullptr;
    fld_type type = 0;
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
std::string_view format_number(double value, std::span<char> out, fld_type type);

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
