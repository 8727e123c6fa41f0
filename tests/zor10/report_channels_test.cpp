// The protocol and the case summaries where their rules meet: titles at a page end, messages that use a
// title up without printing it or print no line at all, the prefix's last characters, record titles of
// every kind, the header data of the page heads, error classes read as signed bytes, the line after the
// end of a volume, and the previous title that a data set takes over from the one before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "lib/cp437.h"
#include "platform/screen.h"
#include "tests/zor10/run_fixture.h"
#include "zor10/reporter.h"
#include "zor10/rule_table.h"
#include "zor10/status_screen.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

const std::string separator = std::string(80, '-') + "\r\n";
const std::string end_line = str("    Ende der Prüfung"_cp437);
const std::string adam_title = "    K-Schein :   31993 M  Adam            Anna          01021950    12345 07";
const std::string berg_title = "    K-Schein :   31993 M  Berg            Bernd         01021950    12345 07";

std::string blank_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

adt_rec with_unknown_field(adt_rec r) {
    r.fields.emplace_back("4711", "x");
    return r;
}

TEST_F(RunFixture, AProtocolWithoutALineIsOnePageOfFillerWithoutHead) {
    table.messages[4].flags = 0x01;  // the end of the check goes to the window only
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read("PROT.TXT"), blank_lines(66) + separator + "\f");
}

TEST_F(RunFixture, ATitleDueOnAFullPageOpensTheNextPageWithoutAnEmptyLine) {
    config.replace(config.find("Zeilen_pro_Seite=66"), 19, "Zeilen_pro_Seite=10");
    const std::vector<adt_rec> body{with_unknown_field(standard_case("0101", "Adam", "Anna")),
                                    with_unknown_field(standard_case("0101", "Berg", "Bernd")),
                                    insurer_12345("2")};
    data_set({one_volume(body)});

    // Adam's title and three lines fill page 1 to its tenth line: the page counts as full, so Berg's
    // title has no empty line before it and stands first on page 2.
    table.messages[14].text = "M14: Feld %d\nzwei\ndrei\n";
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read("PROT.TXT"), protocol_head(1) + adam_title + "\r\n    01/000023 M14: Feld 4711\r\n" +
                                    "              zwei\r\n              drei\r\n" + separator + "\f" +
                                    protocol_head(2) + berg_title + "\r\n    01/000033 M14: Feld 4711\r\n" +
                                    "              zwei\r\n              drei\r\n" + separator + "\f" +
                                    protocol_head(3) + end_line + "\r\n" + blank_lines(3) + separator + "\f");

    // A fourth line goes on at the top of page 2, indented by the prefix's width; Berg's title then
    // stands on line 8, which needs no empty line either.
    table.messages[14].text = "M14: Feld %d\nzwei\ndrei\nvier\n";
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read("PROT.TXT"), protocol_head(1) + adam_title + "\r\n    01/000023 M14: Feld 4711\r\n" +
                                    "              zwei\r\n              drei\r\n" + separator + "\f" +
                                    protocol_head(2) + "              vier\r\n" + berg_title +
                                    "\r\n    01/000033 M14: Feld 4711\r\n              zwei\r\n" + separator +
                                    "\f" + protocol_head(3) + "              drei\r\n              vier\r\n" +
                                    end_line + "\r\n" + blank_lines(1) + separator + "\f");
}

TEST_F(RunFixture, ATitleIsUsedUpByAMessageThatNeverReachesTheProtocolButNotByOneWithoutLines) {
    auto adam = with_unknown_field(standard_case("0101", "Adam", "Anna"));
    adam.fields[2].second = std::string(30, 'a');  // first name too long: message 11 before message 14
    data_set({one_volume({adam, insurer_12345("1")})});

    // Message 11 goes to the window with the title: the protocol then gets message 14 without it.
    table.messages[11].flags = 0x09;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              (std::vector<std::string>{"    01/000023 M14: Feld 4711", end_line}));

    // A text without a line feed has no line to show: it counts, and leaves the title to message 14.
    table.messages[11] = {11, 0x0F, 1, 0, "M11: %s"};
    table.messages[14].text = "M14: Feld %d";
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), (std::vector<std::string>{end_line}));
    table.messages[14].text = "M14: Feld %d\n";
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              (std::vector<std::string>{
                  "    K-Schein :   31993 M  Adam            aaaaaaaaaaaaa 01021950    12345 07",
                  "    01/000023 M14: Feld 4711", end_line}));
}

TEST_F(RunFixture, ThePrefixLosesItsLastCharacterAndTheOneBeforeBecomesABlank) {
    data_set({one_volume({with_unknown_field(standard_case("0101", "Adam", "Anna")), insurer_12345("1")})});
    const std::vector<std::pair<std::string, std::string>> cases{
        {"%02d/%06ld :", "    01/000023 M14: Feld 4711"},
        {"V%d L%ld", "    V1 L M14: Feld 4711"},
        {"%d.%ld:\n", "    1.23 M14: Feld 4711"},
    };
    for (const auto& [format, line] : cases) {
        table.messages[0].text = format;
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(protocol_lines(read("PROT.TXT")), (std::vector<std::string>{adam_title, line, end_line}))
            << format;
    }
}

TEST_F(RunFixture, RecordTitlesOfUnknownTypesInsurersAndCases) {
    // A record type without a name: its title, then message 13 ends the data set.
    auto v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
    v.insert(v.begin() + 3, adt_rec{"0099", {}});
    data_set({v});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              (std::vector<std::string>{"    S-Typ 0099 :", "    01/000014 M13: Satzart 99",
                                        str("    Prüfung abgebrochen"_cp437)}));

    // Insurers: number, subgroup and name; without 2002 "Name fehlt"; numbers with their zeros.
    v = one_volume({standard_case("0101", "Adam", "Anna"), with_unknown_field(insurer_12345("1"))});
    v.insert(v.end() - 2, adt_rec{"0012", {{"8100", ""}, {"2001", "7"}, {"2008", "1"}, {"4711", "x"}}});
    data_set({v});
    EXPECT_EQ(run(), 1);
    const auto lines = protocol_lines(read("PROT.TXT"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "    Kasse : 12345/07  AOK");
    EXPECT_EQ(lines[2], "    ");
    EXPECT_EQ(lines[3], "    Kasse : 00007/01  Name fehlt");

    // Cases: status 3 is F, 5 is R, any other digit stays; contents are cut to their columns.
    data_set({one_volume({
        with_unknown_field(standard_case("0101", "Schmidt-Rottluff", "Anna-Katharina-Luise", "12345", "3")),
        with_unknown_field(standard_case("0102", "Berg", "Bernd", "12345", "5")),
        with_unknown_field(standard_case("0104", "Dorn", "Dora", "12345", "2")),
        insurer_12345("3"),
    })});
    run();
    const std::string protocol = read("PROT.TXT");
    for (const char* title : {
             "    K-Schein :   31993 F  Schmidt-Rottluf Anna-Katharin 01021950    12345 07\r\n",
             "    U-Schein :   31993 R  Berg            Bernd         01021950    12345 07\r\n",
             "    N/V-Schein : 31993 2  Dorn            Dora          01021950    12345 07\r\n",
         }) {
        EXPECT_NE(protocol.find(title), std::string::npos) << title;
    }
}

TEST_F(RunFixture, PageHeadsTakeTheFirstPracticeNameAndTheLastPhysicianNumberAndQuarter) {
    auto v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
    v[1] = test_support::standard_head("1234567", 1, "31993", "2")[1];
    v[2].fields[2].second = "Praxis Dr. Muster mit sehr langem Namen";
    v[2].fields.emplace_back("0201", "76543210987");
    v[2].fields.emplace_back("0203", "Andere Praxis");
    v[2].fields.emplace_back("9204", "4199456");
    v[2].fields.emplace_back("9206", "3");  // a second 9206: kind 0
    data_set({v});
    run();
    const std::string protocol = read("PROT.TXT");
    EXPECT_NE(
        protocol.find(" Arzt :  Praxis Dr. Muster mit sehr lan Nr.: 765432109    Quartal : 4 / 19945\r\n"
                      " Gesamtabrechnung\r\n"),
        std::string::npos);
}

TEST_F(RunFixture, PageHeadsNameTheBillingKindOfThePackageHeader) {
    const std::vector<std::pair<std::string, std::string>> kinds{
        {"1", str("Primärkassen"_cp437)},
        {"2", "Ersatzkassen"},
        {"3", str("Sonstige Kostenträger"_cp437)},
        {"7", str("Unbekannter Kostenträger"_cp437)}};
    for (const auto& [kind, text] : kinds) {
        auto v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
        v[1] = test_support::standard_head("1234567", 1, "31993", kind)[1];
        data_set({v});
        run();
        EXPECT_NE(read("PROT.TXT").find(protocol_head(1, "X0134567.GES", text)), std::string::npos) << kind;
    }
}

TEST_F(RunFixture, HeaderDataIncompleteBeforeTheFirstCaseAbortsBeforeTheProtocolExists) {
    // No 9206 before the first case.
    auto v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
    v[1].fields.pop_back();
    data_set({v});
    EXPECT_EQ(run(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));

    // A second, empty 201 overwrites the physician number.
    v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
    v[2].fields.emplace_back("0201", "");
    data_set({v});
    EXPECT_EQ(run(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));

    // Without a case record the header passes whatever it holds; no 9206 is the unknown kind.
    v = test_support::standard_head();
    v[1].fields.pop_back();
    v.push_back(insurer_12345("0"));
    const auto tail = test_support::standard_tail();
    v.insert(v.end(), tail.begin(), tail.end());
    data_set({v});
    run();
    EXPECT_EQ(read("PROT.TXT").find(protocol_head(1, "X0134567.GES", str("Unbekannter Kostenträger"_cp437))),
              0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "FALL.TXT"));  // no case counted: no summary file
}

TEST_F(RunFixture, ErrorClassesAreSignedBytes) {
    data_set({one_volume({with_unknown_field(standard_case("0101", "Adam", "Anna")), insurer_12345("1")})});
    table.messages[14].err_class = 0xFF;  // -1: every bit, the aborting one too
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              (std::vector<std::string>{adam_title, "    01/000023 M14: Feld 4711",
                                        str("    Prüfung abgebrochen"_cp437)}));
    table.messages[14].err_class = 0x80;  // -128: counted, not aborting
    EXPECT_EQ(run(), 1);
}

TEST_F(RunFixture, AMessageAfterTheLastRecordCarriesTheLineAfterItsFieldEightThousandLine) {
    // The summary cannot be created: message 7, then message 50 with the title of the volume trailer,
    // which had no message yet, and the line of the trailer's 8000 line + 1, where the reader stood
    // when it met the end of the file.
    config += "Fallzusammenstellung=NICHTDA/FALL.TXT\n";
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(read("PROT.TXT"), protocol_head(1) + end_line + "\r\n" +
                                    "    Datei NICHTDA/FALL.TXT kann nicht geschrieben werden\r\n" +
                                    "    \r\n" + str("    Datenträger-Abschluss :\r\n"_cp437) +
                                    "    01/000032 M50: NICHTDA/FALL.TXT\r\n" + blank_lines(66 - 11) +
                                    separator + "\f");
}

TEST_F(RunFixture, TheFirstRecordOfADataSetHasTheLastTitleOfTheOneBeforeAsItsPrevious) {
    config.replace(config.find("Starttaste=0"), 12, "Starttaste=");
    table.messages[14].flags = 0x1F;  // with the previous record's title
    auto v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
    v[0] = with_unknown_field(v[0]);
    data_set({v});
    // The second data set's protocol names the first data set's volume trailer.
    keys = std::string(terminal_keys::f2) + terminal_keys::f2;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              (std::vector<std::string>{str("    Datenträger-Abschluss :"_cp437),
                                        "    01/000005 M14: Feld 4711", end_line}));
}

TEST_F(RunFixture, ASingleFileThatMustGoOnIsOpenedAgainAndAbortsWithItsProtocolClosed) {
    auto v = test_support::standard_head();
    v.push_back(standard_case("0101", "Adam", "Anna"));
    v.push_back({"0021", {{"8100", ""}, {"9107", "1"}}});  // another volume must follow
    data_set({v});
    EXPECT_EQ(run({"-f", "X0134567.GES"}), 2);
    // Opened again, the protocol refuses a second opening without message 7 and is closed: message 1
    // reaches the window only.
    EXPECT_EQ(read("PROT.TXT"), blank_lines(66) + separator + "\f");
}

TEST_F(RunFixture, CaseSummariesFollowTheKeyLayoutOfTheBlockInForceAndLeaveUndeclaredNamesBlank) {
    // Flag bit 1 of the case-key blocks puts the subgroup first: keys, their order and their text.
    for (auto& b : table.blocks) b.flags = 2;
    data_set({one_volume({
        standard_case("0101", "Adam", "Anna"),
        standard_case("0103", "Christ", "Carla"),
        standard_case("0102", "Berg", "Bernd", "12345", "3"),
        standard_case("0101", "Dorn", "Dora", "22222", "5", "31993", "01"),
        standard_case("0101", "Eck", "Emil", "12345", "1", "21993"),
        standard_case("0101", "Fink", "Frida", "33333", "1", "31993", "01"),  // no insurer record
        {"0012",
         {{"8100", ""}, {"2001", "12345"}, {"2008", "07"}, {"2002", "AOK"}, {"2011", "4"}, {"2012", "1"}}},
        {"0012", {{"8100", ""}, {"2001", "22222"}, {"2008", "01"}, {"2002", "BKK"}, {"2011", "1"}}},
    })});
    run();
    const std::string lists = read("FALL.TXT");
    EXPECT_NE(
        lists.find(separator +
                   " 01/22222 BKK                                        1                       1\r\n"
                   " 01/33333" +
                   std::string(28, ' ') + "1" + std::string(39, ' ') + "1\r\n" +
                   " 07/12345 AOK                        2       1                   1           3\r\n"),
        std::string::npos);
    EXPECT_NE(
        lists.find("                                     3       1       1           1           5\r\n"),
        std::string::npos);
    EXPECT_NE(
        lists.find(separator +
                   " 07/12345 AOK                        1                                       1\r\n"),
        std::string::npos);
}

TEST_F(RunFixture, AFirstVolumeStepThatFailsAfterTheProtocolOpenedClosesItWithItsMessage) {
    // The temporary files cannot be created: message 28 reaches the protocol before any record was
    // read, so without a title and with line 0; the protocol is closed before message 1.
    config += "TmpPfad=NICHTDA\n";
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(read("PROT.TXT"), protocol_head(1) + "    01/000000 M28: zor10kas.tmp\r\n" +
                                    blank_lines(66 - 7) + separator + "\f");
}

TEST(MessageWindow, ShowsARecordsTitleOnceBeforeItsFirstTitledMessageAndThePreviousOneOnRequest) {
    test_support::ScratchDir dir;
    auto table = test_support::standard_table();
    table.messages[14] = {14, 0x0B, 1, 0, "M14: Feld %d\nzwei\n"};  // window, protocol, title
    table.messages[15] = {15, 0x19, 1, 0, "M15: vorher\n"};         // window, previous title
    test_support::write_file(dir / "QLM.TAB", test_support::build_rule_table(table));
    host::testing::reset();
    zor10::rule_file file;
    zor10::msg_table error_messages;
    const zor10::msg_table rule_messages;
    ASSERT_EQ(zor10::load_rule_file(file, (dir / "QLM.TAB").string()), 0);
    ASSERT_EQ(zor10::load_sect_er(file, error_messages), 0);
    const zor10::grammar fields;
    const auto rec = std::make_unique<zor10::record>();
    const int run_state = 1;
    zor10::error_counts counts;
    zor10::reports out;
    zor10::report_failures failures;
    zor10::message_context m{error_messages, rule_messages, fields, *rec, run_state, counts, out, failures};
    zor10::display() = zor10::status_display{};
    zor10::start_screen();
    zor10::draw_status_screen();
    rec->type = 10;
    zor10::build_title(out.titles, *rec);
    rec->type = 22;
    zor10::build_title(out.titles, *rec);
    zor10::emit_error(m, 14, {4711});
    zor10::emit_error(m, 14, {4712});
    zor10::emit_error(m, 15);
    const std::vector<std::string> expected{
        "Datenpaket-Header :", "M14: Feld 4711", "zwei", "M14: Feld 4712", "zwei",
        "Praxisdaten :",       "M15: vorher"};
    for (int j = 0; j < 7; ++j) {
        std::string line = screen_row(14 + j).substr(3, 72);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        EXPECT_EQ(line, expected[static_cast<std::size_t>(j)]) << "row " << 15 + j;
    }
    EXPECT_EQ(counts.err_count, 3);
    zor10::display() = zor10::status_display{};
    host::testing::reset();
}

}  // namespace
}  // namespace zor10_test
