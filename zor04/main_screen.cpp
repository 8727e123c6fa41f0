/*
 * Draws the fixed 80-column main screen and overwrites single places of it during a run. The frame
 * is a mask, encoded once and drawn through the window routines. Later output goes through
 * print_at, which visits an absolute position and returns, or through pmess for row 25 below the
 * mask. enter_check_window instead leaves its viewport in force for whatever is written next. The
 * routines share the current attribute, viewport and cursor.
 */
#include "zor04/main_screen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "lib/cp437.h"
#include "lib/message.h"
#include "lib/screen.h"
#include "lib/video.h"
#include "lib/window.h"
#include "platform/screen.h"

namespace zor04 {
namespace {

// The main screen: 80 columns, 24 rows, every cell bright white on black but the last one of the key
// line.
constexpr auto main_picture =
    R"(╒══════════════════════════════════════════════════════════════════════════════╕
│ Q L M  -  P R Ü F M O D U L                        ADT Satzbeschreibung 5/90 │
├──────────────────────────────────────────────────────────────────────────────┤
│ Abrechnungsdiskette von :                                    Laufwerk:       │
│                                                    überprüfte Scheine:       │
│ Quartal.................:                                                    │
├──────────────────────────────────────────────────────────────────────────────┤
│ Meldungen :                                                                  │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
 Datei_einlesen  F2     Dateien_anzeigen  F3    Neues_Laufwerk  F4    Ende  ESC
                                                                                )"_cp437;

constexpr std::array<MaskAttr, 2> main_legend{{{'W', attr::white}, {'n', attr::normal}}};

const std::string& main_mask() {
    static const std::string mask = [] {
        // Unnamed rows take the legend's first attribute; only the key line ends differently.
        const std::string attributes = std::string(22, '\n') + std::string(79, 'W') + "n";
        // The 22 line feeds skip rows 1 to 22, so the 80 letters land on row 23, the key line.
        return encode_mask(main_picture.view(), attributes, main_legend);
    }();
    return mask;
}

const mess_field status_field{
    .text = {}, .row = 25, .col = 2, .width = 78, .attribute = attr::normal, .ref = MessRef{0, 0}};

constexpr auto check_done_text = "D A T E N T E S T   A B G E S C H L O S S E N"_cp437;
// The text has 45 characters and fills columns 17 to 61, inside the columns 2 to 79 of
// status_field, so clearing that field wipes it.
const mess_field check_done_field{.text = check_done_text.view(),
                                  .row = 25,
                                  .col = 17,
                                  .width = 0,
                                  .attribute = attr::normal,
                                  .ref = std::nullopt};

}  // namespace

void draw_main_screen() {
    const host::PictureHold picture;  // the mask and its cleared status line
    static const std::array<mess_field, 1> fields{status_field};
    win_desc main_frame{.spec = main_mask(), .row = 1, .col = 1, .fields = fields};
    rahmen(main_frame);
    pop_window();
}

// The row comes first here, unlike in print_field_at. The cursor is read before the viewport
// changes and put back after it is restored, because its coordinates count from the viewport's
// corner.
void print_at(int row, int column, std::string_view text) {
    const int x = where_x();
    const int y = where_y();
    const WindowCorners saved = get_window();
    set_window(1, 1, 80, 25);
    goto_xy(column, row);
    put_string(text);
    set_window(saved);
    goto_xy(x, y);
}

void print_field_at(int column, int row, std::string_view text, int width, std::uint8_t attribute) {
    set_attr(attribute);
    // A negative width becomes 0 and writes nothing; cast unclamped, -1 would turn into a huge
    // size and let the whole text through.
    print_at(row, column, text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
}

void print_number_at(int row, int column, std::int32_t value) {
    // "%-6ld": the digits, then blanks up to six places. It is written after every record.
    constexpr std::size_t places = 6;
    // Sixteen characters hold the longest value, -2147483648 with 11, so to_chars cannot run out
    // of room.
    std::array<char, 16> text;
    auto n = static_cast<std::size_t>(std::to_chars(text.data(), text.data() + text.size(), value).ptr -
                                      text.data());
    // 42 gets four blanks, which wipe the remains of a longer number; a value of more than six
    // characters is written uncut.
    for (; n < places; ++n) text[n] = ' ';
    print_at(row, column, std::string_view(text.data(), n));
}

void show_drive_letter(char drive_letter, std::uint8_t attribute) {
    set_attr(attribute);
    // A zero letter gives an empty text, so the letter already on the screen stays.
    print_at(drive_row, drive_column, std::string_view(&drive_letter, drive_letter == 0 ? 0 : 1));
    set_attr(attr::normal);
}

void show_status_line() {
    pmess(status_field);
}

void show_check_done() {
    const host::PictureHold picture;
    pmess(status_field);
    pmess(check_done_field);
}

// The viewport is 74 columns by 13 rows, and position 1, 1 in it is screen column 3, row 9, just
// below the "Meldungen" line.
void enter_check_window(bool clear) {
    set_window(check_left, check_top, check_right, check_bottom);
    set_attr(attr::normal);
    if (clear) clear_window();
    goto_xy(1, 1);
}

}  // namespace zor04
