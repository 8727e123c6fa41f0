#include <gtest/gtest.h>

#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

TEST_F(RunFixture, CleanDataSetIsAcceptedAndItsProtocolHoldsOnlyTheEnd) {
    data_set({one_volume(
        {standard_case("0101", "Meier", "Anna"),
         {"0012", {{"8100", ""}, {"2001", "12345"}, {"2008", "07"}, {"2002", "AOK"}, {"2011", "1"}}}})});
    EXPECT_EQ(run(), 0);
    std::string expected = protocol_head(1) +
                           "    Ende der Pr\x81"
                           "fung\r\n";
    for (int line = 7; line < 66; ++line) expected += "\r\n";
    expected += std::string(80, '-') + "\r\n\f";
    EXPECT_EQ(read("PROT.TXT"), expected);
}

}  // namespace
}  // namespace zor10_test
