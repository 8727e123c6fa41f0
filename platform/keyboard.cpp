// Keys from a terminal or a pipe, decoded into what the keyboard BIOS gives: the escape sequences of
// the common terminals become function and cursor keys, UTF-8 letters become code-page-437 bytes.
#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage.h"
#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace host {
namespace {

constexpr int esc_wait_ms = 25;  // a lone Esc from a person arrives after this, a sequence well within it

// Scan codes of the keyboard BIOS.
namespace scan {
constexpr std::uint8_t esc = 1, backspace = 14, tab = 15, enter = 28;
constexpr std::uint8_t f1 = 59, f11 = 133, f12 = 134;  // F1-F10 are 59-68
constexpr std::uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                       page_down = 81, insert = 82, del = 83;
}  // namespace scan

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

struct Decoded {
    std::size_t used = 0;        // bytes taken (a key, or a sequence dropped whole)
    std::optional<BiosKey> key;  // the key, when they made one
    bool incomplete = false;     // more bytes may finish what has begun
};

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
    if (f == '~') {
        key = tilde_key(params);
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
    if (i > 2) return drop(i + 1);
    if (f == 'M') return take(3, enter_key);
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
    if (c == 0x1B) {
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

// Decodes the first key of s. `more` tells whether further bytes may still come to complete it.
Decoded decode(std::string_view s, bool more, bool latin1) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b == 0x1B) return decode_escape(s, more);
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

// Input state.
std::string pending;        // bytes read but not yet taken
bool source_ended = false;  // no further byte will come
bool ended = false;         // read_key has reported the end
bool from_test = false;     // keys come from set_keys()
int terminal_state = -1;    // standard input is a terminal: -1 not yet known
bool enhanced = true;
int typematic_delay_value = -1;
int typematic_rate_value = -1;
std::optional<BiosKey> waiting_key;  // decoded by key_waiting(), not yet taken

termios saved_termios{};
volatile sig_atomic_t raw_on = 0;
bool saved_valid = false;

bool is_terminal() {
    if (terminal_state < 0) terminal_state = isatty(0) ? 1 : 0;
    return terminal_state == 1 && !from_test;
}

// Reads what standard input has; waits at most timeout_ms (-1: as long as it takes). False when
// nothing came within the time.
bool read_more(int timeout_ms) {
    if (from_test || source_ended) {
        source_ended = true;
        return false;
    }
    for (;;) {
        pollfd p{0, POLLIN, 0};
        const int r = poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) {
            present();  // a resize or a return from a stop redraws while waiting
            continue;
        }
        if (r == 0) return false;
        std::array<char, 4096> buf;
        const ssize_t n = ::read(0, buf.data(), buf.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            source_ended = true;
            return false;
        }
        pending.append(buf.data(), static_cast<std::size_t>(n));
        return true;
    }
}

// A terminal in an 8-bit Western locale sends its letters as single bytes of that code.
bool latin1_input() {
    const detail::Encoding enc = detail::locale_encoding();
    return is_terminal() && (enc == detail::Encoding::latin1 || enc == detail::Encoding::latin9);
}

// The next complete key of `pending`, reading as much as `wait_ms` allows (-1: waiting for it).
std::optional<BiosKey> next_key(int wait_ms) {
    for (;;) {
        if (!pending.empty()) {
            Decoded d = decode(pending, !source_ended, latin1_input());
            if (d.incomplete) {
                // A sequence has begun. From a terminal, what does not follow at once never will.
                const int wait = is_terminal() ? esc_wait_ms : -1;
                if (read_more(wait)) continue;
                d = decode(pending, false, latin1_input());
            }
            pending.erase(0, d.used);
            if (d.key) return d.key;
            continue;
        }
        if (source_ended || !read_more(wait_ms)) return std::nullopt;
    }
}

}  // namespace

bool key_waiting() {
    if (waiting_key) return true;
    if (!is_terminal() || ended) return false;
    if (pending.empty()) {
        // A long run asks after every record; the terminal is asked a hundred times a second at most.
        static timespec last_look{};
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
        if ((t.tv_sec - last_look.tv_sec) * 1'000'000'000L + (t.tv_nsec - last_look.tv_nsec) < 10'000'000L) {
            return false;
        }
        last_look = t;
        if (!read_more(0)) return false;
    }
    waiting_key = next_key(0);  // kept until read_key() takes it
    return waiting_key.has_value();
}

std::optional<BiosKey> read_key() {
    if (waiting_key) return std::exchange(waiting_key, std::nullopt);
    if (ended) return std::nullopt;
    present();
    auto key = next_key(-1);
    if (!key) ended = true;
    return key;
}

bool input_ended() {
    return ended;
}

bool keys_from_person() {
    return is_terminal() && !ended && !source_ended;
}

bool key_waiting_within(int timeout_ms) {
    if (waiting_key) return true;
    if (!keys_from_person()) return false;
    present();
    if (pending.empty() && !read_more(timeout_ms)) return false;
    waiting_key = next_key(0);
    return waiting_key.has_value();
}

bool enhanced_keyboard() {
    return enhanced;
}

void set_typematic(int delay, int rate) {
    typematic_delay_value = delay;
    typematic_rate_value = rate;
}

int typematic_delay() {
    return typematic_delay_value;
}

int typematic_rate() {
    return typematic_rate_value;
}

void detail::keyboard_raw(bool on) {
    if (on) {
        if (raw_on || !isatty(0)) return;
        if (!saved_valid) {
            if (tcgetattr(0, &saved_termios) != 0) return;
            saved_valid = true;
        }
        termios t = saved_termios;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
        t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        if (tcsetattr(0, TCSADRAIN, &t) == 0) raw_on = 1;
    } else if (raw_on) {
        tcsetattr(0, TCSADRAIN, &saved_termios);
        raw_on = 0;
    }
}

void detail::reset_keyboard() {
    testing::set_keys("");
    enhanced = true;
    typematic_delay_value = -1;
    typematic_rate_value = -1;
}

void testing::set_keys(std::string_view bytes) {
    from_test = true;
    pending.assign(bytes);
    source_ended = true;
    ended = false;
    waiting_key.reset();
}

void testing::set_keys_from_input() {
    from_test = false;
    pending.clear();
    source_ended = false;
    ended = false;
    waiting_key.reset();
    terminal_state = -1;
}

void testing::set_enhanced_keyboard(bool present) {
    enhanced = present;
}

}  // namespace host
