// German letters: the 7-bit national forms of DIN 66003 converted to code page 437, the search for
// bytes above 7Fh that are not German letters, and comparisons that fold case and the German letters
// onto their base letters, so that "MÜLLER", "Müller" and "muller" compare as one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The value each byte is compared as: A-Z as a-z, ä Ä as a, ö Ö as o, ü Ü as u, ß as s; every other byte
// as itself.
extern const std::array<std::uint8_t, 256> fold_table;
// fold_table with the seven 7-bit letters '[' '\' ']' '{' '|' '}' '~' folded as well.
extern const std::array<std::uint8_t, 256> fold_table_din;

// Replaces each of the seven 7-bit letters by its code-page-437 letter, up to the end or a zero byte;
// returns the length of the text up to there.
std::size_t din_to_cp437(std::span<char> text);
inline void din_to_cp437(std::string& text) {
    din_to_cp437(std::span<char>(text.data(), text.size()));
}

// The search and the conversion look at a text eight bytes at a time, a word as a load from memory
// gives it. In each of these results the high bit of a byte is set for every byte that needs a look
// of its own, and may be set for a byte above one of those.
namespace german_words {
constexpr std::uint64_t every_byte(std::uint8_t b) {
    return 0x0101010101010101ULL * b;
}
// The bytes 0 and from 80h up: what the search for foreign characters looks at.
constexpr std::uint64_t zero_or_high(std::uint64_t w) {
    return ((w - every_byte(1)) | w) & every_byte(0x80);
}
// The bytes below 80h that may be a 7-bit letter: with bit 5 set, '[' '\' ']' read as '{' '|' '}', and a
// byte from '{' to '~' is one of them or '^', which the byte's own look passes.
constexpr std::uint64_t maybe_din_letter(std::uint64_t w) {
    const std::uint64_t x = (w | every_byte(0x20)) & every_byte(0x7F);
    return (x + every_byte(0x80 - '{')) & ~(x + every_byte(0x80 - 0x7F)) & every_byte(0x80);
}
// What the search looks at, and for a 7-bit text what the conversion looks at as well.
constexpr std::uint64_t looked_at(std::uint64_t w, bool seven_bit) {
    return zero_or_high(w) | (seven_bit ? maybe_din_letter(w) : 0);
}
}  // namespace german_words

// The first byte from 80h up (to the end or a zero byte) that is not one of the seven German letters
// of code page 437; 0 when there is none.
unsigned find_foreign_char(std::string_view text);

// find_foreign_char and the length of the text up to its end or its first zero byte, in one look.
struct TextScan {
    std::size_t length = 0;
    unsigned foreign = 0;
};
TextScan scan_foreign_chars(std::string_view text);

// Compares exactly n bytes of a and b after folding (zero bytes compare like any other): 0 when equal,
// else the difference of the folded bytes at the first position where they differ (-255..255).
int compare_folded(const char* a, const char* b, std::size_t n);
// The same through fold_table_din.
int compare_folded_din(const char* a, const char* b, std::size_t n);

inline int compare_folded(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    return compare_folded(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n);
}
inline int compare_folded_din(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    return compare_folded_din(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n);
}
