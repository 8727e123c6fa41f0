/*
 * Checks a printf-like formatter with a 16-bit %d, a parser for leading numbers, a little-endian
 * reader and code page 437 literals. The tests share no state; each compares results with values
 * worked out by hand. Most literal checks are static_assert, so a wrong encoding stops the build
 * instead of failing a test run.
 */
#include "lib/format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "lib/bytes.h"
#include "lib/cp437.h"
#include "lib/numbers.h"

namespace {

struct FormatCase {
    const char* format;
    std::string expected;
};

TEST(Format, ConversionsTakeTheirWidth) {
    const FormatCase cases[] = {
        {"%d", "-1"},  // 70000 - 70001 = -1 in 16 bits
        {"%ld", "-1"},       {"%u", "65535"},   {"%5d|", "   -1|"},
        {"%-5d|", "-1   |"}, {"%05d", "-0001"}, {"%x", "ffff"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_text(c.format, {-1}), c.expected) << c.format;
    EXPECT_EQ(format_text("%d", {70000}), "4464");  // 70000 taken as 16 bits
    EXPECT_EQ(format_text("%ld", {70000}), "70000");
    EXPECT_EQ(format_text("%2d %6ld ", {3, 1234}), " 3   1234 ");
    // The precision first cuts the text to ABC, then the width pads it to eight on the right.
    EXPECT_EQ(format_text("%-8.3s|%c", {"ABCDEF", 'Z'}), "ABC     |Z");
    EXPECT_EQ(format_text("100%%"), "100%");
    // The double nearest to 1.005 lies just below it, so rounding gives 1.00, not 1.01.
    EXPECT_EQ(format_text("%.2f", {1.005}), "1.00");
}

TEST(Format, MissingOrMismatchedArgumentsPrintNothing) {
    EXPECT_EQ(format_text("a%db%sc%nd"), "abcd");
    EXPECT_EQ(format_text("%s|%d", {42, "x"}), "|");
    EXPECT_EQ(format_text("%n%d", {1, 2}), "2");  // %n takes its slot and writes nothing
    EXPECT_EQ(format_text("%*d|", {4, 7}), "   7|");
    EXPECT_EQ(format_text("ends in %"), "ends in ");
}

TEST(Format, OutputIsCutToItsBuffer) {
    std::array<char, 6> buf{};
    // The fill overwrites the initial zeros, so the terminator read below must come from
    // format_to.
    buf.fill('#');
    // Six bytes hold five characters and the terminator; the result counts what was written, not
    // the eight letters wanted.
    EXPECT_EQ(format_to(buf, "%s and more", {"abcdefgh"}), 5u);
    EXPECT_EQ(std::string(buf.data()), "abcde");
    EXPECT_EQ(format_to(std::span<char>(), "x", {}), 0u);
    EXPECT_EQ(format_text("%4000d", {1}, 10).size(), 10u);
    // A text is whole at every length, also around the size of a short text, and cut only at its limit.
    for (const int width : {253, 254, 255, 256, 4094, 4095, 4096}) {
        const std::string text = format_text("x%*d", {width, 7});
        const auto whole = static_cast<std::size_t>(width) + 1;
        // Width 4096 makes 4097 characters with the x: the cut drops the 7 and leaves a space
        // last.
        EXPECT_EQ(text.size(), std::min<std::size_t>(whole, 4096)) << width;
        EXPECT_EQ(text.back(), whole <= 4096 ? '7' : ' ') << width;
    }
    EXPECT_EQ(format_text("%300d", {7}, 255).size(), 255u);
    EXPECT_EQ(format_text("%300d", {7}, 256).size(), 256u);
    EXPECT_EQ(format_text(std::string_view("ab\0cd", 5)), "ab");
}

TEST(Numbers, LeadingDecimalWraps) {
    EXPECT_EQ(leading_long("  -12x"), -12);
    EXPECT_EQ(leading_long("+7"), 7);
    EXPECT_EQ(leading_long("abc"), 0);
    EXPECT_EQ(leading_long("--1"), 0);
    EXPECT_EQ(leading_long("4294967297"), 1);
    EXPECT_EQ(leading_int("65537"), 1);
    // 40000 - 65536 = -25536.
    EXPECT_EQ(leading_int("40000"), -25536);
    EXPECT_EQ(leading_int(std::string_view("12\0"
                                           "3",
                                           4)),
              12);
}

TEST(Bytes, ReadsPastTheEndFailOnce) {
    const std::uint8_t data[] = {0x34, 0x12, 0x78, 0x56, 0x01};
    LeReader r(data);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u16(), 0x5678);
    EXPECT_TRUE(r.ok());
    // One byte is left, too few for 16 bits; the failed read gives 0.
    EXPECT_EQ(r.u16(), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // stays failed
    bool ok = true;
    EXPECT_EQ(le16_at(data, 3, ok), 0x0156);
    EXPECT_TRUE(ok);
    le16_at(data, 4, ok);
    EXPECT_FALSE(ok);
}

TEST(Cp437, LiteralsAreEncodedAtCompileTime) {
    // The expected text is split because f would otherwise continue the hex escape.
    static_assert("Prüfung"_cp437.view() ==
                  "Pr\x81"
                  "fung");
    static_assert("ÄÖÜäöüß"_cp437.view() == "\x8E\x99\x9A\x84\x94\x81\xE1");
    static_assert("(<─┘)"_cp437.view() == "(<\xC4\xD9)");
    static_assert("ungültig"_cp437.size() == 8);
    EXPECT_STREQ("a\nb"_cp437.c_str(), "a\nb");
}

}  // namespace
