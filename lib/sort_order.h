// The sort-order file: fixed-size records, each serving a set of codes (ZOR04 looks one up by the
// practice's district office) and holding four sort definitions, one per billing kind. Loading the
// record for a code, selecting one of its definitions as the current one, and showing its text.
//
// A record is 1192 bytes: 16 signed code bytes, a 32-byte name, four definitions of 286 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::size_t sort_order_record_size = 1192;
inline constexpr std::size_t sort_order_header_size = 48;
inline constexpr std::size_t sort_def_size = 286;
inline constexpr int sort_def_count = 4;
inline constexpr int sort_code_slots = 16;  // the last code byte 0xFF is in slot 15 at the latest
inline constexpr int case_subtype_count = 13;

// One step of building a sort key: a code character and its width.
struct sort_code {
    std::uint8_t code = 0xFF;
    std::int8_t width = 0;
};
inline constexpr std::uint8_t sort_code_end = 0xFF;

// One sort definition, as its bytes say:
//   0 display text (60 bytes, zero-terminated); 60 sixteen {code, width} pairs ended by code 0xFF;
//   92 a kind byte per case subtype 0-12; 220 two linking characters per case subtype (byte 220
//   non-zero switches the linking of one patient's cases on); 284 signed compare length; 285 flags
//   (bit 0: the patient's status takes part in the linking).
struct sort_def {
    std::array<std::uint8_t, sort_def_size> bytes{};

    std::string_view text() const;
    // The number of codes before the end mark (at most 15), and code i of them.
    int code_count() const;
    sort_code code(int i) const {
        return {bytes[60 + 2 * static_cast<std::size_t>(i)],
                static_cast<std::int8_t>(bytes[61 + 2 * static_cast<std::size_t>(i)])};
    }
    std::uint8_t kind(int subtype) const { return bytes[92 + static_cast<std::size_t>(subtype)]; }
    // The two linking characters of a case subtype.
    std::array<char, 2> link_chars(int subtype) const {
        const auto at = 220 + 2 * static_cast<std::size_t>(subtype);
        return {static_cast<char>(bytes[at]), static_cast<char>(bytes[at + 1])};
    }
    bool linking() const { return bytes[220] != 0; }
    std::int8_t compare_length() const { return static_cast<std::int8_t>(bytes[284]); }
    bool status_in_link() const { return (bytes[285] & 1) != 0; }
};

inline constexpr std::size_t sort_order_body_size = sort_order_record_size - sort_order_header_size;

// What load_sort_order found for a practice: the four definitions of the record that serves its code,
// and the definition selected of them (its copy and its number). Its owner passes it along.
struct sort_order {
    std::array<std::uint8_t, sort_order_body_size> body{};
    bool loaded = false;
    sort_def current;
    int number = 0;

    // The current definition's status flag (bit 0 of byte 285), as 0 or 1.
    int status_flag() const { return current.status_in_link() ? 1 : 0; }
};

// Searches the file for the first whole record serving `code` (a code byte read as signed equal to
// it); keeps its four definitions in `order` and puts its name (at most 32 characters) into `name`. 0
// found, -1 when the file cannot be opened or read, or no record serves the code.
int load_sort_order(sort_order& order, std::int16_t code, std::string_view path, std::string& name);

// Makes definition k (0-3) of the loaded record current and returns its compare length. A k outside
// 0-3 keeps the current definition (and returns its compare length).
int select_sort_order(sort_order& order, int k);

// Writes the current definition's text at (1, 1) of the viewport, in the attribute of the cell there.
void show_sort_order(const sort_order& order);
