// Key input with push-back and pending scan codes, the wait for a key out of a set, and the idle clock.
#include "lib/keyboard.h"

#include "lib/video.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr int none = -1;
constexpr int clock_interval_ms = 200;  // how often the idle clock is drawn while nobody types
// A typematic delay of FFh asks for the values without setting them.
constexpr int typematic_report_only = 0xFF;
// The low word of the tick count runs through 65,536 ticks in about an hour; dividing it by 8 * 137, a
// shade more than the 1,092 ticks of a minute, never shows a minute 60.
constexpr std::uint32_t ticks_per_clock_minute = 8 * 137;

int g_pushback = none;    // the character put back for the next read
int pending_scan = none;  // the scan code of the extended key read last
bool g_last_was_end = false;
// Where the idle clock stands, 1-based; row 0: no clock.
struct {
    int row = 0;
    int col = 0;
} idle_clock_pos;

// The idle clock writes consecutive cells of the 80-column screen from a cell index on; cells past
// the screen's end are not written.
void put_clock_char(int index, char ch) {
    if (index >= 0 && index < host::screen_rows * host::screen_cols) {
        host::cells()[static_cast<std::size_t>(index)].ch = static_cast<std::uint8_t>(ch);
    }
}

void put_2digits(int index, int n) {
    put_clock_char(index, static_cast<char>('0' + n / 10 % 10));
    put_clock_char(index + 1, static_cast<char>('0' + n % 10));
}

}  // namespace

int get_key() {
    g_last_was_end = false;
    if (g_pushback != none) {
        const int ch = g_pushback;
        g_pushback = none;
        return ch;
    }
    if (pending_scan != none) {
        const int sc = pending_scan;
        pending_scan = none;
        return sc;
    }
    if (idle_clock_pos.row != 0) {
        // The clock runs while a person may still type and has not. Keys from a pipe or a file are
        // answers: for them the read below is the wait, and the clock is drawn once before it.
        while (!host::key_waiting()) {
            draw_idle_clock();
            if (!host::keys_from_person()) break;
            if (host::key_waiting_within(clock_interval_ms)) break;
        }
    }
    host::present();
    const auto k = host::read_key();
    if (!k) {
        g_last_was_end = true;
        return key::esc;
    }
    if (k->ch == 0 || (k->ch == 0xE0 && k->scan != 0)) {
        pending_scan = k->scan;
        return key::extended;
    }
    return k->ch;
}

bool key_ready() {
    return host::key_waiting();
}

void unget_key(std::uint8_t ch) {
    g_pushback = ch;
}

bool key_was_end_of_input() {
    return g_last_was_end;
}

bool key_input_ended() {
    return host::input_ended();
}

int input_choice(std::string_view keys, char echo, int at_end) {
    if (echo != 0) put_char(echo);
    for (;;) {
        const int k = get_key();
        if (key_was_end_of_input()) {
            const auto esc = keys.find(static_cast<char>(key::esc));
            if (esc != std::string_view::npos) return static_cast<int>(esc);
            if (at_end >= 0 && static_cast<std::size_t>(at_end) < keys.size()) return at_end;
            const auto enter = keys.find(static_cast<char>(key::enter));
            return enter != std::string_view::npos ? static_cast<int>(enter) : 0;
        }
        if (k >= 0x20 && k <= 0x7F && echo != 0) put_char(static_cast<char>(k));
        if (k == key::extended) {
            get_key();  // its scan code: an extended key never matches
            continue;
        }
        const auto pos = keys.find(static_cast<char>(k));
        if (pos != std::string_view::npos) return static_cast<int>(pos);
    }
}

int set_typematic(int delay, int rate) {
    if ((delay & 0xFF) != typematic_report_only) {
        const auto d = static_cast<std::int8_t>(delay);
        const auto r = static_cast<std::int8_t>(rate);
        if (!enhanced_kbd() || d < 0 || d > 3 || r < 0 || r > 31) return -1;
        host::set_typematic(d, r);
    }
    return host::typematic_delay() * 256 | host::typematic_rate();
}

void set_idle_clock(int row, int col) {
    idle_clock_pos.row = row;
    idle_clock_pos.col = col;
}

void draw_idle_clock() {
    if (idle_clock_pos.row == 0) return;
    const std::uint32_t ticks = host::bios_ticks();
    const int hours = static_cast<int>(ticks >> 16 & 0xFF);
    const int minutes = static_cast<int>((ticks & 0xFFFF) / ticks_per_clock_minute);
    const int at = (idle_clock_pos.row - 1) * host::screen_cols + (idle_clock_pos.col - 1);
    put_2digits(at, hours);
    put_clock_char(at + 2, ':');
    put_2digits(at + 3, minutes);
    host::screen_changed();
}
