// Finding and reading a data set: the name pattern and its search order, volume after volume with the
// insert prompt, the page heads naming the volume in hand, lines as the line reader delivers them, and
// one data set after another.
#include <gtest/gtest.h>

#include "lib/cp437.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

using terminal_keys::f2;

std::string blank_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// The first volume of a data set of two: the head and one case, then a volume trailer after which
// another volume must follow.
std::vector<adt_rec> first_of_two() {
    auto v = test_support::standard_head();
    v.push_back(standard_case("0101", "Adam", "Anna"));
    v.push_back({"0021", {{"8100", ""}, {"9107", "1"}}});
    return v;
}

TEST_F(RunFixture, PageHeadsNameTheVolumeInHand) {
    auto berg = standard_case("0101", "Berg", "Bernd");
    berg.fields.emplace_back("4711", "x");
    std::vector<adt_rec> second{
        {"0020", {{"8100", ""}, {"9100", "1234567"}, {"9106", "2"}}}, berg, insurer_12345("2")};
    const auto tail = test_support::standard_tail(2);
    second.insert(second.end(), tail.begin(), tail.end());
    data_set({first_of_two(), second});
    EXPECT_EQ(run(), 1);
    // The first protocol line is written while volume 2 is open; its message carries volume 2 and the
    // line within that volume (the case's field-8000 line is line 5, field 4711 the tenth line of it).
    const std::string expected =
        protocol_head(1, "X0234567.GES") +
        "    K-Schein :   31993 M  Berg            Bernd         01021950    12345 07\r\n"
        "    02/000014 M14: Feld 4711\r\n" +
        str("    Ende der Prüfung\r\n"_cp437) + blank_lines(66 - 9) + std::string(80, '-') + "\r\n\f";
    EXPECT_EQ(read("PROT.TXT"), expected);
    const std::string list = read("FALL.TXT");
    EXPECT_NE(list.find(" Fallzusammenstellung AMBULANT   X0234567.GES   Seite    1"), std::string::npos);
    EXPECT_NE(list.find(" 12345/07 AOK                        2                                       2\r\n"),
              std::string::npos);
}

TEST_F(RunFixture, AMissingVolumeIsAskedForUntilEscGivesTheDataSetUp) {
    table.messages[3].flags = 0x03;
    data_set({first_of_two()});
    keys = f2;  // one retry, then the end of the keys answers Esc
    EXPECT_EQ(run(), 2);
    const std::string protocol = read("PROT.TXT");
    const std::string prompt = "    Bitte Datei X0234567.GES einlegen\r\n";
    // The head is written at the first prompt, when the name already has the digits of volume 2.
    EXPECT_NE(protocol.find(protocol_head(1, "X0234567.GES") + prompt + prompt +
                            str("    Prüfung abgebrochen\r\n"_cp437)),
              std::string::npos);
    EXPECT_TRUE(read("FALL.TXT").empty());
}

TEST_F(RunFixture, AMissingSingleFileAbortsAtOnceWithoutPrompt) {
    table.messages[3].flags = 0x03;
    EXPECT_EQ(run({"-f", "X0134567.GES"}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
}

TEST_F(RunFixture, ASingleFileAfterWhichMoreVolumesMustFollowEndsAborted) {
    data_set({first_of_two()});
    EXPECT_EQ(run({"-f", "X0134567.GES"}), 2);
    // The file is opened a second time as the next volume; the protocol, still open, cannot be opened
    // again, so that volume fails and message 1 finds the protocol closed. It had no line: its one page
    // holds only the filler lines and the closing separator.
    std::string expected;
    for (int line = 0; line < 66; ++line) expected += "\r\n";
    expected += std::string(80, '-') + "\r\n\f";
    EXPECT_EQ(read("PROT.TXT"), expected);
}

TEST_F(RunFixture, WithoutADataFileMessageTwoIsReportedAndTheStartKeyAwaited) {
    config.replace(config.find("Starttaste=0"), 12, "Starttaste=");
    keys = std::string(f2) + f2;
    EXPECT_EQ(run(), 2);  // Esc at the third wait: the status of no data set
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
}

TEST_F(RunFixture, XNamesAreTriedBeforeSNamesAndAShortPhysicianNumberGivesZeros) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})}, "GES", 'S');
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})}, "SKT", 'X');
    EXPECT_EQ(run(), 1);  // the SKT file, whose package header says kind 0
    EXPECT_NE(read("PROT.TXT").find(protocol_head(1, "X0134567.SKT", "Gesamtabrechnung")), std::string::npos);
    EXPECT_NE(read("PROT.TXT").find(str("M24: Kostenträgergruppe"_cp437)), std::string::npos);

    config.replace(config.find("ArztNr=1234567"), 14, "ArztNr=12");
    test_support::write_file(dir / "S0100000.GES",
                             test_support::build_volumes({one_volume(
                                 {standard_case("0101", "Adam", "Anna"), insurer_12345("1")})})[0]);
    EXPECT_EQ(run(), 1);  // field 201 differs from the configured number: message 40
    const std::string protocol = read("PROT.TXT");
    EXPECT_NE(protocol.find(" Fehlerprotokoll       S0100000.GES"), std::string::npos);
    EXPECT_NE(protocol.find("M40: Arztnummer"), std::string::npos);
}

TEST_F(RunFixture, AZeroByteEndsItsLine) {
    auto c = standard_case("0101", "Adam", "Anna");
    c.fields[1].second = std::string("Adam\0xyz", 8);
    data_set({one_volume({c, insurer_12345("1")})});
    EXPECT_EQ(run(), 1);
    // The line counts its declared length over "Adam\0xyz"; the content is "Adam".
    const std::string protocol = read("PROT.TXT");
    EXPECT_NE(protocol.find("    K-Schein :   31993 M  Adam            Anna"), std::string::npos);
    EXPECT_NE(protocol.find("    01/000016 M9: Name\r\n"), std::string::npos);
}

TEST_F(RunFixture, WithAStartKeyDataSetsFollowEachOtherAndTheLastGivesTheExitCode) {
    config.replace(config.find("Starttaste=0"), 12, "Starttaste=");
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("2")})});
    keys = std::string(f2) + f2;  // two checks, then Esc at the third wait
    EXPECT_EQ(run(), 1);
    // The protocol is created anew for the second data set, which finds what the first found.
    const std::string protocol = read("PROT.TXT");
    EXPECT_EQ(protocol.find(protocol_head(1)), 0u);
    EXPECT_EQ(protocol.find(protocol_head(1), 1), std::string::npos);
    EXPECT_NE(protocol.find("M35: Anzahl F"), std::string::npos);
}

}  // namespace
}  // namespace zor10_test

namespace zor10_test {
namespace {

TEST_F(RunFixture, TheCaseKeyBlockOfTheLastPackageHoldsIntoTheNextDataSet) {
    // Block 2 puts the subgroup first in insurer keys. The grammar lets the cases come before the
    // package header that selects it, so the first data set keys them by block 0, the second by the
    // block its predecessor selected last.
    table.blocks[2].flags = 2;
    table.rows[1].next.push_back(11);  // a first volume without cases
    table.rows[8].next.push_back(2);   // the package header behind the insurer records
    table.rows[3].next.push_back(9);
    config.replace(config.find("Starttaste=0"), 12, "Starttaste=");
    const std::vector<adt_rec> first{{"0020", {{"8100", ""}, {"9100", "1234567"}, {"9106", "1"}}},
                                     {"0021", {{"8100", ""}, {"9107", "1"}}}};
    std::vector<adt_rec> second{{"0020", {{"8100", ""}, {"9100", "1234567"}, {"9106", "2"}}},
                                standard_case("0101", "Adam", "Anna"),
                                insurer_12345("1")};
    auto head = test_support::standard_head("1234567", 2, "31993", "2");
    second.insert(second.end(), head.begin() + 1, head.end());
    const auto tail = test_support::standard_tail(2);
    second.insert(second.end(), tail.begin(), tail.end());
    data_set({first, second});
    keys = std::string(f2) + f2;
    EXPECT_EQ(run(), 1);  // the package header's kind 2 is not the file's
    const std::string list = read("FALL.TXT");
    EXPECT_NE(list.find(" 07/12345 AOK "), std::string::npos) << list;
}

}  // namespace
}  // namespace zor10_test
