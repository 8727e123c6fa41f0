/*
 * Decides whether a content has the form of its field type, answering 0 or -1 without keeping
 * state or writing messages. test_field_type ends the content at its first zero byte, and
 * test_field_form then cuts a working copy and picks the test for the type. The date and time
 * tests first make sure that the characters are digits, so that number_at can compute with them,
 * and then test ranges, whole dates through check_calendar.
 */
#include "zor10/field_types.h"

#include <array>

#include "lib/numbers.h"
#include "lib/text.h"
#include "zor10/tevql04/values.h"

namespace zor10 {
namespace {

bool all_digits(std::string_view text) {
    for (const char c : text)
        if (!is_digit(c)) return false;
    return true;
}

// The first n characters (or all there are) are digits.
bool leading_digits(std::string_view copy, std::size_t n) {
    // substr stops at the end, so a short copy of digits passes: "3112" does for n = 6, and the
    // callers' range tests then see the missing year as 0.
    return all_digits(copy.substr(0, n));
}

// The decimal number in characters [from, from + n) of the copy, which leading_digits found to be digits;
// characters past its end read as nothing.
std::int32_t number_at(std::string_view copy, std::size_t from, std::size_t n) {
    std::int32_t value = 0;
    // For "311299", from = 2 and n = 2 read '1' and '2' and give 12.
    for (std::size_t k = from; k < from + n && k < copy.size(); ++k) value = value * 10 + (copy[k] - '0');
    return value;
}

// check_suffix_code on a content that ends at its first zero byte already.
int check_suffix(std::string_view content) {
    if (content.size() < 3) return -1;
    // Without a slash as the last character but one there is no suffix to test, so "123" passes.
    // "123/A" passes by its letter, and "123/a" is refused.
    if (content[content.size() - 2] != '/') return 0;
    const char last = content.back();
    const bool allowed = is_digit(last) || (last >= 'A' && last <= 'Z') || last == '#' || last == '$' ||
                         last == '*' || last == '<' || last == '>';
    return allowed ? 0 : -1;
}

}  // namespace

int is_numeric(std::string_view text) {
    return all_digits(text) ? 1 : 0;
}

int check_calendar(std::int32_t day, std::int32_t month, std::int32_t year) {
    // The month has to be in range before days_in_month is asked about it.
    if (day < 1 || month < 1 || month > 12) return -1;
    return day <= days_in_month(month, year) ? 0 : -1;
}

int check_ttmmjj(std::string_view copy) {
    if (!leading_digits(copy, 6)) return -1;
    return check_calendar(number_at(copy, 0, 2), number_at(copy, 2, 2), number_at(copy, 4, 2));
}

int check_ttmmjjjj(std::string_view copy) {
    if (!leading_digits(copy, 8)) return -1;
    return check_calendar(number_at(copy, 0, 2), number_at(copy, 2, 2), number_at(copy, 4, 4));
}

int check_partial_date(std::string_view copy) {
    if (!leading_digits(copy, 8)) return -1;
    std::int32_t year = number_at(copy, 4, 4);
    std::int32_t month = number_at(copy, 2, 2);
    std::int32_t day = number_at(copy, 0, 2);
    const bool has_year = year != 0, has_month = month != 0, has_day = day != 0;
    // Only year, month and year, or a whole date are dates with parts left open.
    const bool allowed = (has_year && !has_month && !has_day) || (has_year && has_month && !has_day) ||
                         (has_year && has_month && has_day) || (!has_year && !has_month && !has_day);
    if (!allowed) return -1;
    // Open parts are filled only to let check_calendar judge the rest: "00021999" is tested as 1
    // February 1999 and passes, "31021999" fails on its day, and "15001999" was refused above for
    // a day without a month.
    if (!has_year) year = 1901;
    if (!has_month) month = 1;
    if (!has_day) day = 1;
    return check_calendar(day, month, year);
}

int check_qjjjj(std::string_view copy) {
    if (!leading_digits(copy, 5)) return -1;
    const std::int32_t quarter = number_at(copy, 0, 1);
    if (quarter < 1 || quarter > 4) return -1;
    // "11986" passes, "41985" is refused for its year.
    return number_at(copy, 1, 4) >= 1986 ? 0 : -1;
}

int check_qjj(std::string_view copy) {
    if (!leading_digits(copy, 3)) return -1;
    const std::int32_t quarter = number_at(copy, 0, 1);
    return quarter >= 1 && quarter <= 4 ? 0 : -1;
}

int check_mm_first(std::string_view copy) {
    if (!leading_digits(copy, 4)) return -1;
    const std::int32_t month = number_at(copy, 0, 2);
    return month >= 1 && month <= 12 ? 0 : -1;
}

int check_mm_second(std::string_view copy) {
    if (!leading_digits(copy, 4)) return -1;
    const std::int32_t month = number_at(copy, 2, 2);
    return month >= 1 && month <= 12 ? 0 : -1;
}

int check_hhmm(std::string_view copy) {
    if (!leading_digits(copy, 4)) return -1;
    // "2359" passes and "2400" does not, as hours end at 23.
    return number_at(copy, 2, 2) <= 59 && number_at(copy, 0, 2) <= 23 ? 0 : -1;
}

int check_suffix_code(std::string_view content) {
    return check_suffix(up_to_zero(content));
}

int check_digit7(std::string_view copy) {
    // The length is settled first because the comparison at the end reads copy[6].
    if (copy.size() != 7 || !is_numeric(copy)) return -1;
    // Accepted by exception: each of the six weighted digit sums is 9, the total 54, and 54 % 10 =
    // 4 would not match the last 9.
    if (copy == "9999999") return 0;
    static constexpr std::array<int, 6> weights{2, 1, 2, 1, 2, 1};
    int total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const int product = (copy[i] - '0') * weights[i];
        // Adds the digits of each product. For 123456 the products 2, 2, 6, 4, 10, 6 give 2 + 2 +
        // 6 + 4 + 1 + 6 = 21, so the seventh digit must be 1.
        total += product / 10 + product % 10;
    }
    return copy[6] - '0' == total % 10 ? 0 : -1;
}

int test_field_type(std::int16_t type, std::string_view content) {
    return test_field_form(type, up_to_zero(content));
}

int test_field_form(std::int16_t type, std::string_view content) {
    const std::string_view copy = content.substr(0, field_type_copy_limit);
    switch (type) {
        case ftype::any:
            return 0;
        case ftype::digits:
            return is_numeric(copy) ? 0 : -1;
        case ftype::ttmmjj:
            return check_ttmmjj(copy);
        case ftype::ttmmjjjj:
            return check_ttmmjjjj(copy);
        case ftype::partial_date:
            // Comes before leading_long so that a 0 there means zeros alone and not letters. A
            // content of zeros is a date left wholly open.
            if (!is_numeric(copy)) return -1;
            return leading_long(copy) == 0 ? 0 : check_partial_date(copy);
        case ftype::qjjjj:
            return check_qjjjj(copy);
        case ftype::qjj:
            return check_qjj(copy);
        case ftype::mmjj:
            return check_mm_first(copy);
        case ftype::jjmm:
            return check_mm_second(copy);
        case ftype::digits_jjmm:
            return is_numeric(copy) ? check_mm_second(copy) : -1;
        case ftype::date_range:
            // substr throws when it starts past the end, hence the min. A content of 8 or fewer
            // characters leaves an empty second date, whose day 0 is refused.
            if (check_ttmmjjjj(copy.substr(std::min<std::size_t>(8, copy.size()))) != 0) return -1;
            return check_ttmmjjjj(copy);
        case ftype::hhmm:
            return check_hhmm(copy);
        case ftype::time_range:
            if (check_hhmm(copy.substr(std::min<std::size_t>(4, copy.size()))) != 0) return -1;
            return check_hhmm(copy);
        case ftype::suffix_code:
            // Needs the uncut content: the suffix sits at its end, which the cut copy of a long
            // content would lose.
            return check_suffix(content);
        case ftype::check_digit:
            return check_digit7(copy);
        default:
            return -1;
    }
}

}  // namespace zor10
