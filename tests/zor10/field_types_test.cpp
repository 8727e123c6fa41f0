/*
 * Checks the content tests for numbered field types, which return 0 for accepted content and -1
 * for refused content. A table pairs type and content with the expected result, mostly setting an
 * accepted form beside a near miss. A second test covers the length limit of the form tests and
 * calls the calendar check directly.
 */
#include "zor10/field_types.h"

#include <gtest/gtest.h>

namespace {

using zor10::test_field_type;

TEST(FieldTypes, EachTypeAcceptsItsForm) {
    struct Case {
        int type;
        const char* content;
        int expected;
    };
    // In type 5 a zero day may stand before a month and a zero month before a year, but 15001995
    // has a day without a month and is refused. Type 15 doubles the first, third and fifth digits
    // and adds the digits of each product: 1234561 gives 2+2+6+4+1+6 = 21, hence the final 1.
    // 9999999 is accepted although its sum, 54, ends in 4.
    const Case cases[] = {
        {1, "anything at all", 0},
        {2, "0123", 0},
        {2, "12a", -1},
        {2, "", 0},
        {3, "290200", 0},
        {3, "290201", -1},
        {3, "3102", -1},
        {3, "0101", 0},
        {3, "010194xyz", 0},
        {3, "0a0194", -1},
        {4, "29021900", 0},
        {4, "31042000", -1},
        {4, "01131994", -1},
        {5, "00000000", 0},
        {5, "00001995", 0},
        {5, "00071995", 0},
        {5, "15071995", 0},
        {5, "15000000", -1},
        {5, "00070000", -1},
        {5, "15070000", -1},
        {5, "15001995", -1},
        {5, "29021901", -1},
        {5, "0000199a", -1},
        {6, "11986", 0},
        {6, "11985", -1},
        {6, "01994", -1},
        {6, "51994", -1},
        {7, "194", 0},
        {7, "094", -1},
        {7, "594", -1},
        {8, "1294", 0},
        {8, "9412", -1},
        {9, "1294", -1},
        {9, "9412", 0},
        {10, "941201", 0},
        {10, "9412a", -1},
        {11, "0101199431121994", 0},
        {11, "0101199431041994", -1},
        {11, "3104199431121994", -1},
        {12, "2359", 0},
        {12, "2400", -1},
        {12, "1260", -1},
        {13, "08001730", 0},
        {13, "08001760", -1},
        {13, "25001730", -1},
        {14, "12A/B", 0},
        {14, "99", -1},
        {14, "123/b", -1},
        {14, "1234", 0},
        {14, "12/#", 0},
        {14, "12/%", -1},
        {14, "12/7", 0},
        {15, "1234561", 0},
        {15, "1234560", -1},
        {15, "9999999", 0},
        {15, "123456", -1},
        {15, "5555558", 0},  // 10 counts 1 + 0: 1+5+1+5+1+5 = 18
        {0, "x", -1},
        {16, "x", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test_field_type(static_cast<std::int16_t>(c.type), c.content), c.expected)
            << c.type << " " << c.content;
}

TEST(FieldTypes, FormTestsLookAtTheFirst49CharactersOnly) {
    // A digit test of type 2 covers the copy only.
    const std::string long_digits = std::string(49, '1') + "x";
    // The x is the fiftieth character; within the first 49 it would be refused, as in "12a".
    EXPECT_EQ(test_field_type(2, long_digits), 0);
    // Arguments are day, month and year. Year 0 counts as a leap year, in line with 290200 above.
    EXPECT_EQ(zor10::check_calendar(29, 2, 0), 0);
    EXPECT_EQ(zor10::check_calendar(0, 1, 1994), -1);
}

}  // namespace
