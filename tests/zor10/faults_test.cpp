// Whole runs over the faults that the checker mends: unsafe or damaged tables, records beyond the
// field table, unnamed fields, rules that cannot run, report files that cannot be written, lost insurer
// figures and figures that do not fit their columns.
#include <gtest/gtest.h>

#include "lib/cp437.h"
#include "tests/zor10/run_fixture.h"
#include "zor10/case_lists.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

TEST_F(RunFixture, MessageTextsAreFormatsThatNeverReadMissingArguments) {
    // Message 15 gets one text; the table's format asks for more, and for %n.
    table.messages[15].text = "M15 %s|%s|%d|%n|%ld.\n";
    data_set(
        {one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1", {{"0201", "1234567"}})})});
    EXPECT_EQ(run(), 1);
    const auto lines = protocol_lines(read("PROT.TXT"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 13), "    Kasse : 1");
    EXPECT_EQ(lines[1], "    01/000028 M15 Arztnummer||||.");
}

TEST_F(RunFixture, RecordBeyondTheFieldTableAbortsWithMessageOneAlone) {
    // 2500 lines and more, or contents beyond 24,999 bytes with their terminators.
    adt_rec lines = standard_case("0101", "Adam", "Anna");
    for (int i = 0; i < 2500; ++i) lines.fields.emplace_back("5000", "01071993");
    adt_rec bytes = standard_case("0101", "Adam", "Anna");
    for (int i = 0; i < 25; ++i) bytes.fields.emplace_back("5001", std::string(1000, 'x'));
    for (const adt_rec& big : {lines, bytes}) {
        data_set({one_volume({big})});
        EXPECT_EQ(run(), 2);
        EXPECT_EQ(protocol_lines(read("PROT.TXT")),
                  std::vector<std::string>{str("    Prüfung abgebrochen"_cp437)});
    }
    // 2499 lines fit.
    adt_rec most = standard_case("0101", "Adam", "Anna");
    for (int i = 0; i < 2490; ++i) most.fields.emplace_back("5000", "01071993");
    data_set({one_volume({most, insurer_12345("1")})});
    EXPECT_EQ(run(), 0);
}

TEST_F(RunFixture, RecordOfTypeZeroGoesToTheGrammar) {
    auto v = one_volume({standard_case("0101", "Adam", "Anna")});
    v.insert(v.begin() + 4, adt_rec{"0000", {}});
    data_set({v});
    EXPECT_EQ(run(), 2);
    const auto lines = protocol_lines(read("PROT.TXT"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "    S-Typ 0000 :");
    EXPECT_EQ(lines[1], "    01/000023 M13: Satzart 0");
    EXPECT_EQ(lines[2], str("    Prüfung abgebrochen"_cp437));
}

TEST_F(RunFixture, FieldWithoutNameIsNamedByItsNumber) {
    // Field 4711 is in no descriptor: message 14 names it by number, and message 26 for the broken line
    // after it names it by its four digits.
    auto c = standard_case("0101", "Adam", "Anna");
    c.fields.emplace_back("4711", "x");
    data_set({one_volume({c, insurer_12345("1")})});
    std::string bytes = test_support::build_volumes({one_volume({c, insurer_12345("1")})})[0];
    const std::string marker = "0104711x\r\n";
    bytes.insert(bytes.find(marker) + marker.size(), "kein Feld\r\n");
    write("X0134567.GES", bytes);
    EXPECT_EQ(run(), 1);
    const auto lines = protocol_lines(read("PROT.TXT"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "    01/000023 M14: Feld 4711");
    EXPECT_EQ(lines[2], "    01/000024 M26: 4711");
}

TEST_F(RunFixture, DamagedRuleLeavesCleanDataUncheckedAndAborts) {
    table.bv_source = "group 100\nrule 1\n.insn 99 0 0 0\n";
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({str("    Ende der Prüfung"_cp437), str("    QLMTabelle ungültig (BV)"_cp437)}));
    EXPECT_FALSE(read("FALL.TXT").empty());
}

TEST_F(RunFixture, MissingMessageTextCountsAsATableFaultOfItsSection) {
    table.messages[15].text.clear();
    table.messages.erase(table.messages.begin() + 15);
    // A foreign field raises 15, which the table lacks; nothing is counted, so the data set would be OK.
    data_set(
        {one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1", {{"0201", "1234567"}})})});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({str("    Ende der Prüfung"_cp437), str("    QLMTabelle ungültig (ER)"_cp437)}));
}

TEST_F(RunFixture, RejectedDataStaysRejectedWhenARuleIsDamaged) {
    table.bv_source = "group 100\nrule 1\n.insn 99 0 0 0\n";
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("2")})});
    EXPECT_EQ(run(), 1);
    const auto lines = protocol_lines(read("PROT.TXT"));
    EXPECT_EQ(lines.back(), str("    Ende der Prüfung"_cp437));
}

TEST_F(RunFixture, ProtocolThatCannotBeWrittenRaisesMessageSevenOnceAndAborts) {
    config += "Protokoll=/dev/full\n";
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 2);
}

TEST_F(RunFixture, CaseSummaryThatCannotBeWrittenRaisesMessageSevenOnceAndAborts) {
    config.replace(config.find("FALL.TXT"), 8, "/dev/full");
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), standard_case("0103", "Berg", "Bernd"),
                          insurer_12345("2")})});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(
        protocol_lines(read("PROT.TXT")),
        lines_of({str("    Ende der Prüfung"_cp437), "    Datei /dev/full kann nicht geschrieben werden"}));
}

TEST_F(RunFixture, CaseSummaryThatCannotBeCreatedRaisesSevenAndFiftyAndAborts) {
    config.replace(config.find("FALL.TXT"), 8, "NOPE\\FALL.TXT");
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 2);
    // Message 50 is titled: the title of the record read last, which nothing has shown yet.
    EXPECT_EQ(
        protocol_lines(read("PROT.TXT")),
        lines_of({str("    Ende der Prüfung"_cp437), "    Datei NOPE\\FALL.TXT kann nicht geschrieben werden",
                  "    ", str("    Datenträger-Abschluss :"_cp437), "    01/000032 M50: NOPE\\FALL.TXT"}));
}

TEST_F(RunFixture, InsurerHeldInMemoryIsWrittenBackAfterACaseWithoutInsurer) {
    // Cases may go straight to the package trailer here, so no insurer record makes the insurer
    // current again before the end.
    for (int row = 4; row <= 7; ++row) table.rows[static_cast<std::size_t>(row)].next.push_back(9);
    auto without = standard_case("0101", "Berg", "Bernd");
    std::erase_if(without.fields, [](const auto& f) { return f.first == "4104"; });
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), without})});
    EXPECT_EQ(run(), 1);
    const std::string list = read("FALL.TXT");
    EXPECT_NE(list.find(" 12345/07                            1                                       1\r\n"),
              std::string::npos);
}

TEST_F(RunFixture, InsurerRecordSeesTheIksOfTheBlockStillInMemory) {
    // Cases may follow an insurer record here. Only the first insurer record after the practice record
    // writes the insurer back, so the second one finds Berg's IK in the block in memory alone.
    table.rows[8].next.push_back(4);
    auto adam = standard_case("0101", "Adam", "Anna");
    adam.fields.insert(adam.fields.begin() + 8, {"4111", "1234567"});
    auto berg = standard_case("0101", "Berg", "Bernd");
    berg.fields.insert(berg.fields.begin() + 8, {"4111", "7654321"});
    data_set({one_volume({adam, insurer_12345("1", {{"2003", "1234567"}}), berg,
                          insurer_12345("2", {{"2003", "1234567"}, {"2003", "7654321"}})})});
    EXPECT_EQ(run(), 0);
}

TEST_F(RunFixture, RecordLengthsAreSummedInThirtyTwoBits) {
    // 2000 short lines: more than 32767 bytes of record, well within the content buffer.
    auto c = standard_case("0101", "Adam", "Anna");
    for (int i = 0; i < 2000; ++i) c.fields.emplace_back("5000", "01071993");
    data_set({one_volume({c, insurer_12345("1")})});
    EXPECT_EQ(run(), 0);
}

TEST(CaseListLine, CountsOfSixDigitsArePrintedWholeIntoTheBlanksOnTheirLeft) {
    zor10::side_counts s;
    s.m = 123456;
    s.f = 7;
    s.other_quarter = 1234567;
    // M ends in column 38 as a five-digit count would, F in 46, the other-quarter count in 66, the
    // total in 78.
    const std::string expected = " 12345/07 AOK" + std::string(19, ' ') + "123456" + std::string(7, ' ') +
                                 "7" + std::string(13, ' ') + "1234567" + std::string(6, ' ') + "123463";
    EXPECT_EQ(zor10::format_insurer_line("12345/07", "AOK", s), expected);
    // With no blanks to spare the count keeps one blank after the name and the line grows.
    zor10::side_counts wide;
    wide.m = 1234567;
    EXPECT_EQ(zor10::format_insurer_line("12345/07", "ABCDEFGHIJKLMNOPQRSTUV", wide).substr(0, 41),
              " 12345/07 ABCDEFGHIJKLMNOPQRSTUV 1234567 ");
}

}  // namespace
}  // namespace zor10_test
