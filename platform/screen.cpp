// The cells of the text screen and their picture in the terminal: only changed cells are sent, in the
// characters of code page 437 and the sixteen colours of the colour adapter (or the attributes of the
// monochrome one).
#include "platform/screen.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/codepage.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace host {
namespace {

constexpr std::size_t cell_count = screen_cols * screen_rows;
constexpr long frame_interval_ns = 40'000'000;  // at most 25 pictures a second between waits for keys
constexpr std::uint32_t unknown_cell = 0xFFFFFFFF;

std::array<Cell, cell_count> screen_cells;
CursorPos cursor_pos;
CursorShape shape;
int mode_override = 0;

// The picture.
bool picture = false;                   // start_program found a terminal on standard output
volatile sig_atomic_t on_terminal = 0;  // the picture is shown (not given back for a stop or the end)
volatile sig_atomic_t redraw_wanted = 0;
int term_rows = 24;
int term_cols = 80;
std::array<std::uint32_t, cell_count> shown;  // what each terminal cell shows, by terminal row
int last_cursor_style = -1;
bool last_visible = false;
int last_cursor_row = -1;
int last_cursor_col = -1;
timespec last_frame{};
detail::Encoding picture_encoding = detail::Encoding::utf8;

// Console texts written while the picture is shown; they appear once the terminal is given back.
std::string held_console;
volatile sig_atomic_t held_written = 0;

// What a terminal without the characters of code page 437 shows: the nearest ASCII character.
constexpr std::string_view ascii_low = " @@*****ooomfdd*><|!PS-|^v><L-^v";
constexpr std::string_view ascii_high =
    "CueaaaaceeeiiiAA"
    "EeEooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "asGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(ascii_low.size() == 32 && ascii_high.size() == 128);

void put_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

void write_fd(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

void write_fd(int fd, std::string_view s) {
    write_fd(fd, s.data(), s.size());
}

void read_terminal_size() {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        term_rows = ws.ws_row;
        term_cols = ws.ws_col;
    }
}

bool row_holds_text(int row) {
    for (int c = 0; c < screen_cols; ++c) {
        const std::uint8_t ch = cell(row, c).ch;
        if (ch != ' ' && ch != 0 && ch != 0xFF) return true;
    }
    return false;
}

// The screen row that terminal row t shows, or -1.
int source_row(int t, bool last_row_shown) {
    if (t >= screen_rows || t >= term_rows) return -1;
    if (term_rows == screen_rows - 1 && t == screen_rows - 2 && last_row_shown) return screen_rows - 1;
    return t;
}

// IBM colour numbers (blue = 1, red = 4) to ANSI ones (red = 1, blue = 4).
constexpr std::array<int, 8> ansi_colour = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

void append_attribute(std::string& out, std::uint8_t attr) {
    out += "\x1b[0";
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    if (video_mode() == 7) {
        // Monochrome adapter: normal, bright, underlined, reverse and invisible.
        if ((attr & 0x77) == 0) {
            out += ";8";
        } else if (bg == 7 && (fg & 7) == 0) {
            out += ";7";
        } else if ((fg & 7) == 1) {
            out += ";4";
        }
        if (fg & 8) out += ";1";
    } else {
        out += ';';
        append_number(out, (fg & 8 ? 90 : 30) + ansi_colour[static_cast<std::size_t>(fg & 7)]);
        out += ';';
        append_number(out, 40 + ansi_colour[static_cast<std::size_t>(bg)]);
    }
    if (attr & 0x80) out += ";5";
    out += 'm';
}

std::uint32_t cell_key(const Cell& c) {
    return static_cast<std::uint32_t>(c.ch) | static_cast<std::uint32_t>(c.attr) << 8;
}

long elapsed_ns(const timespec& from, const timespec& to) {
    return (to.tv_sec - from.tv_sec) * 1'000'000'000L + (to.tv_nsec - from.tv_nsec);
}

}  // namespace

std::span<Cell, screen_cols * screen_rows> cells() {
    return screen_cells;
}

int video_mode() {
    if (mode_override != 0) return mode_override;
    static const int mode = [] {
        const char* no_color = std::getenv("NO_COLOR");
        return no_color != nullptr && *no_color != '\0' ? 7 : 3;
    }();
    return mode;
}

void set_cursor(CursorPos pos) {
    cursor_pos = pos;
}

CursorPos cursor() {
    return cursor_pos;
}

void set_cursor_shape(int first_line, int last_line) {
    shape.first = first_line;
    shape.last = last_line;
}

CursorShape cursor_shape() {
    return shape;
}

void scroll(bool down, int top, int left, int bottom, int right, int n, std::uint8_t attr) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, screen_rows - 1);
    right = std::min(right, screen_cols - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (n <= 0 || n >= height) n = height;
    const Cell blank{' ', attr};
    for (int i = 0; i < height; ++i) {
        // Walk so that no row is overwritten before it has moved.
        const int row = down ? bottom - i : top + i;
        const int from = down ? row - n : row + n;
        for (int c = left; c <= right; ++c) {
            cell(row, c) = from >= top && from <= bottom ? cell(from, c) : blank;
        }
    }
}

void screen_changed() {
    if (!picture) return;
    // The coarse monotonic clock is read from memory the kernel shares, without a system call.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    if (elapsed_ns(last_frame, t) >= frame_interval_ns) present();
}

void present() {
    if (!picture || !on_terminal) return;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &last_frame);
    std::string out;
    if (redraw_wanted) {
        redraw_wanted = 0;
        read_terminal_size();
        shown.fill(unknown_cell);
        last_cursor_row = -1;
        out += "\x1b[0m\x1b[2J";
    }
    const int rows = std::min(term_rows, screen_rows);
    const int cols = std::min(term_cols, screen_cols);
    const bool last_row_shown = term_rows == screen_rows - 1 && row_holds_text(screen_rows - 1);
    int at_row = -1;
    int at_col = -1;
    int attr = -1;
    bool cursor_hidden = false;
    for (int t = 0; t < rows; ++t) {
        const int r = source_row(t, last_row_shown);
        for (int c = 0; c < cols; ++c) {
            const Cell& cl = cell(r, c);
            std::uint32_t& seen =
                shown[static_cast<std::size_t>(t) * screen_cols + static_cast<std::size_t>(c)];
            if (seen == cell_key(cl)) continue;
            if (!cursor_hidden) {
                out += "\x1b[?25l";
                cursor_hidden = true;
            }
            if (at_row != t || at_col != c) {
                out += "\x1b[";
                append_number(out, t + 1);
                out += ';';
                append_number(out, c + 1);
                out += 'H';
            }
            if (attr != cl.attr) {
                append_attribute(out, cl.attr);
                attr = cl.attr;
            }
            // Invisible cells are blanks, so that a terminal without that attribute shows nothing either.
            const bool invisible =
                video_mode() == 7 ? (cl.attr & 0x77) == 0 : (cl.attr & 0x0F) == ((cl.attr >> 4) & 7);
            detail::append_glyph(out, invisible ? ' ' : cl.ch, picture_encoding);
            seen = cell_key(cl);
            at_row = t;
            at_col = c + 1 < term_cols ? c + 1 : -1;  // after the last column the position is unsure
        }
    }
    // The cursor: shown when its shape is visible and its row is in the picture.
    int cursor_row = -1;
    for (int t = 0; t < rows; ++t) {
        if (source_row(t, last_row_shown) == cursor_pos.row) cursor_row = t;
    }
    const bool visible =
        (shape.first & 0x20) == 0 && cursor_row >= 0 && cursor_pos.col >= 0 && cursor_pos.col < cols;
    const int style = shape.first <= 2 ? 2 : 4;  // a block, or an underline
    if (out.empty() && visible == last_visible && cursor_row == last_cursor_row &&
        cursor_pos.col == last_cursor_col)
        return;
    last_visible = visible;
    last_cursor_row = cursor_row;
    last_cursor_col = cursor_pos.col;
    if (visible) {
        if (style != last_cursor_style) {
            out += "\x1b[";
            append_number(out, style);
            out += " q";
            last_cursor_style = style;
        }
        out += "\x1b[";
        append_number(out, cursor_row + 1);
        out += ';';
        append_number(out, cursor_pos.col + 1);
        out += "H\x1b[?25h";
    } else {
        out += "\x1b[?25l";
    }
    write_fd(1, out);
}

bool picture_active() {
    return picture && on_terminal;
}

void console_write(std::span<const char> text) {
    // Into the cells like a console write, scrolling the whole screen at the bottom.
    int row = std::clamp(cursor_pos.row, 0, screen_rows - 1);
    int col = std::clamp(cursor_pos.col, 0, screen_cols - 1);
    const auto new_line = [&] {
        col = 0;
        if (++row == screen_rows) {
            scroll(false, 0, 0, screen_rows - 1, screen_cols - 1, 1, 0x07);
            row = screen_rows - 1;
        }
    };
    std::string encoded;
    const detail::Encoding enc = detail::locale_encoding();
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b == '\n') {
            new_line();
            encoded += '\n';
        } else if (b == '\r') {
            col = 0;
        } else if (b == '\b') {
            col = std::max(col - 1, 0);
        } else if (b == '\a') {
        } else {
            cell(row, col).ch = b;
            if (++col == screen_cols) new_line();
            if (b == '\t') {
                encoded += '\t';
            } else {
                detail::append_glyph(encoded, b, enc);
            }
        }
    }
    cursor_pos = {row, col};
    if (picture) {
        held_console += encoded;
        screen_changed();
    } else {
        write_fd(1, encoded);
    }
}

// ----- the terminal -----

void detail::open_picture() {
    if (!isatty(1)) return;
    // The picture is drawn in UTF-8 or, in any other locale, in the nearest ASCII: an 8-bit code
    // holds only a few of the screen's characters, and a picture should not change with them.
    picture_encoding = locale_encoding() == Encoding::utf8 ? Encoding::utf8 : Encoding::ascii;
    read_terminal_size();
    picture = true;
    take_terminal();
}

void detail::take_terminal() {
    if (picture && !on_terminal) {
        write_fd(1, "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");
        on_terminal = 1;
        redraw_wanted = 1;
        last_cursor_style = -1;
    }
    keyboard_raw(true);
}

void detail::give_terminal_back() {
    if (picture && on_terminal) {
        on_terminal = 0;
        write_fd(1, "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l");
    }
    keyboard_raw(false);
}

void detail::request_redraw() {
    redraw_wanted = 1;
}

void detail::write_held_console_texts() {
    if (held_written || held_console.empty()) return;
    held_written = 1;
    write_fd(1, held_console.data(), held_console.size());
}

namespace {

std::string codeset_override;  // set by a test in place of the host's codeset

detail::Encoding encoding_of(std::string_view codeset) {
    if (codeset == "UTF-8" || codeset == "utf8") return detail::Encoding::utf8;
    if (codeset == "ISO-8859-1") return detail::Encoding::latin1;
    if (codeset == "ISO-8859-15") return detail::Encoding::latin9;
    return detail::Encoding::ascii;
}

// The code points in which ISO-8859-15 differs from ISO-8859-1 (the euro sign and seven more).
bool latin9_differs(char32_t u) {
    return u == 0xA4 || u == 0xA6 || u == 0xA8 || u == 0xB4 || u == 0xB8 || u == 0xBC || u == 0xBD ||
           u == 0xBE;
}

}  // namespace

detail::Encoding detail::locale_encoding() {
    if (!codeset_override.empty()) return encoding_of(codeset_override);
    // The codeset is looked up once; the program itself keeps the "C" locale, so that no library
    // function treats code-page-437 bytes as letters of another code.
    static const Encoding enc = [] {
        const char* previous = std::setlocale(LC_CTYPE, nullptr);
        const std::string saved = previous != nullptr ? previous : "C";
        Encoding e = Encoding::ascii;
        if (std::setlocale(LC_CTYPE, "") != nullptr) e = encoding_of(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, saved.c_str());
        return e;
    }();
    return enc;
}

void detail::append_glyph(std::string& out, std::uint8_t b, Encoding enc) {
    const char32_t u = cp437_unicode[b];
    if (b == 0 || u == 0x00A0) {
        out += ' ';
        return;
    }
    if (b >= 0x20 && b < 0x7F) {
        out += static_cast<char>(b);
        return;
    }
    if (enc == Encoding::utf8) {
        put_utf8(out, u);
        return;
    }
    if ((enc == Encoding::latin1 || (enc == Encoding::latin9 && !latin9_differs(u))) && u >= 0xA0 &&
        u <= 0xFF) {
        out += static_cast<char>(u);
        return;
    }
    out += b < 0x20 ? ascii_low[b] : b == 0x7F ? '^' : ascii_high[b - 0x80u];
}

void testing::set_locale_codeset(std::string_view codeset) {
    codeset_override.assign(codeset);
}

void detail::reset_screen() {
    codeset_override.clear();
    screen_cells.fill(Cell{});
    cursor_pos = {};
    shape = {};
    mode_override = 0;
}

void testing::set_video_mode(int mode) {
    mode_override = mode;
}

}  // namespace host
