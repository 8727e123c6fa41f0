// The one reader of leading decimal numbers: leading blanks and one sign are skipped, digits are read up
// to the first other character, and a text without leading digits reads as 0. Both integer widths wrap
// like the 16- and 32-bit arithmetic of the data's home machine.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

// Where the leading white space of `text` ends: blanks, tabs, line ends, vertical tabs and form feeds.
constexpr std::size_t leading_space_end(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    return i;
}

// Reads the leading number of `text` (which may end at a zero byte) into 32 bits, wrapping.
constexpr std::int32_t leading_long(std::string_view text) {
    std::size_t i = leading_space_end(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

// The same number taken as 16 bits.
constexpr std::int16_t leading_int(std::string_view text) {
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(leading_long(text))));
}

// True when the byte is a decimal digit.
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a real number as the C library's atof does, whatever the locale: leading white space, an
// optional sign, digits with a point and an exponent. A text without such a number (a lone sign
// included) reads as plus zero.
inline double leading_real(std::string_view text) {
    std::size_t i = leading_space_end(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0.0;
    const char* begin = text.data() + i;
    const auto [end, ec] =
        std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end == begin) return 0.0;
    return negative ? -value : value;
}
