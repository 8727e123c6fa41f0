// The field-marker vocabulary: the 6-bit marks a check may put on a field line, their classes as the
// rule machine tests them, their texts and characters, and the table that combines them.
#pragma once

#include <cstdint>
#include <string_view>

namespace zor10 {

// Class tests; 1 when m is in the class, else 0 (also for any m outside 0-14).
std::int16_t is_marker_bang(std::int16_t m);   // 1, 2, 3
std::int16_t is_marker_minus(std::int16_t m);  // 4, 5, 6, 13, 14
std::int16_t is_marker_plus(std::int16_t m);   // 7, 8, 9
std::int16_t is_marker_amp(std::int16_t m);    // 10, 11, 12
std::int16_t is_marker_skip(std::int16_t m);   // the '-' and '&' groups, 13 and 14
std::int16_t is_marker_colon(std::int16_t m);  // 3, 6, 9, 12, 13, 14

// The marker's two-character text; marker 0 gives two blanks when `blank` is set, else "".
// Markers outside 0-14 give "".
std::string_view get_marker_text(std::int16_t m, std::int16_t blank);
// The marker's character, sign-extended (13 and 14 give the byte 0xF1); marker 0 gives ' ' with
// `blank`, else 0; markers outside 0-14 give 0.
std::int16_t get_marker_char(std::int16_t m, std::int16_t blank);
// The marker's table byte: its character, but -1 for 13 and 14; markers outside 0-14 give 0.
std::int16_t get_marker_byte(std::int16_t m);
// The first marker of the group a character names ('!' 1, '-' 4, '+' 7, '&' 10), else 0.
std::int16_t get_marker_of_char(std::int16_t c);
// The combination table's cell for a (0-2), b (0-3) and marker c (0-14), or c itself where the cell
// keeps it. Outside those ranges the result is c.
std::int16_t combine_markers(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace zor10
