// The sort key of a case: built from the case record by the sort codes of the sort definition that
// the data package's header chose, together with the values the lists print of the case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "zor04/record.h"
#include "zor04/work_records.h"

namespace zor04 {

// Offsets inside one sort definition of the sort-order file (286 bytes).
namespace sort_def_at {
inline constexpr std::size_t codes = 60;  // pairs {code, signed width}, ended by the code 0xFF
inline constexpr std::size_t max_pairs = 16;
inline constexpr std::size_t kind_bytes = 92;   // one per kind of case 0-12
inline constexpr std::size_t link_chars = 220;  // two per kind of case; the first one non-zero: link
inline constexpr std::size_t compare_length = 284;
inline constexpr std::size_t flags = 285;  // bit 0: the status takes part in the linking
inline constexpr std::size_t size = 286;
}  // namespace sort_def_at

// Sort codes with a meaning of their own; every other code writes one bit of the kind byte.
namespace sort_code {
inline constexpr std::uint8_t end = 0xFF;
inline constexpr std::uint8_t quarter_letter = 'd';  // blank, or '@' + offset
inline constexpr std::uint8_t quarter_up = 'e';      // blank + offset
inline constexpr std::uint8_t quarter_down = 'f';    // blank - offset
inline constexpr std::uint8_t quarter_byte = 'g';    // blank, or the byte -offset
inline constexpr std::uint8_t insurer = 'x';         // "%07ld" of the insurer key and a zero byte
inline constexpr std::uint8_t skip = 'y';
inline constexpr std::uint8_t skip_too = '~';
inline constexpr std::uint8_t status = '|';  // '0' + the status bits
inline constexpr std::uint8_t name = '}';    // name and first name, 38 bytes
}  // namespace sort_code

// The definition that serves the cases after a data package header, and what follows from it.
struct SortChoice {
    std::array<std::uint8_t, sort_def_at::size> def{};
    std::int16_t sort_variant = 0;    // 0-3, also names the billing kind in the lists
    std::int16_t compare_length = 0;  // leading key-record bytes that make one group, 0-75
    std::int16_t key_width = 0;       // where the name stands in the key
    bool status_links = false;        // the status takes part in the linking
    // The codes stay inside the 58 key bytes, end within 16 pairs and place the name: a definition
    // that does not is no definition for a case.
    bool valid = false;

    bool links_patients() const { return def[sort_def_at::link_chars] != 0; }
    std::uint8_t link_char(std::uint8_t subtype, int which) const {
        return def[sort_def_at::link_chars + 2u * subtype + static_cast<std::size_t>(which)];
    }
};

// Takes definition `def` as the current one: its compare length (cut to the key), the place of the
// name and whether it is valid.
void choose_sort_definition(SortChoice& choice, std::span<const std::uint8_t, sort_def_at::size> def,
                            std::int16_t sort_variant);

// The sort variant of a data package: 0 for a package that is not split (9205 = 1), else its number
// 9206; a number outside 0-3 counts as 0.
std::int16_t sort_variant_of(std::string_view split_flag, std::string_view package_number);

// The billing quarter Q + 4 * YY from field 9204 (quarter digit, then the two-digit year).
std::int16_t billing_quarter_of(std::string_view value);

// A line's content as the second pass takes it: at most 59 characters, without its line feed.
std::string_view field_text(const line_table& lines, int index);
// The content of the first line from index 2 on with that field number, or an empty text.
std::string_view record_field(const line_table& lines, int field_number);

// Builds the key record of the case record in `lines` with the valid definition `choice`.
void build_case_key(const line_table& lines, std::int16_t record_type, std::int16_t billing_quarter,
                    const SortChoice& choice, kvkey_record& out);

}  // namespace zor04
