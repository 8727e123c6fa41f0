/*
 * Checks how numbers, text and bit sets are kept in fixed-width fields, where a 16-bit type word
 * gives the class, the length and the format flags. The number tests go from formatting alone to
 * storing and reading back; the text tests compare the raw bytes of a small array, so that padding
 * and absent terminators count as much as the value. Using a type for the wrong operation ends the
 * program, which the exit checks cover.
 */
#include "lib/field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr std::uint16_t sign_shown = fld::sign_shown;
constexpr std::uint16_t sign_blank = fld::sign_blank;

std::string formatted(double value, std::uint16_t type) {
    std::array<char, 80> out{};
    return std::string(format_number(value, out, type));
}

TEST(Field, LengthByClass) {
    char bytes[1] = {};
    EXPECT_EQ(flen({bytes, 0x2000 + 20}), 20);
    // The low six bits give the columns and the bits from 0x40 up the decimals: two decimals and
    // ten columns still measure 10.
    EXPECT_EQ(flen({bytes, 0x4000 + 2 * 0x40 + 10}), 10);
    EXPECT_EQ(flen({bytes, 0x6000}), 8);
    EXPECT_EXIT(flen({bytes, 0x8000}), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(storef({bytes, 0x2000 + 1}, 1.0), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(loadf({bytes, 0x2000 + 1}), testing::ExitedWithCode(1), "");
}

TEST(Field, FormatNumberFillsTheColumns) {
    struct Case {
        double value;
        std::uint16_t type;
        const char* expected;
    };
    // Digits that do not fit are cut, not rounded: 1234567 in four columns gives 1234, not 1235. A
    // sign takes the first column, and the padding goes between it and the digits.
    const Case cases[] = {
        {-12.5, fld::number_type(8, 2, sign_shown), "-  12.50"},
        {12.5, fld::number_type(8, 2, sign_shown), "+  12.50"},
        {12.5, fld::number_type(8, 2, sign_blank), "   12.50"},
        {-12.5, fld::number_type(8, 2, sign_blank), "-  12.50"},
        {12.5, fld::number_type(8, 2, fld::zero_fill), "00012.50"},
        {-12.5, fld::number_type(8, 2, fld::zero_fill), "00012.50"},  // no sign column: digits only
        {-12.5, fld::number_type(8, 2, sign_shown | fld::zero_fill), "-0012.50"},
        {12345.678, fld::number_type(6, 2, sign_shown), "+12.34"},  // shrinks by tenths until it fits
        {1234567, fld::number_type(4, 0), "1234"},
        {7, fld::number_type(3, 0), "  7"},
        {0, fld::number_type(5, 1), "  0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatted(c.value, c.type), c.expected) << c.value << " " << c.type;
}

TEST(Field, FormatNumberEndsForEveryValueAndType) {
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             0.0,
                             -0.0,
                             1e20,
                             -123.456};
    for (const double v : values) {
        for (unsigned cols = 0; cols < 64; cols += 3) {
            for (unsigned dec = 0; dec < 16; dec += 5) {
                for (const std::uint16_t bits :
                     std::array<std::uint16_t, 5>{0, 0x400, 0x800, 0x1000, 0x1C00}) {
                    const std::uint16_t type = fld::number_type(cols, dec, bits);
                    EXPECT_EQ(formatted(v, type).size(), cols) << v << " " << type;
                }
            }
        }
    }
    EXPECT_EQ(formatted(std::numeric_limits<double>::infinity(), fld::number_type(5, 2)), "*****");
    // A field too narrow for its decimals shows fewer of them.
    EXPECT_EQ(formatted(1.25, fld::number_type(3, 5, sign_shown)), "+ 1");
    // The sign leaves three columns, enough for 1.2; the two columns left in the case before have
    // no room for a decimal, so the point goes too.
    EXPECT_EQ(formatted(1.25, fld::number_type(4, 5, sign_shown)), "+1.2");
    EXPECT_EQ(formatted(1.25, fld::number_type(4, 5)), "1.25");
    // A short buffer is never written past.
    std::array<char, 4> small{'#', '#', '#', '#'};
    // Four bytes take three characters and the terminator, so only the leading blanks of the
    // number come back.
    EXPECT_EQ(format_number(12.5, small, fld::number_type(8, 2)), "   ");
    EXPECT_EQ(small[3], '\0');
}

TEST(Field, StoreAndLoadNumbers) {
    std::array<char, 10> bytes{};
    bytes.fill('#');
    const fld_desc f{bytes.data(), fld::number_type(8, 2, sign_shown)};
    storef(f, -12.5);
    EXPECT_EQ(std::string(bytes.data(), 10), "-  12.50##");  // the columns only, no terminator
    // The blanks between the sign and the digits must not stop the reading, as they would in
    // strtod.
    EXPECT_DOUBLE_EQ(loadf(f), -12.5);
    const std::pair<std::string, double> texts[] = {
        {"   12.50", 12.5}, {"-0012.50", -12.5}, {"+  12.50", 12.5},
        {"        ", 0.0},  {"  abc   ", 0.0},   {"  1.5E2 ", 150.0}};  // read as the C library reads numbers
    for (const auto& [text, value] : texts) {
        // Each text is exactly eight characters, the width of the field; a shorter one would leave
        // bytes of the text before it.
        std::copy(text.begin(), text.end(), bytes.begin());
        EXPECT_DOUBLE_EQ(loadf(f), value) << text;
    }
    // A 63-column field fits the scratch areas; loadf reads 23 columns of it.
    std::array<char, 63> wide{};
    const fld_desc w{wide.data(), fld::number_type(63, 2, sign_shown)};
    storef(w, 42.0);
    EXPECT_EQ(std::string(wide.end() - 6, wide.end()), " 42.00");
    EXPECT_DOUBLE_EQ(loadf(w), 0.0);  // its number lies beyond the 23 columns read
    std::fill(wide.begin(), wide.end(), ' ');
    wide[20] = '7';
    EXPECT_DOUBLE_EQ(loadf(w), 7.0);
}

TEST(Field, TextCopies) {
    std::array<char, 5> bytes{'x', 'x', 'x', 'x', 'x'};
    const fld_desc f{bytes.data(), fld::text_type(5)};
    string_to_field(f, "abc");
    EXPECT_EQ(std::string(bytes.data(), 5), std::string("abc\0\0", 5));
    std::array<char, 8> out{};
    out.fill('#');
    // Four bytes: the three characters and the first zero byte as a blank. No terminator is
    // written, so the # after them stays.
    EXPECT_EQ(field_copy_out(out, f), 4u);
    EXPECT_EQ(std::string(out.data(), 5), "abc #");
    out.fill('#');
    field_to_string(out, f);
    EXPECT_EQ(std::string(out.data(), 5), std::string("abc\0#", 5));

    string_into_field(f, "abcdefgh");  // cut to the field, no terminator
    EXPECT_EQ(std::string(bytes.data(), 5), "abcde");
    out.fill('#');
    field_to_string(out, f);
    // A full field has no terminator of its own; the one added here is the sixth byte, so the
    // destination needs one byte more than the field.
    EXPECT_EQ(std::string(out.data(), 7), std::string("abcde\0#", 7));
    bytes = {'1', '2', '3', '4', '5'};
    string_into_field(f, "ab");  // without zeroing: the terminator, then the old bytes
    // The literal is in two parts because \045 would be read as a single octal escape.
    EXPECT_EQ(std::string(bytes.data(), 5), std::string("ab\0"
                                                        "45",
                                                        5));
    EXPECT_EQ(field_fill(f, '-'), 5);
    EXPECT_EQ(std::string(bytes.data(), 5), "-----");
    std::array<char, 5> other{'v', 'w', 'x', 'y', 'z'};
    EXPECT_EQ(field_set_bytes(f, {other.data(), fld::text_type(5)}), 5);
    EXPECT_EQ(std::string(bytes.data(), 5), "vwxyz");
}

TEST(Field, BitsAndCharacters) {
    std::array<std::uint8_t, 32> set{};
    bit_set(set, 'A', true);
    bit_set(set, 255, true);
    // 'A' is 65: byte 65 / 8 = 8, bit 65 % 8 = 1 counted from the lowest, hence 0x02.
    EXPECT_EQ(set[8], 0x02);
    EXPECT_EQ(bit_test(set, 'A'), 1);
    EXPECT_EQ(bit_test(set, 'B'), 0);
    EXPECT_EQ(bit_test(set, 255), 1);
    bit_set(set, 'A', false);
    EXPECT_EQ(bit_test(set, 'A'), 0);
    // The second argument is the highest bit taken and the third the width: bits 11 to 8 of 0xABCD
    // are 0xB.
    EXPECT_EQ(bit_field(0xABCD, 11, 4), 0xBu);
    // At width 32 a mask made by a plain 32-bit shift would be undefined, so the full word is a
    // case of its own.
    EXPECT_EQ(bit_field(0xFFFFFFFF, 31, 32), 0xFFFFFFFFu);

    char text[] = "abcde";
    EXPECT_STREQ(delete_chars(text, 1, 2), "ade");
    char text2[] = "abc";
    EXPECT_STREQ(delete_chars(text2, 1, 10), "a");
}

}  // namespace
