/*
 * Checks the marker functions over marker numbers 0 to 14: membership in classes, a marker's text,
 * character and byte, the way back from a character, and the combination of three numbers. The
 * expected values are written out by hand, and no test leaves state behind for another.
 */
#include "zor10/tevql04/markers.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/cp437.h"

namespace {

using namespace zor10;

TEST(Markers, ClassesAsSets) {
    struct Class {
        std::int16_t (*test)(std::int16_t);
        const char* name;
        std::string members;  // one letter per marker 0-14: 'x' in the class
    };
    const Class classes[] = {
        {is_marker_bang, "bang", ".xxx..........."}, {is_marker_minus, "minus", "....xxx......xx"},
        {is_marker_plus, "plus", ".......xxx....."}, {is_marker_amp, "amp", "..........xxx.."},
        {is_marker_skip, "skip", "....xxx...xxxxx"}, {is_marker_colon, "colon", "...x..x..x..xxx"},
    };
    for (const auto& c : classes) {
        for (int m = 0; m < 15; ++m)
            EXPECT_EQ(c.test(static_cast<std::int16_t>(m)),
                      c.members[static_cast<std::size_t>(m)] == 'x' ? 1 : 0)
                << c.name << " " << m;
        // Numbers outside 0 to 14 are valid input and belong to no class.
        EXPECT_EQ(c.test(-1), 0) << c.name;
        EXPECT_EQ(c.test(15), 0) << c.name;
        EXPECT_EQ(c.test(63), 0) << c.name;
    }
}

TEST(Markers, TextsCharactersAndBytes) {
    EXPECT_EQ(get_marker_text(1, 0), "!!");
    EXPECT_EQ(get_marker_text(5, 0), "%-");
    EXPECT_EQ(get_marker_text(12, 0), ":&");
    EXPECT_EQ(get_marker_text(13, 0), ":±"_cp437.view());
    EXPECT_EQ(get_marker_text(0, 1), "  ");
    EXPECT_EQ(get_marker_text(0, 0), "");
    EXPECT_EQ(get_marker_text(15, 1), "");
    EXPECT_EQ(get_marker_char(8, 0), '+');
    EXPECT_EQ(get_marker_char(0, 1), ' ');
    EXPECT_EQ(get_marker_char(0, 0), 0);
    // ± is byte 0xF1 in code page 437, so as a signed char the expected value is -15, not 241.
    EXPECT_EQ(get_marker_char(13, 0), static_cast<signed char>("±"_cp437.view()[0]));
    EXPECT_EQ(get_marker_byte(13), -1);
    EXPECT_EQ(get_marker_byte(11), '&');
    EXPECT_EQ(get_marker_byte(0), 0);
    // A character leads back to the lowest marker of its class: '-' gives 4, although the text of
    // marker 5 ends in it too.
    EXPECT_EQ(get_marker_of_char('!'), 1);
    EXPECT_EQ(get_marker_of_char('-'), 4);
    EXPECT_EQ(get_marker_of_char('+'), 7);
    EXPECT_EQ(get_marker_of_char('&'), 10);
    EXPECT_EQ(get_marker_of_char('%'), 0);
    EXPECT_EQ(get_marker_of_char(':'), 0);
}

TEST(Markers, Combination) {
    struct Case {
        int a, b, c, expected;
    };
    // The third number alone does not decide: 9 gives 9 behind 1, 2 but -1 behind 0, 3. A third
    // number of 0 can still yield a marker, as 0, 0, 0 gives 1.
    const Case cases[] = {
        {0, 0, 5, 5}, {0, 1, 8, -1}, {2, 1, 7, 13}, {0, 0, 0, 1},  {0, 1, 14, 8},  {1, 1, 12, 3},
        {1, 2, 0, 8}, {1, 2, 9, 9},  {2, 3, 4, 4},  {0, 3, 9, -1}, {2, 1, 13, 13}, {0, 2, 13, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(combine_markers(static_cast<std::int16_t>(c.a), static_cast<std::int16_t>(c.b),
                                  static_cast<std::int16_t>(c.c)),
                  c.expected)
            << c.a << " " << c.b << " " << c.c;
}

}  // namespace
