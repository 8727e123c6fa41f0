#include "lib/german.h"

#include <algorithm>
#include <cstring>

#include "lib/cp437.h"

namespace {

// The seven German letters of code page 437 and their 7-bit forms, in the same order.
constexpr std::string_view german_letters = "ÄÖÜäöüß"_cp437;
constexpr std::string_view din_letters = "[\\]{|}~";
constexpr std::string_view german_bases = "aouaous";

constexpr std::uint8_t byte_of(char c) {
    return static_cast<std::uint8_t>(c);
}

constexpr std::array<std::uint8_t, 256> make_fold(bool din) {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i);
    for (std::size_t c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c + ('a' - 'A'));
    for (std::size_t k = 0; k < german_letters.size(); ++k) {
        t[byte_of(german_letters[k])] = byte_of(german_bases[k]);
        if (din) t[byte_of(din_letters[k])] = byte_of(german_bases[k]);
    }
    return t;
}

// Every byte as itself, but the seven 7-bit letters as their code-page-437 letters.
constexpr std::array<std::uint8_t, 256> make_din_to_german() {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i);
    for (std::size_t k = 0; k < din_letters.size(); ++k)
        t[byte_of(din_letters[k])] = byte_of(german_letters[k]);
    return t;
}
constexpr std::array<std::uint8_t, 256> din_to_german = make_din_to_german();

// The texts are looked at eight bytes at a time; a word in which no byte needs a look of its own is
// passed over whole.
constexpr std::size_t word_size = sizeof(std::uint64_t);

using german_words::maybe_din_letter;
using german_words::zero_or_high;

std::uint64_t load_word(const char* at) {
    std::uint64_t w = 0;
    std::memcpy(&w, at, word_size);
    return w;
}

// Non-zero when a byte of the word needs a look of its own in the conversion from the 7-bit forms.
constexpr std::uint64_t needs_din_look(std::uint64_t w) {
    return zero_or_high(w) | maybe_din_letter(w);
}

template <const std::array<std::uint8_t, 256>& table>
int compare_through(const char* a, const char* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        const int fa = table[byte_of(a[k])];
        const int fb = table[byte_of(b[k])];
        if (fa != fb) return fa - fb;
    }
    return 0;
}

// The first place from `i` on where a word of the text holds a byte that `needs` marks, or the text's
// size when none does. The bytes after the last whole word are looked at as the word that ends the
// text.
template <class Needs>
std::size_t skip_quiet_words(std::string_view text, std::size_t i, Needs needs) {
    while (i + word_size <= text.size() && needs(load_word(text.data() + i)) == 0) i += word_size;
    if (i + word_size > text.size() && text.size() >= word_size &&
        needs(load_word(text.data() + text.size() - word_size)) == 0)
        return text.size();
    return i;
}

}  // namespace

constinit const std::array<std::uint8_t, 256> fold_table = make_fold(false);
constinit const std::array<std::uint8_t, 256> fold_table_din = make_fold(true);

std::size_t din_to_cp437(std::span<char> text) {
    const std::string_view view(text.data(), text.size());
    for (std::size_t i = 0; (i = skip_quiet_words(view, i, needs_din_look)) < text.size();) {
        for (const std::size_t end = std::min(i + word_size, text.size()); i < end; ++i) {
            const char c = text[i];
            if (c == '\0') return i;
            text[i] = static_cast<char>(din_to_german[byte_of(c)]);
        }
    }
    return text.size();
}

TextScan scan_foreign_chars(std::string_view text) {
    for (std::size_t i = 0; (i = skip_quiet_words(text, i, zero_or_high)) < text.size();) {
        for (const std::size_t end = std::min(i + word_size, text.size()); i < end; ++i) {
            const char c = text[i];
            if (c == '\0') return {i, 0};
            if (byte_of(c) >= 0x80 && german_letters.find(c) == std::string_view::npos) {
                return {i + strnlen(text.data() + i, text.size() - i), byte_of(c)};
            }
        }
    }
    return {text.size(), 0};
}

unsigned find_foreign_char(std::string_view text) {
    return scan_foreign_chars(text).foreign;
}

int compare_folded(const char* a, const char* b, std::size_t n) {
    return compare_through<fold_table>(a, b, n);
}

int compare_folded_din(const char* a, const char* b, std::size_t n) {
    return compare_through<fold_table_din>(a, b, n);
}
