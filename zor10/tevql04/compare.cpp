/*
 * Orders field texts as numbers, dates, months, quarters or patterns, and finds a comparison's row
 * in the function table by its number. The date, month and quarter comparisons come in pairs: the
 * two-argument form reads both years with year_at and hands them to the four-argument form, where
 * unequal years decide and month, day or quarter count only within the same year. Number reading
 * rests on value_long, which yields 0 for text without digits instead of failing. The compare_by_
 * functions give text matches one common signature and leave its number argument unused.
 */
#include "zor10/tevql04/compare.h"

#include "lib/numbers.h"
#include "lib/text.h"
#include "zor10/tevql04/values.h"

namespace zor10 {

std::int32_t value_long(std::string_view s) {
    // The library's reader skips every kind of white space; here only blanks and tabs are skipped.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Accumulated unsigned, so too many digits wrap modulo 2^32 instead of overflowing a signed
    // number.
    std::uint32_t value = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int16_t value_int(std::string_view s) {
    // Keeps the low 16 bits: "40000" becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value_long(s))));
}

namespace {

// Byte k of a value; positions behind its end read as the terminator.
int byte_at(std::string_view s, std::size_t k) {
    // Through unsigned char, so that characters above 127 order after ASCII instead of turning
    // negative.
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
}

std::string_view from(std::string_view s, std::size_t k) {
    // substr throws for a start behind the end; short values give an empty text here, which reads
    // as 0.
    return k < s.size() ? s.substr(k) : std::string_view{};
}

// The sign of a difference. Years are 32-bit readings whose difference is taken wide.
int sign(std::int64_t d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Differences of numbers read as 16 or 32 bits are taken in that width and wrap, as the numbers
// themselves do: 30000 - (-30000) is negative in 16 bits.
std::int16_t difference16(std::int16_t a, std::int16_t b) {
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b)));
}

// The quarter of the month in bytes [k, k + 2): month 00 counts as quarter 1.
std::int64_t quarter_of_month(std::string_view s, std::size_t k) {
    // Cut to two characters, or the year's digits would join the month: "15051993" from byte 2
    // would read 51993 instead of 5.
    const std::string_view mm = from(s, k).substr(0, std::min<std::size_t>(2, from(s, k).size()));
    return (value_long(mm) - 1) / 3 + 1;
}

}  // namespace

std::int32_t year_at(std::string_view s, std::size_t k) {
    return full_year(value_long(from(s, k)));
}

// Two-digit years pivot at 60: 59 becomes 2059, 60 becomes 1960, and 1993 stays. The first step's
// result is past 100, so the second leaves it alone.
std::int32_t full_year(std::int32_t year) {
    if (year < 60) year += 2000;
    if (year < 100) year += 1900;
    return year;
}

int compare_folded_ascii(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return static_cast<unsigned char>(lower_ascii(c)); };
    for (std::size_t i = 0;; ++i) {
        const int x = i < a.size() ? fold(a[i]) : 0;
        const int y = i < b.size() ? fold(b[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
        // Both texts ended together; a text that ends earlier reads as 0 and sorts first.
        if (x == 0) return 0;
    }
}

int cmp_dates(std::string_view a, std::string_view b) {
    return cmp_dates(a, b, year_at(a, 4), year_at(b, 4));
}

int cmp_dates(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b) {
    if (const auto d = std::int64_t{year_a} - year_b) return sign(d);
    // Month bytes before day bytes: within one year "3101" precedes "0102".
    for (const std::size_t k : {2u, 3u, 0u, 1u})
        if (const int d = byte_at(a, k) - byte_at(b, k)) return sign(d);
    return 0;
}

int cmp_ints(std::string_view a, std::string_view b) {
    return cmp_ints(value_long(a), value_long(b));
}

int cmp_quarters(std::string_view a, std::string_view b) {
    return cmp_quarters(a, b, year_at(a, 1), year_at(b, 1));
}

int cmp_quarters(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b) {
    if (const auto d = std::int64_t{year_a} - year_b) return sign(d);
    return sign(byte_at(a, 0) - byte_at(b, 0));
}

int cmp_longs(std::string_view a, std::string_view b) {
    return cmp_longs(value_long(a), value_long(b));
}

// The last two characters decide first, as plain numbers: "1293" precedes "0194" because 93 < 94.
int cmp_mmjj(std::string_view a, std::string_view b) {
    auto last_two = [](std::string_view s) { return s.size() > 2 ? s.substr(s.size() - 2) : s; };
    if (const auto d = std::int64_t{value_long(last_two(a))} - value_long(last_two(b))) return sign(d);
    return sign(difference16(value_int(a), value_int(b)));
}

int cmp_date_quarter(std::string_view a, std::string_view b) {
    return cmp_date_quarter(a, b, year_at(a, 4), year_at(b, 1));
}

int cmp_date_quarter(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b) {
    if (const auto d = std::int64_t{year_a} - year_b) return sign(d);
    // Month 05 gives (5 - 1) / 3 + 1 = 2, so "15051993" equals quarter "293".
    return sign(quarter_of_month(a, 2) - (byte_at(b, 0) - '0'));
}

int cmp_date_month(std::string_view a, std::string_view b) {
    return cmp_date_month(a, b, year_at(a, 4), year_at(b, 2));
}

int cmp_date_month(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b) {
    if (const auto d = std::int64_t{year_a} - year_b) return sign(d);
    if (const int d = byte_at(a, 2) - byte_at(b, 0)) return sign(d);
    return sign(byte_at(a, 3) - byte_at(b, 1));
}

int cmp_month_quarter(std::string_view a, std::string_view b) {
    return cmp_month_quarter(a, b, year_at(a, 2), year_at(b, 1));
}

int cmp_month_quarter(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b) {
    if (const auto d = std::int64_t{year_a} - year_b) return sign(d);
    return sign(quarter_of_month(a, 0) - (byte_at(b, 0) - '0'));
}

// The first positive number found in `t` decides, and later ones are not looked at: 12 matches
// "A12" but not "A7 12". An `n` that reads as 0 is compared as text.
int match_number(std::string_view n, std::string_view t) {
    const std::int32_t wanted = value_long(n);
    if (wanted == 0) return compare_folded_ascii(n, t);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::int32_t found = value_long(t.substr(i));
        if (found > 0) return found == wanted ? 0 : 1;
    }
    return 1;
}

int compare_by_folded(const compare_sides& s, std::int32_t) {
    return compare_folded_ascii(s.subject, s.operand);
}

int compare_by_wildcard(const compare_sides& s, std::int32_t) {
    return match_wildcard(s.subject, s.operand, true) ? 0 : 1;
}

int compare_by_number_match(const compare_sides& s, std::int32_t) {
    // The operand holds the wanted number and the subject is searched, hence the swapped order.
    return match_number(s.operand, s.subject);
}

std::uint8_t compare_function_row(int number) {
    // Row 0 is left out of the search because 0 is the answer for an unknown number.
    for (std::size_t i = 1; i < compare_functions.size(); ++i)
        if (compare_functions[i].number == number) return static_cast<std::uint8_t>(i);
    return 0;
}

}  // namespace zor10
