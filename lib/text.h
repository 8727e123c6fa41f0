// Texts as bytes: where a text held in a fixed buffer ends (at its first zero byte), and the case of
// the letters A-Z, the only letters whose case every code page of the data agrees on.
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
