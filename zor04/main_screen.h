// The main screen of the check program and the small routines that write at its fixed places: the
// drive letter, the case counter, the status line and the closing line of a run.
#pragma once

#include <cstdint>
#include <string_view>

namespace zor04 {

// Screen places (column, row; 1-based) that the runs write into.
inline constexpr int drive_column = 74, drive_row = 4;
inline constexpr int case_count_column = 74, case_count_row = 5;
inline constexpr int doctor_column = 29, doctor_name_row = 4, doctor_number_row = 5, quarter_row = 6;
// The check window inside the main frame, in screen columns and rows.
inline constexpr int check_left = 3, check_top = 9, check_right = 76, check_bottom = 21;

// Draws the main screen (and clears the status line); no window record remains.
void draw_main_screen();

// Writes `text` at the absolute screen position; viewport and cursor stay as they were.
void print_at(int row, int column, std::string_view text);

// Writes at most `width` characters of the text at the absolute screen position in `attribute`, which
// stays the current attribute; viewport and cursor stay as they were.
void print_field_at(int column, int row, std::string_view text, int width, std::uint8_t attribute);

// Writes the value as "%-6ld" with print_at.
void print_number_at(int row, int column, std::int32_t value);

// Writes the drive letter at its place in `attribute`, then sets attribute 7.
void show_drive_letter(char drive_letter, std::uint8_t attribute);

// Clears the status line (row 25).
void show_status_line();

// Clears the status line and shows "D A T E N T E S T   A B G E S C H L O S S E N" on it.
void show_check_done();

// Makes the check window the viewport (attribute 7, cursor at its start); clears it when asked.
void enter_check_window(bool clear);

}  // namespace zor04
