// The compare functions of the rule machine: three-way comparisons of a field's value (the subject)
// with an operand as dates, quarters, months and numbers, and the number match. Each result is
// negative, 0 or positive as the subject lies before, on or after the operand. A value is the whole of
// its view: the machine hands over contents that end before any zero byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zor10 {

// A number inside a value: blanks and tabs are skipped, and nothing else, then one sign and the digits
// (32 bits, wrapping; no digit gives 0). The 16-bit reading is its low word.
std::int32_t value_long(std::string_view s);
std::int16_t value_int(std::string_view s);

// A year read from a value: 0-59 become 2000-2059, 60-99 become 1960-1999, others stay.
std::int32_t full_year(std::int32_t year);
// The year that the layouts read from byte k of a value on (nothing there reads as 0, the year 2000).
std::int32_t year_at(std::string_view s, std::size_t k);

// Byte-wise comparison with 'A'-'Z' folded to 'a'-'z' (nothing else folded): -1, 0 or 1.
int compare_folded_ascii(std::string_view a, std::string_view b);

// Dates TTMMJJ or TTMMJJJJ: year, month, day.
int cmp_dates(std::string_view a, std::string_view b);
// Numbers read as 16 bits and subtracted in 16 bits (the difference wraps).
int cmp_ints(std::string_view a, std::string_view b);
// The same for numbers already read in 32 bits, of which the low 16 bits count: 30000 - (-30000) is
// negative in 16 bits.
constexpr int cmp_ints(std::int32_t a, std::int32_t b) {
    const auto d = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)));
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}
// Quarters QJJ or QJJJJ: year, then quarter digit.
int cmp_quarters(std::string_view a, std::string_view b);
// Numbers read as 32 bits and subtracted in 32 bits (the difference wraps).
int cmp_longs(std::string_view a, std::string_view b);
constexpr int cmp_longs(std::int32_t a, std::int32_t b) {
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}
// Months MMJJ: the last two digits as they stand (99 after 00), then the whole values as 16-bit
// numbers, subtracted in 16 bits.
int cmp_mmjj(std::string_view a, std::string_view b);
// A date against a quarter, a date against a month MMJJ(JJ), a month against a quarter.
int cmp_date_quarter(std::string_view a, std::string_view b);
int cmp_date_month(std::string_view a, std::string_view b);
int cmp_month_quarter(std::string_view a, std::string_view b);
// The same for a caller that has read the years already, from the bytes that the functions above read
// them from: year_at(a, 4) and year_at(b, 4) for a date, (a, 1) and (b, 1) for a quarter, (a, 2) and
// (b, 2) for a month.
int cmp_dates(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b);
int cmp_quarters(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b);
int cmp_date_quarter(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b);
int cmp_date_month(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b);
int cmp_month_quarter(std::string_view a, std::string_view b, std::int32_t year_a, std::int32_t year_b);

// 0 when the number of the text n is t's first positive number, else 1 (so always 1 for a negative n);
// when n's number is 0 (n zero or no number), the folded comparison of n with t.
int match_number(std::string_view n, std::string_view t);

// The two sides of a comparison as the machine hands them over: the texts, and what a compare function
// reads from them beyond the texts (see compare_function::reads), read by the machine once per line and
// record or once per pool string.
struct compare_sides {
    std::string_view subject, operand;
    std::int32_t subject_number = 0, operand_number = 0;  // as 32-bit numbers
    std::int32_t subject_year = 0;  // the year from byte subject_year_at of the subject on
    std::int32_t operand_year = 0;  // the year from byte operand_year_at of the operand on
    std::int32_t subject_gnr = -1;  // the current line's fee-number code, -1 for none
};

// A compare function's three-way result when it has none: the comparison is false in every mode.
inline constexpr int no_result = -0x7FFF'FFFF - 1;

// One compare function of the comparison: o1 of the compare operation.
struct compare_function {
    enum class reading : std::uint8_t { texts, numbers, years, gnr };
    std::int16_t number = 0;    // o1; 0 in row 0, which stands for every number without a function
    bool takes_operand = true;  // false for the fee-number functions, which compare with imm
    bool skips_marked = false;  // false (compare mode 0) on a line whose marker is in the skip class
    reading reads = reading::texts;
    // For `years`: the subject's and the operand's years are read from these bytes on.
    std::uint8_t subject_year_at = 0;
    std::uint8_t operand_year_at = 0;
    int (*three_way)(const compare_sides&, std::int32_t imm) = nullptr;
    std::string_view effect;
};

// The three-way results of the functions that compare texts: folded, as a wildcard pattern, as numbers.
int compare_by_folded(const compare_sides& s, std::int32_t imm);
int compare_by_wildcard(const compare_sides& s, std::int32_t imm);
int compare_by_number_match(const compare_sides& s, std::int32_t imm);

// The fee-number functions: the current line's code against imm.
constexpr int compare_by_gnr(const compare_sides& s, std::int32_t imm) {
    if (s.subject_gnr == -1) return no_result;
    return s.subject_gnr < imm ? -1 : s.subject_gnr > imm ? 1 : 0;
}

// The functions that compare what the machine read from the texts.
inline int compare_by_dates(const compare_sides& s, std::int32_t) {
    return cmp_dates(s.subject, s.operand, s.subject_year, s.operand_year);
}
constexpr int compare_by_ints(const compare_sides& s, std::int32_t) {
    return cmp_ints(s.subject_number, s.operand_number);
}
inline int compare_by_quarters(const compare_sides& s, std::int32_t) {
    return cmp_quarters(s.subject, s.operand, s.subject_year, s.operand_year);
}
constexpr int compare_by_longs(const compare_sides& s, std::int32_t) {
    return cmp_longs(s.subject_number, s.operand_number);
}
inline int compare_by_mmjj(const compare_sides& s, std::int32_t) {
    return cmp_mmjj(s.subject, s.operand);
}
inline int compare_by_date_quarter(const compare_sides& s, std::int32_t) {
    return cmp_date_quarter(s.subject, s.operand, s.subject_year, s.operand_year);
}
inline int compare_by_date_month(const compare_sides& s, std::int32_t) {
    return cmp_date_month(s.subject, s.operand, s.subject_year, s.operand_year);
}
inline int compare_by_month_quarter(const compare_sides& s, std::int32_t) {
    return cmp_month_quarter(s.subject, s.operand, s.subject_year, s.operand_year);
}
// 204-206: the same with the sides swapped.
inline int compare_by_quarter_date(const compare_sides& s, std::int32_t imm) {
    return -compare_by_date_quarter(s, imm);
}
inline int compare_by_month_date(const compare_sides& s, std::int32_t imm) {
    return -compare_by_date_month(s, imm);
}
inline int compare_by_quarter_month(const compare_sides& s, std::int32_t imm) {
    return -compare_by_month_quarter(s, imm);
}

// The compare functions, one row each: the manual of o1 of the compare operation (opcodes.h). A row
// gives the function's number, whether it takes an operand, whether a skip-marked line compares false,
// what it reads beyond the texts (with the bytes the years start at), the comparison and its effect.
//
// Terms: a = the subject (the loaded value, else the current line's content), b = the operand (a pool
// string or the value of another field); the result is negative, 0 or positive as a lies before, on or
// after b, and the compare mode makes it a truth value. a[k] is byte k; "year k" is the number read from
// byte k on, 0-59 taken as 2000-2059 and 60-99 as 1960-1999; "16 bits" and "32 bits" are numbers read
// and subtracted in that width, the difference wrapping. Row 0 stands for every other number.
// A constant table, one for the process.
inline constexpr std::array<compare_function, 19> compare_functions{{
    {0, true, false, compare_function::reading::texts, 0, 0, nullptr, "(no function: false in every mode)"},
    {1, true, false, compare_function::reading::texts, 0, 0, compare_by_folded,
     "a against b byte by byte, 'A'-'Z' folded to 'a'-'z' and nothing else"},
    {2, false, false, compare_function::reading::gnr, 0, 0, compare_by_gnr,
     "the line's fee-number code against imm; a line without a valid fee number: false"},
    {3, true, false, compare_function::reading::texts, 0, 0, compare_by_wildcard,
     "0 when a fits the pattern b ('*' any bytes, '?' one; 'A'-'Z' and the capital umlauts folded), else 1"},
    {11, true, true, compare_function::reading::texts, 0, 0, compare_by_folded,
     "as 1; a skip-marked line: false"},
    {12, false, true, compare_function::reading::gnr, 0, 0, compare_by_gnr,
     "as 2; a skip-marked line: false"},
    {13, true, true, compare_function::reading::texts, 0, 0, compare_by_wildcard,
     "as 3; a skip-marked line: false"},
    {14, true, true, compare_function::reading::texts, 0, 0, compare_by_number_match,
     "0 when b's number is the first positive number in a, else 1; b's number 0 (b zero or no number): "
     "b against a as 1; a skip-marked line: false"},
    {100, true, false, compare_function::reading::years, 4, 4, compare_by_dates,
     "dates TTMMJJ(JJ): year 4, then a[2] a[3] against b[2] b[3] (month), then a[0] a[1] (day)"},
    {101, true, false, compare_function::reading::numbers, 0, 0, compare_by_ints, "numbers in 16 bits"},
    {102, true, false, compare_function::reading::years, 1, 1, compare_by_quarters,
     "quarters QJJ(JJ): year 1, then the quarter digit a[0] against b[0]"},
    {103, true, false, compare_function::reading::numbers, 0, 0, compare_by_longs, "numbers in 32 bits"},
    {104, true, false, compare_function::reading::texts, 0, 0, compare_by_mmjj,
     "months MMJJ: the numbers of the last two bytes (no year rule: 99 after 00), then the whole values in "
     "16 bits"},
    {201, true, false, compare_function::reading::years, 4, 1, compare_by_date_quarter,
     "a date against a quarter: year 4 against year 1, then the quarter of a's month a[2] a[3] (00 is 1) "
     "against the digit b[0]"},
    {202, true, false, compare_function::reading::years, 4, 2, compare_by_date_month,
     "a date against a month MMJJ(JJ): year 4 against year 2, then a[2] against b[0], a[3] against b[1]"},
    {203, true, false, compare_function::reading::years, 2, 1, compare_by_month_quarter,
     "a month MMJJ(JJ) against a quarter: year 2 against year 1, then the quarter of a's month a[0] a[1] "
     "(00 is 1) against the digit b[0]"},
    {204, true, false, compare_function::reading::years, 4, 1, compare_by_quarter_date,
     "201 with its result negated (the quarter b against the date a)"},
    {205, true, false, compare_function::reading::years, 4, 2, compare_by_month_date,
     "202 with its result negated (the month b against the date a)"},
    {206, true, false, compare_function::reading::years, 2, 1, compare_by_quarter_month,
     "203 with its result negated (the quarter b against the month a)"},
}};

// The table's numbers only grow from row 0's 0, and every function has its effect: 0 and the negative
// numbers, which a rule program's o1 can carry, never name a function. (Not whether a row has
// its comparison: g++ under the sanitizers cannot compare a function's address at compile time.)
static_assert([] {
    if (compare_functions[0].number != 0) return false;
    for (std::size_t i = 1; i < compare_functions.size(); ++i) {
        const compare_function& f = compare_functions[i];
        if (f.number <= compare_functions[i - 1].number || f.effect.empty()) return false;
        // Only the fee-number functions go without an operand; only the year readers name bytes.
        if (f.takes_operand != (f.reads != compare_function::reading::gnr)) return false;
        if (f.reads != compare_function::reading::years && (f.subject_year_at != 0 || f.operand_year_at != 0))
            return false;
    }
    return true;
}());

// The bytes that the compare functions read a subject's year from, each once, in the order of the
// table. The machine keeps the years that it read from a record's lines in one slot for each of them, so
// a function that reads from a byte of its own gets a slot of its own.
struct year_bytes {
    std::array<std::uint8_t, compare_functions.size()> bytes{};
    std::size_t count = 0;
};
inline constexpr year_bytes subject_year_bytes = [] {
    year_bytes y;
    for (const compare_function& f : compare_functions) {
        if (f.reads != compare_function::reading::years) continue;
        bool seen = false;
        for (std::size_t j = 0; j < y.count; ++j) seen = seen || y.bytes[j] == f.subject_year_at;
        if (!seen) y.bytes[y.count++] = f.subject_year_at;
    }
    return y;
}();
inline constexpr std::size_t year_slot_count = subject_year_bytes.count;
// The slot of the years read from byte k on; year_slot_count for a byte that no function reads from.
constexpr std::size_t year_slot(std::size_t k) {
    for (std::size_t i = 0; i < year_slot_count; ++i)
        if (subject_year_bytes.bytes[i] == k) return i;
    return year_slot_count;
}
// Every function that reads years has the slot of its own byte.
static_assert([] {
    for (const compare_function& f : compare_functions)
        if (f.reads == compare_function::reading::years &&
            (year_slot(f.subject_year_at) >= year_slot_count ||
             subject_year_bytes.bytes[year_slot(f.subject_year_at)] != f.subject_year_at))
            return false;
    return true;
}());

// The row of compare function `number`, or 0 when there is none.
std::uint8_t compare_function_row(int number);

}  // namespace zor10
