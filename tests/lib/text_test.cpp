/*
 * Checks that copy_padded cuts a text or fills it with blanks to exactly the length of its target.
 */
#include "lib/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(Text, CopyPaddedFillsTheFieldExactly) {
    struct Case {
        std::string_view source;
        std::size_t len;
        std::string expected;
    };
    const Case cases[] = {
        {"AB", 5, "AB   "},
        {"ABCDEFG", 5, "ABCDE"},
        {std::string_view("A\0BC", 4), 3, "A  "},
        {"AB", 0, ""},
    };
    for (const auto& c : cases) {
        std::array<char, 8> buf{};
        buf.fill('#');
        // The span ends after c.len characters, so the '#' behind it must survive. A zero byte
        // ends the source early, as the third case shows.
        copy_padded(std::span<char>(buf).first(c.len), c.source);
        EXPECT_EQ(std::string(buf.data(), c.len), c.expected);
        EXPECT_EQ(buf[c.len], '#') << "no terminator";
    }
}

}  // namespace
