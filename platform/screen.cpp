// The cells of the text screen and their picture in the terminal: only changed cells are sent, in the
// characters of code page 437 and the sixteen colours of the colour adapter (or the attributes of the
// monochrome one).
#include "platform/screen.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/internal.h"
#include "platform/testing.h"

namespace host {
namespace {

constexpr std::size_t cell_count = screen_cols * screen_rows;
constexpr long frame_interval_ns = 40'000'000;  // at most 25 pictures a second between waits for keys
constexpr int colour_mode = 3;
constexpr int monochrome_mode = 7;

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
// What each terminal row shows, and whether it is known: after the terminal was cleared it is not.
std::array<Cell, cell_count> shown;
std::array<bool, screen_rows> shown_known{};
std::string picture_out;  // the bytes of one picture; its room is kept from picture to picture
int last_cursor_style = -1;
bool last_visible = false;
int last_cursor_row = -1;
int last_cursor_col = -1;
timespec last_frame{};
detail::Encoding picture_encoding = detail::Encoding::utf8;

// What a test watches the picture with (testing::watch_screen).
void (*screen_watch)() = nullptr;

// The PictureHold objects alive, and whether screen_changed() was called while one was.
int picture_holds = 0;
bool held_change = false;

// Console texts written while the picture is shown; they appear once the terminal is given back.
std::string held_console;
volatile sig_atomic_t held_written = 0;

// The terminal takes what it can; a failed write of the picture is not worth an error.
// Console texts go to standard error, so that standard output carries only what a program prints there.
constexpr int console_fd = 2;

void write_fd(int fd, std::string_view s) {
    detail::write_all(fd, s.data(), s.size());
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
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.begin(), digits.end(), n).ptr;
    out.append(digits.begin(), end);
}

void append_attribute(std::string& out, std::uint8_t attr) {
    out += "\x1b[0";
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    if (video_mode() == monochrome_mode) {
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

}  // namespace

std::span<Cell, screen_cols * screen_rows> cells() {
    return screen_cells;
}

int video_mode() {
    if (mode_override != 0) return mode_override;
    static const int mode = [] {
        const char* no_color = std::getenv("NO_COLOR");
        return no_color != nullptr && *no_color != '\0' ? monochrome_mode : colour_mode;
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
    const int width = right - left + 1;
    const auto at = [](int row, int col) { return screen_cells.begin() + row * screen_cols + col; };
    for (int i = 0; i < height; ++i) {
        // Walk so that no row is overwritten before it has moved; a row's cells move in one piece.
        const int row = down ? bottom - i : top + i;
        const int from = down ? row - n : row + n;
        if (from >= top && from <= bottom) {
            std::copy_n(at(from, left), width, at(row, left));
        } else {
            std::fill_n(at(row, left), width, blank);
        }
    }
}

void screen_changed() {
    if (picture_holds > 0) {
        held_change = true;
        return;
    }
    if (screen_watch != nullptr) screen_watch();
    if (!picture) return;
    // The coarse monotonic clock is read from memory the kernel shares, without a system call.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    if (detail::elapsed_ns(last_frame, t) >= frame_interval_ns) present();
}

namespace {

// The control sequence introducer of the terminal's escape sequences.
constexpr std::string_view csi = "\x1b[";
constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";
// Cursor shapes of the terminal: a steady block, a steady underline.
constexpr int cursor_style_block = 2;
constexpr int cursor_style_underline = 4;
// The cursor's first scan line with this bit hides it, as on the adapter.
constexpr int cursor_off_bit = 0x20;

void append_position(std::string& out, int row, int col) {
    out += csi;
    append_number(out, row + 1);
    out += ';';
    append_number(out, col + 1);
    out += 'H';
}

// A cell in an attribute that shows no foreground: black on black, or the same colour on itself.
bool invisible(std::uint8_t attribute) {
    return video_mode() == monochrome_mode ? (attribute & 0x77) == 0
                                           : (attribute & 0x0F) == ((attribute >> 4) & 7);
}

// What the terminal shows of the screen: the rows and columns that fit, and whether a terminal one row
// short shows the last screen row in place of the one above it.
struct Frame {
    int rows = 0;
    int cols = 0;
    bool last_row_shown = false;
};

bool same_cell(const Cell& a, const Cell& b) {
    return a.ch == b.ch && a.attr == b.attr;
}

// Appends the cells that differ from what the terminal shows, moving there only when needed. A row
// that the terminal shows as it is costs one comparison.
void draw_changed_cells(std::string& out, const Frame& frame) {
    static_assert(sizeof(Cell) == 2, "a row of cells is compared as its bytes");
    int at_row = -1;
    int at_col = -1;
    int attr = -1;
    bool cursor_hidden = false;
    for (int t = 0; t < frame.rows; ++t) {
        const int r = source_row(t, frame.last_row_shown);
        const Cell* row = &cell(r, 0);
        Cell* seen = &shown[static_cast<std::size_t>(t) * screen_cols];
        const bool known = shown_known[static_cast<std::size_t>(t)];
        const auto row_bytes = static_cast<std::size_t>(frame.cols) * sizeof(Cell);
        if (known && std::memcmp(row, seen, row_bytes) == 0) continue;
        for (int c = 0; c < frame.cols; ++c) {
            const Cell& cl = row[c];
            if (known && same_cell(seen[c], cl)) continue;
            if (!cursor_hidden) {
                out += hide_cursor;
                cursor_hidden = true;
            }
            if (at_row != t || at_col != c) append_position(out, t, c);
            if (attr != cl.attr) {
                append_attribute(out, cl.attr);
                attr = cl.attr;
            }
            // Invisible cells are blanks, so that a terminal without that attribute shows nothing either.
            detail::append_glyph(out, invisible(cl.attr) ? ' ' : cl.ch, picture_encoding);
            seen[c] = cl;
            at_row = t;
            at_col = c + 1 < term_cols ? c + 1 : -1;  // after the last column the position is unsure
        }
        shown_known[static_cast<std::size_t>(t)] = true;
    }
}

// Appends the cursor when it moved or changed: shown when its shape is visible and its row is in the
// picture. False when nothing at all is to be sent.
bool place_cursor(std::string& out, const Frame& frame) {
    int cursor_row = -1;
    for (int t = 0; t < frame.rows; ++t) {
        if (source_row(t, frame.last_row_shown) == cursor_pos.row) cursor_row = t;
    }
    const bool visible = (shape.first & cursor_off_bit) == 0 && cursor_row >= 0 && cursor_pos.col >= 0 &&
                         cursor_pos.col < frame.cols;
    const int style = shape.first <= 2 ? cursor_style_block : cursor_style_underline;
    if (out.empty() && visible == last_visible && cursor_row == last_cursor_row &&
        cursor_pos.col == last_cursor_col)
        return false;
    last_visible = visible;
    last_cursor_row = cursor_row;
    last_cursor_col = cursor_pos.col;
    if (!visible) {
        out += hide_cursor;
        return true;
    }
    if (style != last_cursor_style) {
        out += csi;
        append_number(out, style);
        out += " q";
        last_cursor_style = style;
    }
    append_position(out, cursor_row, cursor_pos.col);
    out += show_cursor;
    return true;
}

}  // namespace

void present() {
    if (screen_watch != nullptr) screen_watch();
    if (!picture || !on_terminal) return;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &last_frame);
    std::string& out = picture_out;
    out.clear();
    if (redraw_wanted) {
        redraw_wanted = 0;
        read_terminal_size();
        shown_known.fill(false);
        last_cursor_row = -1;
        out += "\x1b[0m\x1b[2J";  // default attribute, and a cleared terminal
    }
    const Frame frame{std::min(term_rows, screen_rows), std::min(term_cols, screen_cols),
                      term_rows == screen_rows - 1 && row_holds_text(screen_rows - 1)};
    draw_changed_cells(out, frame);
    if (place_cursor(out, frame)) write_fd(1, out);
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
        write_fd(console_fd, encoded);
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
    write_fd(console_fd, held_console);
}

PictureHold::PictureHold() {
    ++picture_holds;
}

PictureHold::PictureHold(PictureHold&& other) noexcept : active_(std::exchange(other.active_, false)) {}

PictureHold& PictureHold::operator=(PictureHold&& other) noexcept {
    if (this != &other) {
        end();
        active_ = std::exchange(other.active_, false);
    }
    return *this;
}

PictureHold::~PictureHold() {
    end();
}

void PictureHold::end() {
    if (!active_) return;
    active_ = false;
    // A reset of the host between the start and the end of a hold has dropped it already.
    if (picture_holds == 0 || --picture_holds > 0 || !held_change) return;
    held_change = false;
    screen_changed();
}

void testing::watch_screen(void (*watch)()) {
    screen_watch = watch;
}

void detail::reset_screen() {
    screen_watch = nullptr;
    picture_holds = 0;
    held_change = false;
    screen_cells.fill(Cell{});
    cursor_pos = {};
    shape = {};
    mode_override = 0;
}

void testing::set_video_mode(int mode) {
    mode_override = mode;
}

}  // namespace host
