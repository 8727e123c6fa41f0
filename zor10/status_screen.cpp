#include "zor10/status_screen.h"

#include <algorithm>
#include <span>
#include <string>

#include "lib/cp437.h"
#include "lib/criterr.h"
#include "lib/keyboard.h"
#include "lib/message.h"
#include "lib/screen.h"
#include "lib/text.h"
#include "lib/video.h"
#include "lib/window.h"
#include "platform/screen.h"
#include "zor10/settings.h"

namespace zor10 {

namespace {

// The display as it appears, 80 columns by 24 rows; the value fields are filled in later.
constexpr auto mask_picture =
    "████████████████████████████████████████████████████████████████████████████████\n"
    "██ ┌─────────┐                                                               ▀██\n"
    "██ ├─ Q L M ─┤  P R Ü F M O D U L           nach Datensatzbeschreibung 10/93  ██\n"
    "██ └─────────┘                              Programm Version            2.21  ██\n"
    "███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██\n"
    "██                                                                           ▀██\n"
    "██ Abrechnung von :                                                           ██\n"
    "██ Quartal        :                         Abrechnungsdatei :                ██\n"
    "██ Laufwerk       :                                                           ██\n"
    "██ Anzahl der Fälle      :      0                                             ██\n"
    "██ Überprüfte Scheine    :      0           davon fehlerhaft :      0     0%  ██\n"
    "██ Gesamtzahl der Fehler :      0                 Prüfstatus :                ██\n"
    "██                                                                            ██\n"
    "███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██\n"
    "██                                                                           ▀██\n"
    "██                                                                            ██\n"
    "██                                                                            ██\n"
    "██                                                                            ██\n"
    "██                                                                            ██\n"
    "██                                                                            ██\n"
    "██                                                                            ██\n"
    "███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██\n"
    "██ F2 Prüfung starten                                  Esc Prüfung abbrechen ▀██\n"
    "███▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄██\n"
    ""_cp437;

// The attribute of each cell: w 07h frame and shadow, r 4Fh the box, b 1Fh the title panel, c 30h the
// data and message panels, k 3Eh the key line.
constexpr std::string_view mask_attributes =
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"
    "wwrrrrrrrrrrrrrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwww\n"
    "wwrrrrrrrrrrrrrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwww\n"
    "wwrrrrrrrrrrrrrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwww\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccwww\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"
    "wwkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkwww\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"
    "";

constexpr std::array<MaskAttr, 5> mask_legend{{
    {'w', 0x07},
    {'r', 0x4F},
    {'b', 0x1F},
    {'c', 0x30},
    {'k', 0x3E},
}};

// Opening the display also blanks row 25 in black on white.
constexpr std::array<mess_field, 1> status_line{{{"", 25, 1, 80, 0x70, std::nullopt}}};

// Holds the picture back until the update that begins here is whole.
void hold_picture() {
    status_display& d = display();
    if (!d.hold) d.hold.emplace();
}

constexpr int msgwin_col = 4;
constexpr int msgwin_row = 15;

constexpr std::size_t msgwin_width = 72;

// The inside of a panel: columns 3-77 of a mask row (0-based 2-76).
constexpr std::size_t panel_left = 2;
constexpr std::size_t panel_width = 75;

// The rows of the mask, from the 1-based `first` on, whose panel columns are all blank: the rows of the
// panel that begins there, up to the frame below it.
constexpr int blank_panel_rows(std::string_view picture, int first) {
    constexpr std::size_t row_size = host::screen_cols + 1;  // a row and its line feed
    int n = 0;
    for (auto r = static_cast<std::size_t>(first - 1); (r + 1) * row_size <= picture.size(); ++r) {
        if (picture.substr(r * row_size + panel_left, panel_width).find_first_not_of(' ') !=
            std::string_view::npos)
            break;
        ++n;
    }
    return n;
}

// The window's lines are the message panel's rows, from the frame above it to the frame below, and its
// width lies inside the panel: a change to the mask or to the window that breaks this does not build.
static_assert(blank_panel_rows(mask_picture.view(), msgwin_row - 1) == 0, "the panel begins at msgwin_row");
static_assert(blank_panel_rows(mask_picture.view(), msgwin_row) == msgwin_lines,
              "the message panel has msgwin_lines rows");
static_assert(msgwin_col - 1 >= static_cast<int>(panel_left) &&
                  msgwin_col - 1 + msgwin_width <= panel_left + panel_width &&
                  msgwin_width < msgwin_line_size,
              "the window's lines fit the panel and their buffers");

// Writes the texts from the 1-based screen column and row on, one row each, in the values' attribute,
// through the screen output: a text that passes column 80 goes on at the start of the next row. A text
// is never a format. The host hears of it with the rest of its update (show_values).
void put_rows(int col, int row, std::span<const std::string_view> texts) {
    hold_picture();
    const WindowCorners corners = get_window();
    const int saved = get_attr();
    set_window(1, 1, host::screen_cols, host::screen_rows);
    set_attr(display().value_attr);
    for (const std::string_view text : texts) {
        goto_xy_abs(col, row++);
        put_string(text);
    }
    set_attr(saved);
    set_window(corners);
}

void put_value(int col, int row, std::string_view text) {
    put_rows(col, row, std::span<const std::string_view>(&text, 1));
}

void put_number(int col, int row, std::string_view format, std::int32_t n) {
    if (display().off) return;
    std::array<char, 16> buf{};
    const std::size_t len = format_to(buf, format, {n});
    put_value(col, row, std::string_view(buf.data(), len));
}

// Each line cut or padded with blanks to the window's width.
void redraw_msgwin() {
    std::array<std::array<char, msgwin_width>, msgwin_lines>
        padded;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    std::array<std::string_view, msgwin_lines> rows;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        copy_padded(padded[j], up_to_zero(display().lines[j]));
        rows[j] = std::string_view(padded[j].data(), msgwin_width);
    }
    put_rows(msgwin_col, msgwin_row, rows);
}

}  // namespace

status_display& display() {
    static status_display d;
    return d;
}

std::string_view status_mask() {
    static const std::string mask = encode_mask(mask_picture.view(), mask_attributes, mask_legend);
    return mask;
}

void start_screen() {
    if (display().off) return;
    init_screen();
    clear_window();
    install_critical_error_handler();
}

void draw_status_screen() {
    status_display& d = display();
    if (d.off) return;
    // The display goes to the terminal with the drive, which the caller shows next.
    hold_picture();
    rahmen(win_desc{status_mask(), 1, 1, 0, 0, 0x07, status_line});
    goto_xy_abs(21, 7);
    d.value_attr = static_cast<std::uint8_t>(cell_attr());
    set_attr(d.value_attr);
    pop_window();
    hide_cursor();
    for (auto& line : d.lines) line.fill(0);
}

void end_screen() {
    if (display().off) return;
    set_window(1, 1, host::screen_cols, host::screen_rows);
    set_attr(0x07);
    clear_window();
    set_cursor_type(cursor_normal);
    goto_xy(1, 1);
    present_screen();
}

void msgwin_printf(std::string_view format, std::span<const FormatArg> args) {
    status_display& d = display();
    if (d.off) return;
    std::size_t j = 0;
    while (j < d.lines.size() && d.lines[j][0] != '\0') ++j;
    if (j == d.lines.size()) {
        for (std::size_t k = 1; k < d.lines.size(); ++k) d.lines[k - 1] = d.lines[k];
        j = d.lines.size() - 1;
    }
    format_to(d.lines[j], format, args);
    redraw_msgwin();
    show_values();
}

void show_values() {
    display().hold.reset();
}

void show_physician(std::string_view name) {
    if (!display().off) put_value(21, 7, name);
}
void show_quarter(std::string_view quarter) {
    if (!display().off) put_value(21, 8, quarter);
}
void show_drive(std::string_view drive) {
    if (display().off) return;
    put_value(21, 9, drive);
    show_values();
}
void show_file_name(std::string_view name) {
    if (display().off) return;
    if (name.size() <= 31) {
        put_value(64, 8, name);
        show_values();
        return;
    }
    std::array<char, 29> shortened{};
    std::copy_n(name.begin(), 13, shortened.begin());
    std::copy_n("...", 3, shortened.begin() + 13);
    std::copy_n(name.end() - 13, 13, shortened.begin() + 16);
    put_value(64, 8, std::string_view(shortened.data(), shortened.size()));
    show_values();
}
void show_cases(std::int32_t n) {
    put_number(28, 10, "%6ld", n);
}
void show_checked(std::int32_t n) {
    put_number(28, 11, "%6ld", n);
}
void show_errors(std::int32_t n) {
    put_number(28, 12, "%6ld", n);
}
void show_faulty(std::int32_t n) {
    put_number(64, 11, "%6ld", n);
}
void show_faulty_pct(std::int32_t n) {
    put_number(73, 11, "%3ld", n);
}
void show_spare_count(std::int32_t n) {
    put_number(71, 10, "%4ld", n);
}
void show_status(int status) {
    if (display().off) return;
    static constexpr std::array<std::string_view, 3> texts{"OK", "abgelehnt", "Abbruch"};
    if (status >= 0 && status < 3) put_value(64, 12, texts[static_cast<std::size_t>(status)]);
    show_values();
}

void wait_escape() {
    present_screen();
    while (get_key() != key::esc) {
    }
}

void wait_enter() {
    present_screen();
    for (;;) {
        const int k = get_key();
        if (k == key::enter) return;
        // At the end of input the keyboard answers Esc for ever; a wait for Enter ends there too.
        if (k == key::esc && key_was_end_of_input()) return;
    }
}

int read_start_key(int start) {
    present_screen();
    for (;;) {
        const int k = get_key();
        if (k == key::extended) {
            const int s = get_key();
            if (s + extended_key_base == start || start == 0) return key_start;
            continue;
        }
        if (k == key::esc) return key_leave;
        if (k == start) return key_start;
    }
}

int wait_start_key(int start) {
    for (;;) {
        const int k = read_start_key(start);
        if (k == key_leave || k == key_start) return k;
    }
}

int poll_disk_error() {
    if (display().off) return 0;
    if (criterr_aborted != 0) {
        criterr_aborted = 0;
        return -1;
    }
    if (criterr_occurred != 0) {
        criterr_occurred = 0;
        return 1;
    }
    return 0;
}

}  // namespace zor10
