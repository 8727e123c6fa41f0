/*
 * Decides whether a text has the form of a date, time, quarter, month or character class, and
 * matches texts against two pattern languages. The date, time and quarter predicates first have
 * layout() confirm the exact length and digits only, then let group() turn fixed positions into
 * numbers for the limits; group() tests nothing itself, so that order must hold. Range predicates
 * cut the value in half and reuse the single-value tests. Nothing is kept between calls:
 * lower_table is constant and serves the folding comparison in match_wildcard.
 */
#include "zor10/tevql04/values.h"

#include "lib/cp437.h"
#include "lib/numbers.h"

namespace zor10 {
namespace {

constexpr std::array<std::uint8_t, 256> make_lower_table() {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i);
    for (std::size_t c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
    // The two literals are paired by position, so both must list the umlauts in the same order; as
    // CP437 each letter is one byte and can index the table.
    constexpr std::string_view upper = "ÄÖÜ"_cp437;
    constexpr std::string_view lower = "äöü"_cp437;
    for (std::size_t i = 0; i < upper.size(); ++i)
        t[static_cast<std::uint8_t>(upper[i])] = static_cast<std::uint8_t>(lower[i]);
    return t;
}

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Non-empty and every byte of the class.
template <class Member>
int all_of_class(std::string_view v, Member is_member) {
    // Without this an empty value would pass the loop and count as a member of every class.
    if (v.empty()) return 0;
    for (const char c : v)
        if (!is_member(c)) return 0;
    return 1;
}

// The number of the digit group [from, from + n); the caller has checked that it is all digits.
std::int32_t group(std::string_view v, std::size_t from, std::size_t n) {
    // The callers here ask for at most four digits, so the sum stays far below the 32-bit limit.
    std::int32_t value = 0;
    for (const char c : v.substr(from, n)) value = value * 10 + (c - '0');
    return value;
}

// The digits and exact length a layout demands.
bool layout(std::string_view v, std::size_t length) {
    return v.size() == length && is_digit_string(v);
}

bool date_parts(std::int32_t tt, std::int32_t mm, std::int32_t year) {
    // The month limits belong here because is_day_in_month accepts any day for a month outside
    // 1-12. For 310499 the first four tests hold, then 31 exceeds April's 30.
    return tt >= 1 && tt <= 31 && mm >= 1 && mm <= 12 && is_day_in_month(tt, mm, year);
}

bool time_parts(std::string_view v, bool seconds) {
    // Hour 24 is refused: 2359 fits, 2400 does not. The last pair is read only for values that
    // carry seconds.
    return group(v, 0, 2) <= 23 && group(v, 2, 2) <= 59 && (!seconds || group(v, 4, 2) <= 59);
}

}  // namespace

// The initializer is a constant expression, so the table is filled before any dynamic
// initialization runs.
const std::array<std::uint8_t, 256> lower_table = make_lower_table();

int is_digit_string(std::string_view v) {
    return all_of_class(v, is_digit);
}

int is_separator(char c) {
    return c == ' ' || c == ',' || c == '-' || c == '.' || c == ':' || c == ';' || c == '_';
}

std::int32_t days_in_month(std::int32_t month, std::int32_t year) {
    static constexpr std::array<std::int32_t, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0) return 29;
    // Month must be 1-12, otherwise the index leaves the array; is_day_in_month filters other
    // months before calling.
    return days[static_cast<std::size_t>(month - 1)];
}

int is_day_in_month(std::int32_t day, std::int32_t month, std::int32_t year) {
    if (month < 1 || month > 12) return 1;
    return day <= days_in_month(month, year);
}

int is_ttmmjj(std::string_view v) {
    if (!layout(v, 6)) return 0;
    const std::int32_t jj = group(v, 4, 2);
    // The two-digit year goes into the leap test unchanged: 290204 fits since 4 is divisible by 4,
    // 290203 does not.
    return jj >= 1 && date_parts(group(v, 0, 2), group(v, 2, 2), jj);
}

int is_ttmmjjjj(std::string_view v) {
    if (!layout(v, 8)) return 0;
    const std::int32_t jjjj = group(v, 4, 4);
    return jjjj >= 1000 && date_parts(group(v, 0, 2), group(v, 2, 2), jjjj);
}

int is_ttmmjjjj_zero(std::string_view v) {
    if (!layout(v, 8)) return 0;
    // Must come before the limits below, where year 0000 would fail the test against 1000.
    if (v == "00000000") return 1;
    const std::int32_t tt = group(v, 0, 2), mm = group(v, 2, 2), jjjj = group(v, 4, 4);
    // A zero month is accepted only with a zero day: 00001998 and 00051998 pass, 12001998 does
    // not.
    if (tt > 31 || mm > 12 || (mm == 0 && tt != 0) || jjjj < 1000) return 0;
    // A zero part is replaced by 1 so that the calendar test sees a real day and month; month 0
    // would otherwise skip it.
    return is_day_in_month(tt == 0 ? 1 : tt, mm == 0 ? 1 : mm, jjjj);
}

int is_time4(std::string_view v) {
    return layout(v, 4) && time_parts(v, false);
}

int is_time6(std::string_view v) {
    return layout(v, 6) && time_parts(v, true);
}

int is_date6_range(std::string_view v) {
    // The length test on the whole value comes first, as substr throws when its start lies beyond
    // the end.
    return layout(v, 12) && is_ttmmjj(v.substr(0, 6)) && is_ttmmjj(v.substr(6));
}

int is_date8_range(std::string_view v) {
    return layout(v, 16) && is_ttmmjjjj(v.substr(0, 8)) && is_ttmmjjjj(v.substr(8));
}

int is_time4_range(std::string_view v) {
    return layout(v, 8) && is_time4(v.substr(0, 4)) && is_time4(v.substr(4));
}

int is_time6_range(std::string_view v) {
    return layout(v, 12) && is_time6(v.substr(0, 6)) && is_time6(v.substr(6));
}

int is_qjj(std::string_view v) {
    if (!layout(v, 3)) return 0;
    const std::int32_t q = group(v, 0, 1);
    return q >= 1 && q <= 4 && group(v, 1, 2) >= 1;
}

int is_qjjjj(std::string_view v) {
    if (!layout(v, 5)) return 0;
    const std::int32_t q = group(v, 0, 1);
    return q >= 1 && q <= 4 && group(v, 1, 4) >= 1000;
}

int is_mmjj(std::string_view v) {
    if (!layout(v, 4)) return 0;
    const std::int32_t mm = group(v, 0, 2);
    return mm >= 1 && mm <= 12 && group(v, 2, 2) >= 1;
}

int is_mmjjjj(std::string_view v) {
    if (!layout(v, 6)) return 0;
    const std::int32_t mm = group(v, 0, 2);
    return mm >= 1 && mm <= 12 && group(v, 2, 4) >= 1000;
}

int is_all_alpha(std::string_view v) {
    return all_of_class(v, letter);
}

int is_all_alnum(std::string_view v) {
    return all_of_class(v, [](char c) { return letter(c) || is_digit(c); });
}

int is_all_digit(std::string_view v) {
    return is_digit_string(v);
}

// Walks the pattern once, with v marking the first byte of the value not yet used. Each pattern
// character takes what it can and never gives it back, so "*9" fits nothing: the star has already
// consumed every digit the 9 could match.
int match_pattern(std::string_view value, std::string_view pattern) {
    if (value.empty() || pattern.empty()) return 0;
    std::size_t v = 0;
    // Consumes one or more bytes of a class, as many as there are.
    auto run = [&](auto is_member) {
        // At least one member is required, so a run symbol fails on an empty rest instead of
        // matching nothing.
        if (v >= value.size() || !is_member(value[v])) return false;
        while (v < value.size() && is_member(value[v])) ++v;
        return true;
    };
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        switch (pattern[p]) {
            case '9':
                if (v >= value.size() || !is_digit(value[v])) return 0;
                ++v;
                break;
            case '?':
                if (v < value.size() && is_digit(value[v])) {
                    ++v;
                } else {
                    while (p + 1 < pattern.size() && pattern[p + 1] == '?') ++p;
                }
                break;
            case '*':
                if (!run(is_digit)) return 0;
                break;
            case 'A':
            case 'a':
                if (!run(letter)) return 0;
                break;
            case 'Z':
            case 'z':
                if (!run(is_separator)) return 0;
                break;
            default:
                return 0;
        }
    }
    // Left-over bytes mean no fit: "99" against "123" stops with v at 2 of 3.
    return v == value.size();
}

int match_wildcard(std::string_view text, std::string_view pattern, bool fold) {
    auto same = [fold](char a, char b) {
        if (a == b) return true;
        // The casts matter where char is signed: a CP437 umlaut would otherwise give a negative
        // index.
        return fold && lower_table[static_cast<std::uint8_t>(a)] == lower_table[static_cast<std::uint8_t>(b)];
    };
    // One pass with a single resume point at the last star: a star run in the middle means "any run",
    // a single final star "anything", a final run of two or more stars "at least one more byte".
    constexpr std::size_t none = std::string_view::npos;
    // Remembering only the last star is enough, since the earliest fit of the part before it
    // leaves the most text for what follows.
    std::size_t t = 0, p = 0, resume_p = none, resume_t = 0;
    for (;;) {
        if (p < pattern.size() && pattern[p] == '*') {
            std::size_t stars = 0;
            while (p < pattern.size() && pattern[p] == '*') ++p, ++stars;
            if (p == pattern.size()) return stars == 1 || t < text.size();
            resume_p = p;
            resume_t = t;
            continue;
        }
        // The star case above has already run, so a pattern character left here still needs a
        // byte. Resuming further right would leave even less text, so the answer is final.
        if (t == text.size()) return p == pattern.size();
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
            ++p, ++t;
            continue;
        }
        // A mismatch lets the last star swallow one more byte. "a*b" on "axb" fails at x, moves
        // resume_t from 1 to 2 and fits there; without a star there is nothing to retry.
        if (resume_p == none) return 0;
        // The text after a star must not run empty before the rest of the pattern is tried.
        if (++resume_t >= text.size()) return 0;
        t = resume_t;
        p = resume_p;
    }
}

int match_wild_folded(std::string_view text, std::string_view pattern) {
    return match_wildcard(text, pattern, true);
}

}  // namespace zor10
