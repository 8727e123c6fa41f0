/*
 * Answers questions about a field marker from constant tables: class tests go through a 16-bit
 * mask, texts and characters through one text table, and combinations through a three-way table.
 * Nothing here holds state, so the functions can be called in any order. Each checks its marker's
 * range before indexing or shifting, and a marker outside the range gets a neutral answer instead
 * of an error.
 */
#include "zor10/tevql04/markers.h"

#include <array>

#include "lib/cp437.h"

namespace zor10 {
namespace {

// Sizes both tables and bounds the checks; the class masks are 16 bits wide, so they have room for
// marker numbers up to 15.
constexpr int marker_count = 15;

constexpr bool in_range(std::int16_t m) {
    return m >= 0 && m < marker_count;
}

// One bit per marker for each class.
constexpr std::uint16_t bits(std::initializer_list<int> markers) {
    // The shift binds tighter than the or: {1, 2, 3} gives 2 | 4 | 8 = 14.
    std::uint16_t b = 0;
    for (const int m : markers) b = static_cast<std::uint16_t>(b | 1u << m);
    return b;
}

constexpr std::int16_t in_class(std::uint16_t set, std::int16_t m) {
    // The range test must come first, since shifting by a negative m is undefined.
    return in_range(m) && (set >> m & 1u) ? 1 : 0;
}

// In code page 437 the second character is the single byte 0xF1, so this text is two bytes long
// like the others.
constexpr std::string_view colon_plus_minus = ":±"_cp437;

constexpr std::array<std::string_view, marker_count> marker_texts{"",
                                                                  "!!",
                                                                  "%!",
                                                                  ":!",
                                                                  "--",
                                                                  "%-",
                                                                  ":-",
                                                                  "++",
                                                                  "%+",
                                                                  ":+",
                                                                  "&&",
                                                                  "%&",
                                                                  ":&",
                                                                  colon_plus_minus,
                                                                  colon_plus_minus};

// The mark "keep": the result is the marker looked up.
constexpr std::int8_t k = 99;

// Indexed [a][b][c]. A cell of -1 is returned as it stands and is no marker: a 0, b 2, c 13 gives
// -1. Markers 13 and 14 share a text but not their cells: with a 0, b 1 they give 7 and 8.
constexpr std::int8_t combination[3][4][marker_count] = {
    {
        {1, 1, 1, 1, k, k, k, 7, 7, 7, k, k, k, k, k},
        {4, 10, 10, 10, 0, 0, 0, -1, -1, -1, 1, 1, 1, 7, 8},
        {0, 1, 2, 2, 4, 5, 5, 7, 8, 8, 10, 11, 11, -1, -1},
        {0, 1, 2, 0, 4, 5, 0, 7, 8, -1, 10, 11, 11, 7, 8},
    },
    {
        {2, 2, 2, 2, k, k, k, 8, 8, 8, k, k, k, k, k},
        {5, 11, 11, 11, 0, 0, 0, -1, -1, -1, 1, 2, 3, -1, -1},
        {8, k, k, k, k, k, k, k, k, k, k, k, k, k, k},
        {k, k, k, k, k, k, k, k, k, k, k, k, k, k, k},
    },
    {
        {3, 3, 3, 3, k, k, k, 9, 9, 9, k, k, k, k, k},
        {6, 12, 12, 12, 6, 6, 6, 13, 14, 14, 3, 3, 3, k, k},
        {9, k, k, k, k, k, k, k, k, k, k, k, k, k, k},
        {k, k, k, k, k, k, k, k, k, k, k, k, k, k, k},
    },
};

}  // namespace

std::int16_t is_marker_bang(std::int16_t m) {
    return in_class(bits({1, 2, 3}), m);
}
std::int16_t is_marker_minus(std::int16_t m) {
    return in_class(bits({4, 5, 6, 13, 14}), m);
}
std::int16_t is_marker_plus(std::int16_t m) {
    return in_class(bits({7, 8, 9}), m);
}
std::int16_t is_marker_amp(std::int16_t m) {
    return in_class(bits({10, 11, 12}), m);
}
std::int16_t is_marker_skip(std::int16_t m) {
    return in_class(bits({4, 5, 6, 10, 11, 12, 13, 14}), m);
}
std::int16_t is_marker_colon(std::int16_t m) {
    return in_class(bits({3, 6, 9, 12, 13, 14}), m);
}

std::string_view get_marker_text(std::int16_t m, std::int16_t blank) {
    if (m == 0 && blank) return "  ";
    return in_range(m) ? marker_texts[static_cast<std::size_t>(m)] : std::string_view{};
}

std::int16_t get_marker_char(std::int16_t m, std::int16_t blank) {
    // Marker 0 must leave here, because its text is empty and has no second character to read
    // below.
    if (m == 0) return blank ? ' ' : 0;
    if (!in_range(m)) return 0;
    // The cast makes byte 0xF1 come out as -15, whether or not plain char is signed.
    return static_cast<signed char>(marker_texts[static_cast<std::size_t>(m)][1]);
}

std::int16_t get_marker_byte(std::int16_t m) {
    // Without this case both would give -15.
    if (m == 13 || m == 14) return -1;
    return get_marker_char(m, 0);
}

// The group's variants are lost on a round trip: marker 5 has the character '-', which leads back
// to 4.
std::int16_t get_marker_of_char(std::int16_t c) {
    switch (c) {
        case '!':
            return 1;
        case '-':
            return 4;
        case '+':
            return 7;
        case '&':
            return 10;
        default:
            return 0;
    }
}

std::int16_t combine_markers(std::int16_t a, std::int16_t b, std::int16_t c) {
    // Guards the table index; c = 32, for example, comes back as 32.
    if (a < 0 || a > 2 || b < 0 || b > 3 || !in_range(c)) return c;
    const std::int8_t cell = combination[a][b][c];
    // With a 0, b 0, marker 4 meets a keep cell and stays 4, while marker 0 becomes 1.
    return cell == k ? c : cell;
}

}  // namespace zor10
