// The error protocol and the case summaries to the byte: pages, heads, titles and their empty lines,
// position prefixes over messages of several lines, silent messages, record bits, and rule messages.
#include <gtest/gtest.h>

#include "lib/cp437.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

const std::string separator = std::string(80, '-') + "\r\n";

adt_rec with_unknown_field(const std::string& name, const std::string& first) {
    adt_rec c = standard_case("0101", name, first);
    c.fields.emplace_back("4711", "x");
    return c;
}

TEST_F(RunFixture, ProtocolPagesEndAtTheirLineCountAndTheNextLineBeginsANewPage) {
    config.replace(config.find("Zeilen_pro_Seite=66"), 19, "Zeilen_pro_Seite=10");
    data_set({one_volume({with_unknown_field("Adam", "Anna"), with_unknown_field("Berg", "Bernd"),
                          with_unknown_field("Dorn", "Dora"), insurer_12345("3")})});
    EXPECT_EQ(run(), 1);
    const std::string adam =
        "    K-Schein :   31993 M  Adam            Anna          01021950    12345 07\r\n";
    const std::string berg =
        "    K-Schein :   31993 M  Berg            Bernd         01021950    12345 07\r\n";
    const std::string dorn =
        "    K-Schein :   31993 M  Dorn            Dora          01021950    12345 07\r\n";
    // Page 1: the head, Adam's title and message, the empty line and title before Berg's message,
    // which no longer fits; it opens page 2 behind the head, where Dorn's title needs no empty line
    // as it stands on line 8.
    const std::string expected =
        protocol_head(1) + adam + "    01/000023 M14: Feld 4711\r\n" + "    \r\n" + berg + separator + "\f" +
        protocol_head(2) + "    01/000033 M14: Feld 4711\r\n" + dorn + "    01/000043 M14: Feld 4711\r\n" +
        str("    Ende der Prüfung\r\n"_cp437) + separator + "\f";
    EXPECT_EQ(read("PROT.TXT"), expected);
}

TEST_F(RunFixture, LinesOfAMessageAfterItsFirstAreIndentedByThePrefix) {
    table.messages[14].text = "M14: Feld %d\nzweite Zeile\r\ndritte\nohne Zeilenende";
    data_set({one_volume({with_unknown_field("Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 1);
    const auto expected = lines_of({
        "    K-Schein :   31993 M  Adam            Anna          01021950    12345 07",
        "    01/000023 M14: Feld 4711",
        "              zweite Zeile",
        "              dritte",
        str("    Ende der Prüfung"_cp437),
    });
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected);
}

TEST_F(RunFixture, AMessageMayCarryThePreviousRecordsTitle) {
    table.messages[44].flags = 0x1F;
    data_set({one_volume({standard_case("0101", "Berg", "Bernd"), standard_case("0101", "Adam", "Anna"),
                          insurer_12345("2")})});
    EXPECT_EQ(run(), 1);
    const std::string berg = "K-Schein :   31993 M  Berg            Bernd         01021950    12345 07";
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({"    " + berg, "    01/000031 M44: " + berg, str("    Ende der Prüfung"_cp437)}));
}

TEST_F(RunFixture, SilentMessagesCountAndRecordBitsKeepTheRulesOfTheirRecordFromRunning) {
    table.messages[14] = {14, 0x00, 1, 0x01, "M14: Feld %d\n"};
    table.bv_source = R"(
message 0 0 0 0 "V%d Z%ld :"
message 1 15 0 0 "R1: Regel\n"
group 100
rule 1
  test_class 0, 14
  halt
)";
    data_set({one_volume(
        {with_unknown_field("Adam", "Anna"), standard_case("0101", "Berg", "Bernd"), insurer_12345("2")})});
    // Message 14 is neither shown nor written, but counts: the data set is rejected. It keeps the rule
    // from Adam's case; Berg's case fires it, and its message takes section BV's own prefix.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({"    K-Schein :   31993 M  Berg            Bernd         01021950    12345 07",
                        "    V1 Z32 R1: Regel", str("    Ende der Prüfung"_cp437)}));
}

TEST_F(RunFixture, CaseSummaryPagesKeepTwoLinesForTheTotalsAndAStationaryListAloneMakesTheFile) {
    config.replace(config.find("Zeilen_pro_Seite=66"), 19, "Zeilen_pro_Seite=11");
    std::vector<adt_rec> body;
    std::vector<adt_rec> insurers;
    for (int i = 1; i <= 3; ++i) {
        const std::string number = std::to_string(11110 * i);
        body.push_back(standard_case("0103", "Adam", "Anna", number, i == 2 ? "3" : "1"));
        insurers.push_back(
            {"0012",
             {{"8100", ""}, {"2001", number}, {"2008", "07"}, {"2002", "Kasse " + number}, {"2011", "1"}}});
    }
    body.insert(body.end(), insurers.begin(), insurers.end());
    data_set({one_volume(body)});
    EXPECT_EQ(run(), 0);
    auto head = [](int page) {
        return std::string(31, '-') + str("QLM-Prüfmodul 1/94"_cp437) + std::string(31, '-') +
               "\r\n Fallzusammenstellung STATIONAER X0134567.GES   Seite    " + std::to_string(page) +
               "   Datum   : 05.01.94\r\n"
               " ===============================                             Uhrzeit : 09:41\r\n"
               " Arzt :  Praxis Dr. Muster              Nr.: 1234567         Quartal : 3 / 1993\r\n"
               " Gesamtabrechnung\r\n" +
               str(" Kasse                             Versicherten-Status     Vorq.-Fälle  gesamt\r\n"_cp437) +
               " Nummer    Name                    M       F       R\r\n" + separator;
    };
    // Eleven lines a page, two of them kept: eight head lines and one insurer line fill the nine.
    const std::string expected =
        head(1) + " 11110/07 Kasse 11110" + std::string(16, ' ') + "1" + std::string(39, ' ') + "1\r\n" +
        separator + "\f" + head(2) + " 22220/07 Kasse 22220" + std::string(24, ' ') + "1" +
        std::string(31, ' ') + "1\r\n" + separator + "\f" + head(3) + " 33330/07 Kasse 33330" +
        std::string(16, ' ') + "1" + std::string(39, ' ') + "1\r\n" + separator +
        "                                     2       1       0           0           3\r\n" + separator +
        "\f";
    EXPECT_EQ(read("FALL.TXT"), expected);
}

}  // namespace
}  // namespace zor10_test

namespace zor10_test {
namespace {

TEST_F(RunFixture, InsurersArrivingInDescendingOrderAreListedAscendingAndNoCaseMakesNoSummary) {
    std::vector<test_support::adt_rec> body;
    for (const char* number : {"33333", "22222", "11111"})
        body.push_back(test_support::standard_case("0101", "Adam", "Anna", number));
    for (const char* number : {"33333", "22222", "11111"})
        body.push_back({"0012", {{"8100", ""}, {"2001", number}, {"2008", "07"}, {"2011", "1"}}});
    data_set({one_volume(body)});
    EXPECT_EQ(run(), 1);  // the cases are out of order
    const std::string list = read("FALL.TXT");
    const std::size_t a = list.find(" 11111/07 ");
    const std::size_t b = list.find(" 22222/07 ");
    const std::size_t c = list.find(" 33333/07 ");
    EXPECT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(c, std::string::npos);

    std::filesystem::remove(dir / "FALL.TXT");
    data_set({one_volume({})});
    table.rows[3].next.push_back(9);  // the package may end without cases
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "FALL.TXT"));
}

}  // namespace
}  // namespace zor10_test
