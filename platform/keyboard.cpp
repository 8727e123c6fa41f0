// Keys from a terminal, a pipe or a test: the bytes are read as they come, a sequence that has begun
// is waited for briefly, and a key that is waiting is kept until it is taken.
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

#include "platform/internal.h"
#include "platform/key_decoder.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace host {
namespace {

// A lone Esc from a person arrives after this, a sequence well within it.
constexpr int esc_wait_ms = 25;
// How often a long run may ask the terminal for a key.
constexpr long look_interval_ns = 10'000'000;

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
            detail::Decoded d = detail::decode_key(pending, !source_ended, latin1_input());
            if (d.incomplete) {
                // A sequence has begun. From a terminal, what does not follow at once never will.
                const int wait = is_terminal() ? esc_wait_ms : -1;
                if (read_more(wait)) continue;
                d = detail::decode_key(pending, false, latin1_input());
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
        if (detail::elapsed_ns(last_look, t) < look_interval_ns) return false;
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
