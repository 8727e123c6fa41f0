// Value-format predicates of the rule machine: dates, times, quarters and months in the ADT layouts,
// letters and digits, the digit pattern language, and the one case-folding wildcard match.
// Every predicate answers 1 or 0 and leaves its value unchanged; a value is the whole of its view (the
// machine hands over contents that end before any zero byte).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zor10 {

// Maps 'A'-'Z' to 'a'-'z' and Ä Ö Ü to ä ö ü; every other byte to itself. Indexed by the unsigned byte.
// A constant table, one for the process.
extern const std::array<std::uint8_t, 256> lower_table;

// Layouts with a two-digit year accept 01-99, those with a four-digit year 1000-9999.
int is_ttmmjj(std::string_view v);
int is_ttmmjjjj(std::string_view v);
// Eight zeros, or a date whose day, or day and month, may be 00.
int is_ttmmjjjj_zero(std::string_view v);
int is_time4(std::string_view v);
int is_time6(std::string_view v);
// Ranges: each half tested alone, in no particular order.
int is_date6_range(std::string_view v);
int is_date8_range(std::string_view v);
int is_time4_range(std::string_view v);
int is_time6_range(std::string_view v);
int is_qjj(std::string_view v);
int is_qjjjj(std::string_view v);
int is_mmjj(std::string_view v);
int is_mmjjjj(std::string_view v);
// Non-empty and only letters A-Z a-z / letters and digits / digits; bytes from 0x80 on are neither.
int is_all_alpha(std::string_view v);
int is_all_alnum(std::string_view v);
int is_all_digit(std::string_view v);

// Non-empty and digits only. The field types' is_numeric differs in one place: it takes "" as numeric.
int is_digit_string(std::string_view v);
// ' ' ',' '-' '.' ':' ';' '_'.
int is_separator(char c);
// The days of month 1-12 in the year as it stands: February has 29 when the year is divisible by 4.
std::int32_t days_in_month(std::int32_t month, std::int32_t year);
// The day fits the month: at most days_in_month for months 1-12; other months take any day. The callers
// have limited the day to 1-31; the field types' check_calendar also refuses day 0 and other months.
int is_day_in_month(std::int32_t day, std::int32_t month, std::int32_t year);

// The digit pattern language, without backtracking: '9' one digit, '?' one digit if there is one (else
// this and the '?' that follow it are skipped), '*' a run of digits, 'A'/'a' a run of letters, 'Z'/'z'
// a run of separators. The whole value must be used up. Empty value, empty pattern, or any other
// pattern character: no fit.
int match_pattern(std::string_view value, std::string_view pattern);

// 1 when the text fits the wildcard pattern ('*' any run, '?' any one byte), with `fold` comparing
// through lower_table. After a '*' the rest of the pattern is tried only against a non-empty rest of
// the text, so "a**" does not fit "a" while "a*" does. Time is bounded by text length x pattern length.
int match_wildcard(std::string_view text, std::string_view pattern, bool fold);
// The same with folding on.
int match_wild_folded(std::string_view text, std::string_view pattern);

}  // namespace zor10
