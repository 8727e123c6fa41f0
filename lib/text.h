// Texts as bytes: where a text held in a fixed buffer ends (at its first zero byte), the filling of a
// fixed-width field with blanks, and the case of the letters A-Z, the only letters whose case every
// code page of the data agrees on.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

// The text up to its first zero byte, or the whole of it when it has none.
constexpr std::string_view up_to_zero(std::string_view s) {
    return s.substr(0, std::min(s.find('\0'), s.size()));
}
constexpr std::string_view up_to_zero(std::span<const char> s) {
    return up_to_zero(std::string_view(s.data(), s.size()));
}

// Fills a fixed-width field: the source up to its end or a zero byte, at most dest.size() bytes, then
// blanks up to dest.size(). Writes exactly dest.size() bytes and no terminator. Record titles, list
// fields and placeholder texts are filled this way.
constexpr std::span<char> copy_padded(std::span<char> dest, std::string_view source) {
    const std::size_t n = std::min(up_to_zero(source).size(), dest.size());
    std::copy_n(source.begin(), n, dest.begin());
    std::fill(dest.begin() + static_cast<std::ptrdiff_t>(n), dest.end(), ' ');
    return dest;
}

// a-z as A-Z, and A-Z as a-z; every other byte stays as it is.
constexpr char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the case of A-Z.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upper_ascii(x) == upper_ascii(y);
           });
}
