#include "lib/german.h"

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

// Each byte as din_to_cp437 leaves it.
constexpr std::array<std::uint8_t, 256> make_din_map() {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i);
    for (std::size_t k = 0; k < din_letters.size(); ++k)
        t[byte_of(din_letters[k])] = byte_of(german_letters[k]);
    return t;
}
constexpr std::array<std::uint8_t, 256> din_map = make_din_map();

// The bytes from 80h up that are not German letters.
constexpr std::array<bool, 256> make_foreign() {
    std::array<bool, 256> t{};
    for (std::size_t i = 0x80; i < t.size(); ++i) t[i] = true;
    for (const char c : german_letters) t[byte_of(c)] = false;
    return t;
}
constexpr std::array<bool, 256> foreign = make_foreign();

// Eight bytes at once: true when each of them lies in 01h..7Fh, neither a zero byte nor one from 80h up.
constexpr std::uint64_t low_bits = 0x0101010101010101U;
constexpr std::uint64_t high_bits = 0x8080808080808080U;
bool all_plain(const char* at) {
    std::uint64_t w = 0;
    std::memcpy(&w, at, sizeof w);
    return ((w | ((w - low_bits) & ~w)) & high_bits) == 0;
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

}  // namespace

constinit const std::array<std::uint8_t, 256> fold_table = make_fold(false);
constinit const std::array<std::uint8_t, 256> fold_table_din = make_fold(true);

void din_to_cp437(std::span<char> text) {
    for (char& c : text) {
        if (c == '\0') break;
        c = static_cast<char>(din_map[byte_of(c)]);
    }
}

unsigned find_foreign_char(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Most of a line is 7-bit text, which is passed over eight bytes at a time.
        if (i + sizeof(std::uint64_t) <= text.size() && all_plain(text.data() + i)) {
            i += sizeof(std::uint64_t);
            continue;
        }
        const std::uint8_t b = byte_of(text[i]);
        if (b == 0) break;
        if (foreign[b]) return b;
        ++i;
    }
    return 0;
}

int compare_folded(const char* a, const char* b, std::size_t n) {
    return compare_through<fold_table>(a, b, n);
}

int compare_folded_din(const char* a, const char* b, std::size_t n) {
    return compare_through<fold_table_din>(a, b, n);
}
