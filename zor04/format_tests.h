// The two format predicates of the field checks: formtest, a field content's length and character
// type, and formata, a date or time laid out by a pattern of letters.
#pragma once

#include <string_view>

namespace zor04 {

// Type letters of the field formats.
namespace field_type {
inline constexpr char digits = 'n';   // digits only, no leading blank
inline constexpr char numeric = 'N';  // leading blanks and zeros, then digits
inline constexpr char alpha = 'A';    // no digit
inline constexpr char any = 'a';
}  // namespace field_type

// Results of formtest besides 0 (passed).
namespace form_result {
inline constexpr int empty = 1;
inline constexpr int length = 2;  // outside min..max
inline constexpr int digit = 3;   // a digit in an 'A' text
inline constexpr int not_numeric = 4;
inline constexpr int blank = -1;  // nothing but blanks
}  // namespace form_result

// Tests a content against its lengths (min -1: no length test) and type. An unknown type letter is an
// internal failure that ends the program.
int formtest(std::string_view text, int min_length, int max_length, char type);

// Walks the pattern: T day 1-31, M month 1-12, J two-digit year, H four-digit year, Q quarter '1'-'4',
// h hour 0-23, m minute 0-59, each over its fixed number of characters from the text's start. Returns
// 0, or the letter that failed. A text shorter than its pattern is read as far as it goes. An unknown
// pattern letter is an internal failure that ends the program.
int formata(std::string_view text, std::string_view pattern);

}  // namespace zor04
