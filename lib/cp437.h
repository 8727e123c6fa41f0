// Texts are written in UTF-8 in the source and become code page 437 at compile time:
// "Prüfung"_cp437 is the bytes the screen and the files hold. A character that code page 437 lacks
// does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/codepage.h"

namespace cp437_detail {

template <std::size_t N>
struct Utf8Text {
    char bytes[N]{};
    constexpr Utf8Text(const char (&s)[N]) {  // NOLINT(google-explicit-constructor)
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

// Decodes UTF-8; a malformed sequence is a compile error through the throw in a constant expression.
template <std::size_t N>
constexpr std::size_t encoded_length(const char (&s)[N]) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < N;) {
        const auto b = static_cast<unsigned char>(s[i]);
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ++n;
    }
    return n;
}

// A code-page-437 text with its terminator; converts to std::string_view and to a C string.
template <std::size_t N>
struct Text {
    std::array<char, N + 1> bytes{};
    constexpr std::string_view view() const { return {bytes.data(), N}; }
    constexpr operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
    constexpr const char* c_str() const { return bytes.data(); }
    constexpr std::size_t size() const { return N; }
};

template <Utf8Text S>
constexpr auto encode() {
    constexpr std::size_t n = encoded_length(S.bytes);
    Text<n> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
        const auto b = static_cast<unsigned char>(S.bytes[i]);
        char32_t c = 0;
        int more = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC0 && b < 0xE0) {
            c = b & 0x1Fu;
            more = 1;
        } else if (b >= 0xE0 && b < 0xF0) {
            c = b & 0x0Fu;
            more = 2;
        } else if (b >= 0xF0 && b < 0xF8) {
            c = b & 0x07u;
            more = 3;
        } else {
            throw "malformed UTF-8";
        }
        ++i;
        for (; more > 0; --more, ++i) c = (c << 6) | (static_cast<unsigned char>(S.bytes[i]) & 0x3Fu);
        const int byte = b < 0x80 ? static_cast<int>(b) : host::cp437_byte(c);
        if (byte < 0) throw "character not in code page 437";
        out.bytes[o++] = static_cast<char>(byte);
    }
    out.bytes[o] = '\0';
    return out;
}

template <Utf8Text S>
inline constexpr auto encoded = encode<S>();

}  // namespace cp437_detail

// "Prüfung"_cp437: the code-page-437 bytes of a UTF-8 literal, fixed at compile time.
template <cp437_detail::Utf8Text S>
constexpr const auto& operator""_cp437() {
    return cp437_detail::encoded<S>;
}
