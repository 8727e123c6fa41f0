#include "lib/german.h"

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
        const auto k = din_letters.find(c);
        if (k != std::string_view::npos) c = german_letters[k];
    }
}

unsigned find_foreign_char(std::string_view text) {
    for (const char c : text) {
        if (c == '\0') break;
        if (byte_of(c) >= 0x80 && german_letters.find(c) == std::string_view::npos) return byte_of(c);
    }
    return 0;
}

int compare_folded(const char* a, const char* b, std::size_t n) {
    return compare_through<fold_table>(a, b, n);
}

int compare_folded_din(const char* a, const char* b, std::size_t n) {
    return compare_through<fold_table_din>(a, b, n);
}
