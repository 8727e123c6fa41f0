// Whole runs read against the protocol's and the lists' layout: page heads filled before the practice
// and its quarter are known, the record heading in front of the rejection summary, and the kept lines
// repeated under it.
#include <cstdlib>

#include "lib/cp437.h"
#include "platform/testing.h"
#include "tests/support/adt.h"
#include "tests/support/diskette_builder.h"
#include "tests/support/form_builder.h"
#include "tests/support/sort_order_builder.h"
#include "tests/zor04/lists/list_fixture.h"
#include "tests/zor04/run_fixture.h"
#include "zor04/diskettes.h"
#include "zor04/lists/lists.h"
#include "zor04/protocol.h"

namespace zor04_test {
namespace {

using test_support::read_file;
using test_support::sized_record;
using test_support::write_file;

// Lines 1-8 of diskette `number` of `diskettes`.
std::string volume_header(std::string_view diskettes = "001", std::string_view number = "001") {
    return sized_record("0020", {{"9100", "1234567"},
                                 {"9101", "Praxis"},
                                 {"9102", "KV"},
                                 {"9103", "150494"},
                                 {"9104", diskettes},
                                 {"9105", number}});
}

// Lines 9-21, of a set of `diskettes`.
std::string package_header(std::string_view diskettes = "001") {
    return sized_record("0022", {{"9201", "x"},
                                 {"9202", "00001000"},
                                 {"9203", diskettes},
                                 {"9204", "194"},
                                 {"9205", "1"},
                                 {"9206", "1"},
                                 {"9207", "1"},
                                 {"9208", "0"},
                                 {"9210", "004"},
                                 {"9211", "004"},
                                 {"9212", "004"}});
}

// Lines 22-34, 35-39 and 40-50: the practice, the cases of kind 1 announced, one insurer with the
// cases of status M it announces.
std::string practice_records(std::string_view cases = "1", std::string_view status_m_cases = "0") {
    return test_support::clean_practice_record() +
           sized_record("0011", {{"1101", "1"}, {"1102", cases}, {"1103", "1"}}) +
           test_support::clean_insurer_record(status_m_cases);
}

// Lines 51-64: a case without 3108, which raises messages 16 and 10 at its last line.
std::string case_without_status() {
    return sized_record("0101", {{"3101", "Huber"},
                                 {"3102", "Anna"},
                                 {"3103", "010150"},
                                 {"4100", "1"},
                                 {"4101", "194"},
                                 {"4104", "12345"},
                                 {"4106", "01"},
                                 {"4107", "1"},
                                 {"4239", "00"},
                                 {"5000", "150194"},
                                 {"5001", "1"},
                                 {"6000", "Grippe"}});
}

// A text of `width` blanks with the given texts at their 0-based columns.
std::string at_columns(std::size_t width,
                       std::initializer_list<std::pair<std::size_t, std::string_view>> texts) {
    std::string s(width, ' ');
    for (const auto& [column, text] : texts) s.replace(column, text.size(), text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class ProtocolPages : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        unsetenv("TEVCFG");
        write_file(dir / "ZOR.CFG",
                   "Laufwerk=A:\r\nProtokoll=C:\\PROT.TXT\r\nSortierCFG=C:\\SORT.CFG\r\n"
                   "Sortierformular=C:\\FORM.FRM\r\nHilfsdateipfad=C:\\\r\n");
        write_file(dir / "SORT.CFG", "");
        host::DateTime when;
        when.year = 2024;
        when.month = 3;
        when.day = 15;
        host::testing::set_now(when);
    }

    // The protocol form: a head with the page, the quarter and the practice, the lines, a foot.
    void write_form(int lines_per_page) {
        test_support::form_source form;
        form.params = {{"ADZ", std::to_string(lines_per_page)}};
        form.sections = {{"pkopf", {"Seite {d_seite:2} Q {d_quart:6} {d_anam:10}\n"}},
                         {"pzln", {"{d_pzle:100}\n"}},
                         {"pfuss", {"--\f"}},
                         {"leer", {"\n"}}};
        write_file(dir / "FORM.FRM", test_support::build_form(form).bytes);
    }

    void write_diskette(std::string contents) {
        std::filesystem::remove_all(drive_a());
        std::filesystem::create_directories(drive_a());
        test_support::DisketteSet set;
        set.diskettes = {std::move(contents)};
        test_support::write_set(drive_a(), set);
    }

    // The program with F2 and Esc; its exit code.
    static int check_once() {
        host::testing::set_keys(std::string(terminal_keys::f2) + std::string(terminal_keys::esc));
        std::string a0 = "zor04", a1 = "ZOR.CFG";
        char* argv[] = {a0.data(), a1.data(), nullptr};
        return zor04::zor04_main(2, argv, nullptr);
    }

    static std::string blank_lines(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\r\n";
        return s;
    }
};

// A page head printed before record 0022 shows the billing quarter 0: q = -1, so (q mod 4) + 1 = 0
// and q div 4 = 0.
TEST_F(ProtocolPages, PageHeadBeforeThePackageHeaderShowsQuarterZero) {
    write_form(10);
    write_diskette(volume_header() + practice_records());  // no 0022: fatal message 40
    EXPECT_EQ(check_once(), 1);
    EXPECT_EQ(
        read_file(dir / "PROT.ges"),
        "Seite  1 Q 0 / 00\r\n" +
            cp437_string(" 1      8 (40) Datenpaket-Header (Satzart 0022) )fehlt (ABBRUCH)\r\n"
                         " 1      8 (27) Datentest wegen schwerwiegendem Fehler abgebrochen!\r\n"_cp437) +
            blank_lines(7) + "--\f");
}

// A fatal message after a record without messages: message 34 comes under that record's heading,
// then each kept line of severity 1 with an empty line after it.
TEST_F(ProtocolPages, RejectionSummaryUnderTheHeadingOfTheLastRecord) {
    write_form(40);
    write_diskette(volume_header() + package_header() + practice_records() + case_without_status() +
                   sized_record("0023", {}) + sized_record("0010", {}));  // 0023 not followed by 0021
    EXPECT_EQ(check_once(), 1);
    const std::string heading = at_columns(
        72,
        {{0, "K-Schein : "}, {13, "194"}, {22, "Huber"}, {38, "Anna"}, {52, "010150"}, {61, "    12345"}});
    const std::string kept =
        " 1     64 (10) Sortierrelevante Felder fehlen (FATAL)\r\n"
        "               Quartal, Versichertenstatus und/oder -name\r\n";
    const std::string expected =
        "Seite  1 Q 1 / 94 Dr. Meier\r\n" + heading + "\r\n" +
        cp437_string(
            " 1     64 (16) Feld '3108: Versichertengruppe' fehlt\r\n"
            "               Es wurde vom Praxis-PC eine Nichterfassung des oben\r\n"
            "               genannten Mußfeldes zugelassen.\r\n"_cp437) +
        kept +
        cp437_string(
            " 1     66 (39) Datenträger-Abschluß (Satzart 0021) fehlt (ABBRUCH)\r\n"
            " 1     66 (27) Datentest wegen schwerwiegendem Fehler abgebrochen!\r\n"
            "Datenpaket-Abschluss :\r\n"
            " 1     66 (34) Folgende Fehler führen zur Nichtannahme bei der KV:\r\n"_cp437) +
        kept + "\r\n";
    // 14 lines so far; the page is filled to 40 and ended.
    EXPECT_EQ(read_file(dir / "PROT.ges"), expected + blank_lines(26) + "--\f");
}

// An invalid character is reported while its record is read, before that record is taken up: under the
// heading of the case before it, which then shows its name alone.
TEST_F(ProtocolPages, InvalidCharacterComesUnderTheNameOfTheRecordBefore) {
    write_form(8);
    write_diskette(volume_header() + package_header() + practice_records("2", "2") +
                   test_support::clean_case_record("Grippe") + test_support::clean_case_record("Gripp\xE4") +
                   sized_record("0023", {}) + sized_record("0021", {{"9199", "001"}}));
    EXPECT_EQ(check_once(), 1);
    // The second case is lines 66-80; its diagnosis is its last line.
    EXPECT_EQ(read_file(dir / "PROT.ges"),
              "Seite  1 Q 1 / 94 Dr. Meier\r\nK-Schein :\r\n" +
                  cp437_string(" 1     80 (1)  Ungültiger Zeichenwert (-28)\r\n"_cp437) + blank_lines(5) +
                  "--\f");
}

// '|' in the formatted line starts a new line also where it comes from the data: message 5 shows the
// line's first 20 characters, and a '|' among them breaks the protocol line there.
TEST_F(ProtocolPages, BarFromTheDataBreaksTheMessageLine) {
    write_form(20);
    std::string practice = practice_records("1", "1");
    const std::string good = test_support::adt_line("0102", "Firma");
    practice.replace(practice.find(good), good.size(), "0990102Fi|ma\r\n");  // declared 099, has 14
    write_diskette(volume_header() + package_header() + practice + test_support::clean_case_record("Grippe") +
                   sized_record("0023", {}) + sized_record("0021", {{"9199", "001"}}));
    EXPECT_EQ(check_once(), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"),
              "Seite  1 Q 1 / 94\r\nPraxisdaten :\r\n" +
                  cp437_string(" 1     25 (5)  Zeilenlänge falsch : '0990102Fi\r\n"
                               "ma        ' ...\r\n"
                               "               Um eine korrekte Datenübertragung mit gleichzeitiger\r\n"
                               "               maschineller Prüfung sicherzustellen, werden vom\r\n"
                               "               Praxis-PC horizontale Feldlängen und vertikale Satzlän-\r\n"
                               "               gen automatisch errechnet und als Summe übertragen.\r\n"
                               "               - Es stimmen die übertragenen Zeichen nicht mit der\r\n"
                               "                 errechneten Summe überein.\r\n"
                               "               - ÜBERTRAGUNGSFEHLER\r\n"_cp437) +
                  blank_lines(9) + "--\f");
}

// "ListDevice" takes the place of the form's own output for the protocol (whose "Protokoll" is empty),
// but not for the lists, which always go to their own files.
TEST_F(ProtocolPages, ListDeviceTakesTheProtocolButNotTheLists) {
    write_file(dir / "ZOR.CFG",
               "Laufwerk=A:\r\nListDevice=C:\\DEV.PRN\r\nSortierCFG=C:\\SORT.CFG\r\n"
               "Sortierliste=C:\\SORT.TXT\r\nSortierformular=C:\\FORM.FRM\r\nHilfsdateipfad=C:\\\r\n");
    test_support::form_source form = list_form(12);
    form.output = "C:\\FORMOUT.TXT";
    form.sections.push_back({"pkopf", {"Seite {d_seite:2} Q {d_quart:6} {d_anam:10}\n"}});
    form.sections.push_back({"pzln", {"{d_pzle:100}\n"}});
    form.sections.push_back({"pfuss", {"--\f"}});
    write_file(dir / "FORM.FRM", test_support::build_form(form).bytes);
    test_support::sort_order_source order;
    order.codes = {12};
    order.name = "KV Test";
    for (auto& d : order.defs) d = list_definition("Def");
    write_file(dir / "SORT.CFG", test_support::build_sort_order({order}));
    write_diskette(volume_header() + package_header() + practice_records("1", "1") +
                   test_support::clean_case_record("Grippe") + sized_record("0023", {}) +
                   sized_record("0021", {{"9199", "001"}}));

    // F2 checks, F2 at the lists prompt makes the lists, Esc ends.
    host::testing::set_keys(std::string(terminal_keys::f2) + std::string(terminal_keys::f2) +
                            std::string(terminal_keys::esc));
    std::string a0 = "zor04", a1 = "ZOR.CFG";
    char* argv[] = {a0.data(), a1.data(), nullptr};
    EXPECT_EQ(zor04::zor04_main(2, argv, &zor04::run_lists), 1);

    // The protocol: a page of 12 lines in the device file, which is written untranslated (LF alone),
    // under no other name.
    std::string leer_lf;
    for (int i = 0; i < 9; ++i) leer_lf += "leer\n";
    EXPECT_EQ(read_file(dir / "DEV.PRN"),
              "Seite  1 Q 1 / 94 Dr. Meier\nDatenpaket-Abschluss :\n" +
                  cp437_string(" 1     67 (25) Daten ohne Fehler geprüft\n"_cp437) + leer_lf + "--\f");
    EXPECT_FALSE(std::filesystem::exists(dir / "FORMOUT.TXT"));
    // The list in its own file, named with the data file's extension; its "leer" fills 12 lines.
    std::string leer;
    for (int i = 0; i < 8; ++i) leer += "leer\r\n";
    EXPECT_EQ(read_file(dir / "SORT.ges"),
              "SORTIERLISTE Dr. Meier  1234567 Seite  1\r\n"
              "Quartal 1 / 94 Gesamtabrechnung 15.03.24\r\n"
              "Kasse 12345/01 AOK\r\n"
              "1   Huber              01.01.50 M ---- Kraschein\r\n" +
                  leer + "fuss  2\f");
}

// Line numbers run on over the diskettes of a set, and the read that meets the end of a file counts a
// line: diskette 1 ends at line 68, so diskette 2 begins at line 70. Its messages carry its number.
TEST_F(ProtocolPages, SecondDisketteGoesOnCountingLines) {
    write_form(10);
    std::filesystem::remove_all(drive_a());
    test_support::DisketteSet set;
    set.diskettes = {volume_header("002", "001") + package_header("002") + practice_records("1", "1") +
                         test_support::clean_case_record("Grippe") + sized_record("0021", {{"9199", "001"}}),
                     // Field 9999 is not one of record 0020's: message 9 at its line.
                     sized_record("0020", {{"9100", "1234567"},
                                           {"9101", "Praxis"},
                                           {"9102", "KV"},
                                           {"9103", "150494"},
                                           {"9104", "002"},
                                           {"9105", "002"},
                                           {"9999", "x"}}) +
                         sized_record("0023", {}) + sized_record("0021", {{"9199", "002"}})};
    test_support::write_set(drive_a(), set);
    EXPECT_EQ(check_once(), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"),
              "Seite  1 Q 1 / 94 Dr. Meier\r\n" +
                  cp437_string(
                      "Datenträger-Header :\r\n"
                      " 2     78 (9)  Feld '9999' unbekannt\r\n"
                      "               Oben genannte Information darf an dieser Stelle nicht über-\r\n"
                      "               tragen werden bzw. wird vom KV-System hier nicht erwartet.\r\n"_cp437) +
                  blank_lines(5) + "--\f");
}

// A group is the compare prefix alone: with a compare length that ends before the insurer, the cases of
// two insurers in one quarter form one group, which has one insurer head, one running count, and whose
// cases all count for the insurer it began with.
TEST_F(ListRun, GroupSpanningTwoInsurersCountsForTheFirst) {
    test_support::sort_order_source order;
    order.codes = {47};
    order.name = "KV Test";
    for (auto& d : order.defs) {
        d = list_definition("quartal");
        d.compare_length = 1;  // the quarter letter only
    }
    write_sort_order({order});
    std::vector<CaseSource> c(2);
    c[0].name = "Zander";
    c[0].first_name = "Udo";
    c[0].birth = "030303";
    c[0].insurer = "22222";
    c[0].subgroup = "00";
    c[1].name = "Berg";
    c[1].first_name = "Karl";
    c[1].birth = "050505";
    write_diskette(list_diskette({{"12345", "AOK Testhausen", "01"}, {"22222", "BKK Muster", "00"}}, c));
    run_lists();
    std::string leer;
    for (int i = 0; i < 55; ++i) leer += "leer\n";
    EXPECT_EQ(list("SORT.ges"),
              "SORTIERLISTE Dr. Test   4712345 Seite  1\n"
              "Quartal 1 / 94 Ersatzkassen     03.04.94\n"
              "Kasse 12345/01 AOK Testhausen\n"
              "1   Berg               05.05.05 M ---- Kraschein\n"
              "2   Zander             03.03.03 M ---- Kraschein\n" +
                  leer + "fuss  2\f");
    EXPECT_EQ(list("FALL.ges"),
              "AMBULANT Seite  1\n"
              "Kasse   Name            M   F   R   N   S\n"
              "12345/01 AOK Testhausen   2   0   0   0   2\n" +
                  leer + "Summe                    2   0   0   0   2\f");
}

// Esc at the prompt for a missing diskette ends the run without a message; nothing was printed since the
// data file was found, so the protocol is closed empty, with no summary, no "leer" and no foot, and it
// still takes the data file's extension.
TEST_F(ProtocolPages, EscapeAtTheDiskettePromptLeavesAnEmptyProtocol) {
    write_form(10);
    std::filesystem::remove_all(drive_a());
    test_support::DisketteSet set;
    set.diskettes = {volume_header("002", "001") + package_header("002") +
                     sized_record("0021", {{"9199", "001"}})};
    test_support::write_set(drive_a(), set);
    EXPECT_EQ(check_once(), 1);  // F2, then Esc at the prompt for diskette 02
    EXPECT_TRUE(std::filesystem::exists(dir / "PROT.ges"));
    EXPECT_EQ(read_file(dir / "PROT.ges"), "");
    EXPECT_TRUE(reported.empty());
}

// The protocol alone, with the reporter driven directly: every message at line 1 of diskette 1, under
// the heading of an insurer record.
class KeptLines : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        test_support::form_source form;
        form.params = {{"ADZ", "500"}};
        form.sections = {{"pkopf", {"Seite {d_seite:2}\n"}},
                         {"pzln", {"{d_pzle:128}\n"}},
                         {"pfuss", {"--\f"}},
                         {"leer", {"leer\n"}}};
        write_file(dir / "FORM.FRM", test_support::build_form(form).bytes);
        set("FORM.FRM", program->settings.form);
        set("PROT.TXT", program->settings.protocol);
        zor04::parse_adt_file_name("X0112345.ekk", program->position.name, program->settings);
    }
    void open() {
        ASSERT_TRUE(zor04::open_protocol(program->protocol));
        program->record.type = 12;
        program->record.lines.line_count = 0;
        zor04::report_message(program->reporter, 0);
        program->position.message_line = 1;
    }
    void report(int number, std::initializer_list<FormatArg> args = {}) {
        zor04::report_message(program->reporter, number, args);
    }
    // What the close repeats under message 34: the text between its line and the first "leer".
    std::string repeated() {
        zor04::close_protocol(program->reporter, program->protocol);
        const std::string p = read_file(dir / "PROT.ekk");
        const std::string summary =
            cp437_string(" 1      1 (34) Folgende Fehler führen zur Nichtannahme bei der KV:\r\n"_cp437);
        const std::size_t from = p.find(summary);
        if (from == std::string::npos) return "no summary:\n" + p;
        const std::size_t start = from + summary.size();
        return p.substr(start, p.find("leer\r\n", start) - start);
    }
};

// Message 7 (severity 1) with its argument: 455 bytes with its line feeds, and the argument.
std::string line_7(std::string_view arg) {
    return cp437_string(" 1      1 (7)  Nicht angekündigte Kasse (Nr. "_cp437) + std::string(arg) + ")\r\n" +
           cp437_string(
               "               Die vom Praxis-PC errechnete Fallzusammenstellung muß\r\n"
               "               wegen der maschinellen Überprüfbarkeit auf Diskette\r\n"
               "               übertragen werden.\r\n"
               "               - Im genannten Fall wurde ein Datensatz bzw. Fall erkannt,\r\n"
               "                 dessen Kassen-Nr. nicht in der Fallzusammenstellung\r\n"
               "                 angegeben bzw. angekündigt wurde.\r\n"
               "               - ÜBERTRAGUNGSFEHLER (FATAL)\r\n"_cp437);
}

// Message 10 (severity 1): 112 bytes.
const std::string line_10 =
    " 1      1 (10) Sortierrelevante Felder fehlen (FATAL)\r\n"
    "               Quartal, Versichertenstatus und/oder -name\r\n";

// Message 48 (severity 1): 80 bytes and the argument.
std::string line_48(std::string_view arg) {
    return cp437_string(" 1      1 (48) Unvollständiger Kassensatz,\r\n"_cp437) + "               Feld '" +
           std::string(arg) + "' fehlt (FATAL)\r\n";
}

// A line of L bytes is kept while fewer than 24 are kept and the bytes used plus L stay below 4,094;
// each kept line uses L + 2. A line that does not fit does not stop a shorter one after it.
TEST_F(KeptLines, RejectionLinesKeptByCountAndByRoom) {
    // Eight lines of message 7 with arguments of 41 and 40 characters use 6 x 498 + 2 x 497 = 3,982.
    const std::string a41(41, 'x'), a40(40, 'y'), a31(31, 'z');
    open();
    std::string kept;
    for (int i = 0; i < 8; ++i) {
        const std::string& arg = i < 6 ? a41 : a40;
        report(7, {arg});
        kept += line_7(arg) + "\r\n";
    }
    report(10);         // 3,982 + 112 = 4,094: not kept
    report(48, {a31});  // 3,982 + 111 = 4,093: kept, the area now holds 4,095
    report(10);         // not kept
    kept += line_48(a31) + "\r\n";
    EXPECT_EQ(repeated(), kept);

    // Twenty-five short lines: the first 24 are kept.
    open();
    kept.clear();
    for (int i = 0; i < 25; ++i) {
        report(10);
        if (i < 24) kept += line_10 + "\r\n";
    }
    EXPECT_EQ(repeated(), kept);
}

}  // namespace
}  // namespace zor04_test
