/*
 * Runs the whole program on small data sets and compares its output files byte for byte, layout
 * included. One test covers the protocol of a run without messages, the other the two pages of
 * case summaries. The expected pages are put together from the same fixed physician, quarter, date
 * and time that the fixture and its standard records give the run.
 */
#include <gtest/gtest.h>

#include "lib/cp437.h"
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
    std::string expected = protocol_head(1) + str("    Ende der Prüfung\r\n"_cp437);
    // The page has 66 lines, as Zeilen_pro_Seite says: 6 of head, 1 with the end text and 59 blank
    // ones from this loop. The dashed rule and the form feed come after them.
    for (int line = 7; line < 66; ++line) expected += "\r\n";
    expected += std::string(80, '-') + "\r\n\f";
    EXPECT_EQ(read("PROT.TXT"), expected);
}

}  // namespace
}  // namespace zor10_test

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

std::string separator() {
    return std::string(80, '-') + "\r\n";
}
std::string title_separator() {
    return std::string(31, '-') + str("QLM-Prüfmodul 1/94"_cp437) + std::string(31, '-') + "\r\n";
}
std::string blank_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}
std::string list_head(const std::string& side) {
    std::string s = side;
    // Padding to the length of "STATIONAER" keeps the file name in the same column on both pages.
    s.resize(10, ' ');
    return title_separator() + " Fallzusammenstellung " + s +
           " X0134567.GES   Seite    1   Datum   : 05.01.94\r\n" +
           " ===============================                             Uhrzeit : 09:41\r\n" +
           " Arzt :  Praxis Dr. Muster              Nr.: 1234567         Quartal : 3 / 1993\r\n" +
           " Gesamtabrechnung\r\n" +
           str(" Kasse                             Versicherten-Status     Vorq.-Fälle  gesamt\r\n"_cp437) +
           " Nummer    Name                    M       F       R\r\n" + separator();
}

TEST_F(RunFixture, CaseSummariesCountPerInsurerByStatusSideAndQuarter) {
    // Insurer 12345 has four cases, matching its 2011 field: the 0103 case goes to the stationary
    // page, the other three to the ambulant one. Eck's case of quarter 2/1993 counts under M and
    // again under the other quarters, so the ambulant total is 2 + 1 = 3, not 4.
    data_set({one_volume({
        standard_case("0101", "Adam", "Anna"),
        standard_case("0103", "Christ", "Carla"),
        standard_case("0102", "Berg", "Bernd", "12345", "3"),
        standard_case("0101", "Dorn", "Dora", "22222", "5", "31993", "01"),
        standard_case("0101", "Eck", "Emil", "12345", "1", "21993"),
        {"0012",
         {{"8100", ""}, {"2001", "12345"}, {"2008", "07"}, {"2002", "AOK"}, {"2011", "4"}, {"2012", "1"}}},
        {"0012", {{"8100", ""}, {"2001", "22222"}, {"2008", "01"}, {"2002", "BKK"}, {"2011", "1"}}},
    })});
    EXPECT_EQ(run(), 0);
    // Columns: key, name in 22, then M, F, R in five behind 1, 3 and 3 blanks, other quarters behind 7,
    // the total in six behind 6.
    const std::string ambulant =
        list_head("AMBULANT") +
        " 12345/07 AOK                        2       1                   1           3\r\n"
        " 22222/01 BKK                                        1                       1\r\n" +
        blank_lines(54) + separator() +
        "                                     2       1       1           1           4\r\n" + separator() +
        "\f";
    const std::string stationary =
        list_head("STATIONAER") +
        " 12345/07 AOK                        1                                       1\r\n" +
        blank_lines(55) + separator() +
        "                                     1       0       0           0           1\r\n" + separator() +
        "\f";
    EXPECT_EQ(read("FALL.TXT"), ambulant + stationary);
}

}  // namespace
}  // namespace zor10_test
