#include "zor04/format_tests.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/testing.h"
#include "zor04/abort.h"

namespace zor04 {
namespace {

struct FormCase {
    std::string_view text;
    int min;
    int max;
    char type;
    int expected;
};

TEST(FormatTests, FormtestJudgesLengthAndType) {
    const FormCase cases[] = {
        {"", 1, 3, 'n', 1},      {"", -1, -1, 'a', 1},      // empty, whatever the rest
        {"1234", 1, 3, 'n', 2},  {"1234", -1, 3, 'n', 0},   // min -1: no length test at all
        {"12", 3, 5, 'a', 2},    {"   ", -1, -1, 'a', -1},  // only blanks
        {" 12", 3, 3, 'n', 4},   {" 12", 3, 3, 'N', 0},     // a leading blank is no digit for 'n'
        {"000", 3, 3, 'N', 0},   {"0A1", 3, 3, 'N', 4},    {"12a", -1, -1, 'n', 4},
        {"Ab1", -1, -1, 'A', 3}, {"Abc", -1, -1, 'A', 0},  {"x1!", -1, -1, 'a', 0},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(formtest(c.text, c.min, c.max, c.type), c.expected) << "'" << c.text << "' " << c.type;
    }
}

TEST(FormatTests, FormataReturnsTheLetterThatFailed) {
    const struct {
        std::string_view text;
        std::string_view pattern;
        int expected;
    } cases[] = {
        {"311294", "TMJ", 0},
        {"321294", "TMJ", 'T'},
        {"011394", "TMJ", 'M'},
        {"0a0194", "TMJ", 'T'},
        {"594", "QJ", 'Q'},
        {"194", "QJ", 0},
        {"2460", "hm", 'h'},
        {"2360", "hm", 'm'},
        {"0000", "hm", 0},
        {"08001759", "hmhm", 0},
        {"08001799", "hmhm", 'm'},
        {"9412", "JM", 0},
        {"010194020394", "TMJTMJ", 0},
        {"01019402139", "TMJTMJ", 'M'},
        {"01011994", "TMH", 0},
        {"1294", "MJ", 0},
        {"0094", "MJ", 'M'},
        // A text shorter than its pattern is read as far as it goes.
        {"31", "TMJ", 'M'},
        {"", "QJ", 'Q'},
        {"3112", "TMJ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formata(c.text, c.pattern), c.expected) << c.text << " " << c.pattern;
}

// An unknown letter ends the run with the program's exit code 2, after one key.
int internal_failure_code(const std::function<void()>& call) {
    host::testing::set_keys("x");
    try {
        call();
    } catch (const RunAborted& aborted) {
        return aborted.exit_code;
    }
    return 0;
}

TEST(FormatTests, UnknownLettersAreInternalFailures) {
    EXPECT_EQ(internal_failure_code([] { formtest("12", -1, -1, 'x'); }), 2);
    EXPECT_EQ(internal_failure_code([] { formata("12", "X"); }), 2);
    // Only blanks are judged before the type letter is looked at.
    EXPECT_EQ(formtest("  ", -1, -1, 'x'), -1);
}

}  // namespace
}  // namespace zor04
