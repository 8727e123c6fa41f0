// Terminal input decoded into keys of the keyboard BIOS.
#include "platform/key_decoder.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/codepage.h"

namespace host::detail {
namespace {

constexpr char esc_byte = 0x1B;

// Scan codes of the keyboard BIOS.
namespace scan {
constexpr std::uint8_t esc = 1, backspace = 14, tab = 15, enter = 28;
constexpr std::uint8_t f1 = 59, f11 = 133, f12 = 134;  // F1-F10 are 59-68
constexpr std::uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                       page_down = 81, insert = 82, del = 83;
// The cursor block with Ctrl.
constexpr std::uint8_t ctrl_left = 0x73, ctrl_right = 0x74, ctrl_end = 0x75, ctrl_page_down = 0x76,
                       ctrl_home = 0x77, ctrl_page_up = 0x84;
}  // namespace scan

// The modifier parameter of the xterm-style sequences (1 + Shift 1 + Alt 2 + Ctrl 4) for Ctrl alone.
constexpr std::string_view ctrl_modifier = "5";

constexpr BiosKey extended(std::uint8_t code) {
    return {0, code};
}
constexpr BiosKey enter_key{13, scan::enter};
constexpr BiosKey esc_key{27, scan::esc};
constexpr BiosKey backspace_key{8, scan::backspace};

// Scan codes of the characters of a US keyboard, shifted or not.
constexpr std::array<std::uint8_t, 128> char_scan = [] {
    std::array<std::uint8_t, 128> t{};
    const auto row = [&t](std::string_view plain, std::string_view shifted, std::uint8_t first) {
        for (std::size_t i = 0; i < plain.size(); ++i) {
            t[static_cast<std::size_t>(plain[i])] = static_cast<std::uint8_t>(first + i);
            t[static_cast<std::size_t>(shifted[i])] = static_cast<std::uint8_t>(first + i);
        }
    };
    row("1234567890-=", "!@#$%^&*()_+", 2);
    row("qwertyuiop[]", "QWERTYUIOP{}", 16);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", 30);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", 43);
    t[' '] = 57;
    return t;
}();

Decoded take(std::size_t used, BiosKey key) {
    return {used, key, false};
}
Decoded drop(std::size_t used) {
    return {used, std::nullopt, false};
}

std::optional<BiosKey> tilde_key(std::string_view params) {
    int n = 0;
    for (const char c : params) {
        if (c < '0' || c > '9') return std::nullopt;  // a modifier: not a key of the BIOS
        n = n * 10 + (c - '0');
        if (n > 99) return std::nullopt;
    }
    switch (n) {
        case 1:
        case 7:
            return extended(scan::home);
        case 2:
            return extended(scan::insert);
        case 3:
            return extended(scan::del);
        case 4:
        case 8:
            return extended(scan::end);
        case 5:
            return extended(scan::page_up);
        case 6:
            return extended(scan::page_down);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return extended(static_cast<std::uint8_t>(scan::f1 + n - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return extended(static_cast<std::uint8_t>(scan::f1 + 5 + n - 17));
        case 23:
            return extended(scan::f11);
        case 24:
            return extended(scan::f12);
        default:
            return std::nullopt;
    }
}

// The key of a final byte shared by CSI and SS3 sequences (cursor block and F1-F4).
std::optional<BiosKey> final_key(char f) {
    switch (f) {
        case 'A':
            return extended(scan::up);
        case 'B':
            return extended(scan::down);
        case 'C':
            return extended(scan::right);
        case 'D':
            return extended(scan::left);
        case 'H':
            return extended(scan::home);
        case 'F':
            return extended(scan::end);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return extended(static_cast<std::uint8_t>(scan::f1 + (f - 'P')));
        default:
            return std::nullopt;
    }
}

// The key of the cursor block with Ctrl, for the keys that have one in the BIOS; nothing for others
// (Ctrl-Up and Ctrl-Down among them).
std::optional<BiosKey> with_ctrl(std::optional<BiosKey> plain) {
    if (!plain || plain->ch != 0) return std::nullopt;
    struct Pair {
        std::uint8_t plain;
        std::uint8_t ctrl;
    };
    static constexpr std::array<Pair, 6> pairs = {{
        {scan::left, scan::ctrl_left},
        {scan::right, scan::ctrl_right},
        {scan::end, scan::ctrl_end},
        {scan::page_down, scan::ctrl_page_down},
        {scan::home, scan::ctrl_home},
        {scan::page_up, scan::ctrl_page_up},
    }};
    for (const Pair& p : pairs) {
        if (p.plain == plain->scan) return extended(p.ctrl);
    }
    return std::nullopt;
}

// A CSI sequence with its parameters "<n>;<modifier>" (xterm, tmux): Ctrl alone gives the key with Ctrl,
// every other modifier no key.
std::optional<BiosKey> modified_key(std::string_view params, char f) {
    const auto semicolon = params.find(';');
    if (semicolon == std::string_view::npos || params.substr(semicolon + 1) != ctrl_modifier)
        return std::nullopt;
    const std::string_view n = params.substr(0, semicolon);
    if (f == '~') return with_ctrl(tilde_key(n));
    return n == "1" ? with_ctrl(final_key(f)) : std::nullopt;
}

// ESC [ ... : start is the index after the '['.
Decoded decode_csi(std::string_view s, std::size_t start, bool more) {
    std::size_t i = start;
    if (i < s.size() && s[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (i + 1 >= s.size()) return more ? Decoded{0, std::nullopt, true} : drop(s.size());
        const char f = s[i + 1];
        if (f >= 'A' && f <= 'E')
            return take(i + 2, extended(static_cast<std::uint8_t>(scan::f1 + (f - 'A'))));
        return drop(i + 2);
    }
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    const std::string_view params = s.substr(start, i - start);
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    if (i >= s.size()) return more ? Decoded{0, std::nullopt, true} : drop(s.size());
    const char f = s[i];
    if (f < 0x40 || f > 0x7E) return drop(i);  // broken off: drop what belonged to it
    std::optional<BiosKey> key;
    if (params.find(';') != std::string_view::npos) {
        key = modified_key(params, f);
    } else if (f == '~') {
        key = tilde_key(params);
    } else if (f == '^') {
        key = with_ctrl(tilde_key(params));  // rxvt: ESC [ 5^ is Ctrl-PgUp
    } else if (f == 'Z' && params.empty()) {
        key = extended(scan::tab);
    } else if (params.empty() || params == "1") {
        key = final_key(f);
    }
    return key ? take(i + 1, *key) : drop(i + 1);
}

// ESC O x
Decoded decode_ss3(std::string_view s, bool more) {
    std::size_t i = 2;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;  // an old modifier form: ESC O 5 P
    if (i >= s.size()) return more ? Decoded{0, std::nullopt, true} : drop(s.size());
    const char f = s[i];
    if (i > 2) {
        const std::optional<BiosKey> key =
            s.substr(2, i - 2) == ctrl_modifier ? with_ctrl(final_key(f)) : std::nullopt;
        return key ? take(i + 1, *key) : drop(i + 1);
    }
    if (f == 'M') return take(3, enter_key);
    // rxvt's Ctrl-Left and Ctrl-Right.
    if (f == 'd') return take(3, extended(scan::ctrl_left));
    if (f == 'c') return take(3, extended(scan::ctrl_right));
    constexpr std::string_view keypad = "pqrstuvwxyjkmnol";
    constexpr std::string_view keypad_chars = "0123456789*+-./,";
    if (const auto k = keypad.find(f); k != std::string_view::npos) {
        const auto ch = static_cast<std::uint8_t>(keypad_chars[k]);
        return take(3, {ch, char_scan[ch]});
    }
    if (const auto key = final_key(f)) return take(3, *key);
    return drop(3);
}

Decoded decode_escape(std::string_view s, bool more) {
    if (s.size() == 1) return more ? Decoded{0, std::nullopt, true} : take(1, esc_key);
    const char c = s[1];
    if (c == '[') return decode_csi(s, 2, more);
    if (c == 'O') return decode_ss3(s, more);
    if (c == esc_byte) {
        // ESC ESC [ ... is a sequence with Meta held (rxvt): dropped; otherwise the first is a lone Esc.
        if (s.size() == 2) return more ? Decoded{0, std::nullopt, true} : take(1, esc_key);
        if (s[2] == '[' || s[2] == 'O') {
            const Decoded inner = decode_escape(s.substr(1), more);
            if (inner.incomplete) return inner;
            return drop(1 + inner.used);
        }
        return take(1, esc_key);
    }
    if (c >= 0x20 && c <= 0x7E) return drop(2);  // Alt with a character: no key of the BIOS
    return take(1, esc_key);
}

Decoded decode_high(std::string_view s, bool more, bool latin1) {
    const auto b = static_cast<unsigned char>(s[0]);
    char32_t u = b;
    std::size_t used = 1;
    if (!latin1) {
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        bool valid = len > 1 && b < 0xF8;
        if (valid && s.size() < len) {
            for (std::size_t i = 1; i < s.size(); ++i)
                valid = valid && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
            if (valid) return more ? Decoded{0, std::nullopt, true} : drop(s.size());
        }
        if (valid) {
            u = b & (0xFF >> (len + 1));
            for (std::size_t i = 1; i < len && valid; ++i) {
                const auto cb = static_cast<unsigned char>(s[i]);
                valid = (cb & 0xC0) == 0x80;
                u = (u << 6) | (cb & 0x3F);
            }
            if (valid) used = len;
        }
        if (!valid) u = b;  // not UTF-8: taken as Latin-1
    }
    const int byte = u >= 0x80 ? cp437_byte(u) : -1;
    if (byte < 0x80) return drop(used);
    return take(used, {static_cast<std::uint8_t>(byte), 0});
}

}  // namespace

Decoded decode_key(std::string_view s, bool more, bool latin1) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b == esc_byte) return decode_escape(s, more);
    if (b == '\r') return take(s.size() > 1 && s[1] == '\n' ? 2 : 1, enter_key);
    if (b == '\n') return take(1, enter_key);
    if (b == 0x7F || b == 0x08) return take(1, backspace_key);
    if (b == '\t') return take(1, {9, scan::tab});
    if (b >= 0x80) return decode_high(s, more, latin1);
    if (b == 0) return drop(1);
    if (b < 0x20) {
        // Ctrl with a letter: the character code and the letter's key.
        const std::uint8_t letter = b <= 26 ? static_cast<std::uint8_t>('a' + b - 1) : 0;
        return take(1, {b, letter != 0 ? char_scan[letter] : std::uint8_t{0}});
    }
    return take(1, {b, char_scan[b]});
}

}  // namespace host::detail
