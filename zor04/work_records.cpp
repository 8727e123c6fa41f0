/*
 * Packs birth dates into 16 bits and back, and counts quarters as numbers within one century.
 * Packing and unpacking mirror each other, with 0 for no date on both sides. The quarter distance
 * and the shifted quarter share one wrap onto 0 to 399, which carries them over the turn of a
 * century.
 */
#include "zor04/work_records.h"

#include <algorithm>

#include "lib/numbers.h"

namespace zor04 {

namespace {

constexpr std::size_t birth_date_digits = 6;  // DDMMYY

// Quarters over a century: a distance is taken as the nearest one in either direction.
constexpr int quarters_per_century = 400;

// `%` keeps the sign of its dividend, so the added century lifts negative values: -1 becomes 399.
int wrap_century(int q) {
    return ((q % quarters_per_century) + quarters_per_century) % quarters_per_century;
}

}  // namespace

std::uint16_t pack_birth_date(std::string_view ddmmyy) {
    // Blanks after the six digits are the field's padding.
    const std::string_view date = ddmmyy.substr(0, ddmmyy.find_last_not_of(' ') + 1);
    if (date.size() != birth_date_digits || !std::all_of(date.begin(), date.end(), is_digit)) return 0;
    const auto two = [&](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
    const int day = two(0);
    const int month = two(2);
    const int year = two(4);
    if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
    // 150385 packs as (85 * 12 + 3) * 32 + 15 = 32751; the highest date, 311299, gives 38431 and
    // still fits.
    return static_cast<std::uint16_t>((year * 12 + month) * 32 + day);
}

std::array<char, 6> unpack_birth_date(std::uint16_t packed) {
    std::array<char, 6> out{' ', ' ', ' ', ' ', ' ', ' '};
    if (packed == 0) return out;
    const int day = packed & 0x1F;
    const int upper = packed >> 5;
    // December leaves remainder 0 and has already raised the quotient, hence `upper - 1` for the
    // year.
    const int month = upper % 12 == 0 ? 12 : upper % 12;
    const int year = (upper - 1) / 12;  // up to 170: a year of three digits shows its first two
    const int parts[3] = {day, month, year};
    for (std::size_t i = 0; i < 3; ++i) {
        const int v = parts[i] >= 100 ? parts[i] / 10 : parts[i];
        out[2 * i] = static_cast<char>('0' + v / 10);
        out[2 * i + 1] = static_cast<char>('0' + v % 10);
    }
    return out;
}

std::int16_t quarter_number(std::string_view qyy) {
    const int v = leading_int(qyy);
    return static_cast<std::int16_t>(v % 100 * 4 + v / 100);
}

std::int8_t quarter_offset(std::int16_t case_quarter, std::int16_t billing_quarter) {
    int d = wrap_century(case_quarter - billing_quarter);
    if (d >= quarters_per_century / 2) d -= quarters_per_century;
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(d & 0xFF));
}

QuarterText quarter_text(std::int16_t billing_quarter, int offset) {
    // Quarter 1/00 is number 1, so one is taken off before dividing: offset -1 gives 399, which is
    // 4/99.
    const int q = wrap_century(billing_quarter - 1 + offset);
    return {q % 4 + 1, q / 4};
}

}  // namespace zor04
