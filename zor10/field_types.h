// The fifteen field types of the record grammar: whether a field's content has the form its type
// demands (dates, quarters, months, times, a code with a suffix letter, a number with a check digit).
#pragma once

#include <cstdint>
#include <string_view>

namespace zor10 {

// The form tests look at a copy of at most this many leading characters of a content.
inline constexpr std::size_t field_type_copy_limit = 49;

// The field types of a field descriptor.
namespace ftype {
inline constexpr std::int16_t any = 1;
inline constexpr std::int16_t digits = 2;
inline constexpr std::int16_t ttmmjj = 3;
inline constexpr std::int16_t ttmmjjjj = 4;
inline constexpr std::int16_t partial_date = 5;  // TTMMJJJJ with parts left 00
inline constexpr std::int16_t qjjjj = 6;
inline constexpr std::int16_t qjj = 7;
inline constexpr std::int16_t mmjj = 8;
inline constexpr std::int16_t jjmm = 9;
inline constexpr std::int16_t digits_jjmm = 10;  // digits, a month in characters 3-4
inline constexpr std::int16_t date_range = 11;   // TTMMJJJJTTMMJJJJ
inline constexpr std::int16_t hhmm = 12;
inline constexpr std::int16_t time_range = 13;  // HHMMHHMM
inline constexpr std::int16_t suffix_code = 14;
inline constexpr std::int16_t check_digit = 15;  // seven digits, the last a check digit
}  // namespace ftype

// 0 when `content` has the form of field type `type` (1-15), else -1; any other type is refused.
// `content` ends at its end or at its first zero byte.
int test_field_type(std::int16_t type, std::string_view content);
// The same for a content that holds no zero byte.
int test_field_form(std::int16_t type, std::string_view content);

// 1 when every character is a digit 0-9, else 0. Unlike the rules' is_digit_string, the empty text
// counts as numeric.
int is_numeric(std::string_view text);

// 0 when day >= 1, 1 <= month <= 12 and the day exists in that month of that year
// (days_in_month: February has 29 days when the year is divisible by 4, a two-digit 00 included), else -1.
// The rules' is_day_in_month reads the same month lengths but takes day 0 and months outside 1-12.
int check_calendar(std::int32_t day, std::int32_t month, std::int32_t year);

// The form tests on the working copy; each gives 0 or -1. Missing characters of a short copy read as 0.
int check_ttmmjj(std::string_view copy);
int check_ttmmjjjj(std::string_view copy);
int check_partial_date(std::string_view copy);
int check_qjj(std::string_view copy);
int check_qjjjj(std::string_view copy);
int check_hhmm(std::string_view copy);
int check_mm_first(std::string_view copy);
int check_mm_second(std::string_view copy);
int check_digit7(std::string_view copy);
// Takes the whole content, not the cut copy.
int check_suffix_code(std::string_view content);

}  // namespace zor10
