// Whole runs of the program inside the test process: start-up from a configuration file, the menu keys,
// check runs over diskette sets on drive A:, and the protocol and exit code they leave.
#include <cstdlib>

#include "lib/cp437.h"
#include "platform/testing.h"
#include "tests/support/adt.h"
#include "tests/support/diskette_builder.h"
#include "tests/support/form_builder.h"
#include "tests/zor04/run_fixture.h"
#include "zor04/main_screen.h"

namespace zor04_test {
namespace {

using test_support::read_file;
using test_support::sized_record;
using test_support::write_file;

// A clean diskette of a one-diskette set, lines 1-70: no message but 25 at the 0023's last line (67).
std::string clean_diskette() {
    return sized_record("0020", {{"9100", "1234567"},
                                 {"9101", "Praxis"},
                                 {"9102", "KV"},
                                 {"9103", "150494"},
                                 {"9104", "001"},
                                 {"9105", "001"}}) +
           sized_record("0022", {{"9201", "x"},
                                 {"9202", "00001000"},
                                 {"9203", "001"},
                                 {"9204", "194"},
                                 {"9205", "1"},
                                 {"9206", "1"},
                                 {"9207", "1"},
                                 {"9208", "0"},
                                 {"9210", "004"},
                                 {"9211", "004"},
                                 {"9212", "004"}}) +
           test_support::clean_practice_record() +
           sized_record("0011", {{"1101", "1"}, {"1102", "1"}, {"1103", "1"}}) +
           test_support::clean_insurer_record("1") + test_support::clean_case_record("Grippe") +
           sized_record("0023", {}) + sized_record("0021", {{"9199", "001"}});
}

class Program : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        unsetenv("TEVCFG");
        write_file(dir / "ZOR.CFG", config());
        write_file(dir / "SORT.CFG", "");
        test_support::form_source form;
        form.params = {{"ADZ", "10"}};
        form.sections = {{"pkopf", {"Seite {d_seite:2} {d_anam:10}\n"}},
                         {"pzln", {"{d_pzle:100}\n"}},
                         {"pfuss", {"--\f"}},
                         {"leer", {"\n"}}};
        write_file(dir / "FORM.FRM", test_support::build_form(form).bytes);
        host::DateTime when;
        when.year = 2024;
        when.month = 3;
        when.day = 15;
        host::testing::set_now(when);
    }

    static std::string config(std::string_view more = {}) {
        return "Laufwerk=A:\r\nProtokoll=C:\\PROT.TXT\r\nSortierCFG=C:\\SORT.CFG\r\n"
               "Sortierformular=C:\\FORM.FRM\r\nHilfsdateipfad=C:\\\r\n" +
               std::string(more);
    }

    void write_diskettes(std::vector<std::string> diskettes) {
        std::filesystem::remove_all(drive_a());
        std::filesystem::create_directories(drive_a());
        test_support::DisketteSet set;
        set.diskettes = std::move(diskettes);
        test_support::write_set(drive_a(), set);
    }

    // The program with these keys and arguments; its exit code.
    static int run(std::string_view keys, std::vector<std::string> args = {"zor04", "ZOR.CFG"},
                   zor04::ListsAction lists = nullptr) {
        host::testing::set_keys(keys);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return zor04::zor04_main(static_cast<int>(args.size()), argv.data(), lists);
    }

    bool shown(std::string_view text) const { return screen_text().find(text) != std::string::npos; }
};

// The protocol of the clean set: its one message under the heading of 0023, the page filled to its ten
// lines, the foot.
const std::string clean_protocol = "Seite  1 Dr. Meier\r\nDatenpaket-Abschluss :\r\n" +
                                   cp437_string(" 1     67 (25) Daten ohne Fehler geprüft\r\n"_cp437) +
                                   "\r\n\r\n\r\n\r\n\r\n\r\n\r\n--\f";

TEST_F(Program, CleanSetIsReportedAsCheckedAndTheProtocolTakesTheDataFilesExtension) {
    write_diskettes({clean_diskette()});
    EXPECT_EQ(run(terminal_keys::f2), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), clean_protocol);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
}

TEST_F(Program, ARunInTheSameProcessKeepsNothingOfTheRunBefore) {
    // A set whose first record is no volume header: its fatal message names line 0 of diskette 1,
    // and the page head names no practice.
    const std::string broken_protocol =
        cp437_string(
            "Seite  1\r\n"
            " 1      0 (38) Datenträger-Header (Satzart 0020) fehlt (ABBRUCH)\r\n"
            " 1      0 (27) Datentest wegen schwerwiegendem Fehler abgebrochen!\r\n"_cp437) +
        "\r\n\r\n\r\n\r\n\r\n\r\n\r\n--\f";
    write_diskettes({sized_record("0010", {})});
    EXPECT_EQ(run(terminal_keys::f2), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), broken_protocol);

    // The clean set, then the broken one, in one process and in one menu.
    write_diskettes({clean_diskette()});
    ASSERT_EQ(run(terminal_keys::f2), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), clean_protocol);
    write_diskettes({sized_record("0010", {})});
    EXPECT_EQ(run(terminal_keys::f2), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), broken_protocol);
}

TEST_F(Program, TwoChecksFromOneMenuWriteTheSameProtocol) {
    write_diskettes({clean_diskette()});
    EXPECT_EQ(run(std::string(terminal_keys::f2) + std::string(terminal_keys::f2)), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), clean_protocol);
}

TEST_F(Program, ACheckInTheSameMenuKeepsNeitherThePositionNorTheRecordOfTheCheckBefore) {
    // Drive A holds the clean set, B a set whose first record is no volume header, E the same with a
    // character that is reported before the record is taken up, D nothing.
    write_diskettes({clean_diskette()});
    test_support::DisketteSet broken;
    broken.diskettes = {sized_record("0010", {})};
    test_support::write_set(dir / "B", broken);
    broken.diskettes = {sized_record("0010", {{"0203", "M\xE4ier"}})};
    test_support::write_set(dir / "E", broken);
    const std::string broken_protocol =
        cp437_string(
            "Seite  1\r\n"
            " 1      0 (38) Datenträger-Header (Satzart 0020) fehlt (ABBRUCH)\r\n"
            " 1      0 (27) Datentest wegen schwerwiegendem Fehler abgebrochen!\r\n"_cp437) +
        "\r\n\r\n\r\n\r\n\r\n\r\n\r\n--\f";
    // After the clean set, the fatal message names line 0 of the new set, not the last line of the old.
    const std::string f2(terminal_keys::f2), f4(terminal_keys::f4);
    EXPECT_EQ(run(f2 + f4 + "b" + f2), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), broken_protocol);
    // Its heading names no record yet, not the last record of the set before.
    EXPECT_EQ(run(f2 + f4 + "e" + f2), 1);
    const std::string heading = "S-Typ 0000 :\r\n";
    const std::string character = cp437_string(" 1      3 (1)  Ungültiger Zeichenwert (-28)\r\n"_cp437);
    EXPECT_EQ(read_file(dir / "PROT.ges").substr(0, 10 + heading.size() + character.size()),
              "Seite  1\r\n" + heading + character);
    // A check that finds no data file leaves the protocol under its first name and the one of the
    // check before as it was.
    EXPECT_EQ(run(f2 + f4 + "d" + f2), 1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), clean_protocol);
    EXPECT_TRUE(std::filesystem::exists(dir / "PROT.TXT"));
}

TEST_F(Program, StartUpRefusalsAreSaidOnStandardError) {
    const std::string long_name = std::string(66, 'A');
    struct Case {
        const char* what;
        std::string config;
        std::vector<std::string> args;
        std::string_view text;         // on the screen; empty: nothing of the configuration is shown
        std::vector<std::string> err;  // parts of standard error, in the locale's encoding
    };
    const std::string konfig = cp437_string("Konfigurationsfehler (<─┘)"_cp437);
    const std::string usage = "Aufruf:  ZOR04 CFG-Datei\n";
    const std::vector<Case> cases{
        {"no argument", config(), {"zor04"}, {}, {usage}},
        {"two arguments", config(), {"zor04", "ZOR.CFG", "x"}, {}, {usage}},
        {"missing file", config(), {"zor04", "NONE.CFG"}, konfig, {"NONE.CFG", "Konfigurationsfehler ("}},
        {"unknown key",
         config("Farbe=blau\r\n"),
         {"zor04", "ZOR.CFG"},
         konfig,
         {"Farbe", "Fehler in : ZOR.CFG", "Konfigurationsfehler ("}},
        {"name longer than 65", config(), {"zor04", long_name}, konfig, {"Konfigurationsfehler ("}},
        {"printer table missing",
         config("Druckertreiber=C:\\NONE.DRV\r\n"),
         {"zor04", "ZOR.CFG"},
         "Druckertreiber nicht gefunden (<─┘)"_cp437,
         {"Druckertreiber nicht gefunden ("}},
        {"sort order missing",
         config("SortierCFG=C:\\NONE.CFG\r\n"),
         {"zor04", "ZOR.CFG"},
         "Sortierfolge nicht gefunden (<─┘)"_cp437,
         {"Sortierfolge nicht gefunden ("}},
    };
    for (const Case& c : cases) {
        host::testing::reset();
        init_screen();
        write_file(dir / "ZOR.CFG", c.config);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run("", c.args), 1) << c.what;
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Standard output keeps only what a form prints there.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what;
        for (const std::string& part : c.err)
            EXPECT_NE(err.find(part), std::string::npos) << c.what << ": " << err;
        if (c.text.empty()) {
            EXPECT_FALSE(shown("Konfigurationsfehler")) << c.what;
        } else {
            EXPECT_TRUE(shown(c.text)) << c.what << "\n" << screen_text();
        }
        // Nothing of the main screen before the start-up has gone through.
        EXPECT_FALSE(shown("P R")) << c.what;
    }
}

TEST_F(Program, DriveLetterTakesTheFirstLetterTypedAfterF4) {
    write_diskettes({clean_diskette()});
    // 1 and x: drive X, where no data file is: the protocol keeps its name.
    EXPECT_EQ(run(std::string(terminal_keys::f4) + "1x" + std::string(terminal_keys::f2)), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "PROT.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.ges"));
    // F2 while the drive is asked for is no check; a makes it A again.
    std::filesystem::remove(dir / "PROT.TXT");
    EXPECT_EQ(run(std::string(terminal_keys::f4) + std::string(terminal_keys::f2) + "a"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
    EXPECT_EQ(run(std::string(terminal_keys::f4) + std::string(terminal_keys::f2) + "a" +
                  std::string(terminal_keys::f2)),
              1);
    EXPECT_EQ(read_file(dir / "PROT.ges"), clean_protocol);
}

int lists_offered = 0;
int note_lists(zor04::Program&) {
    ++lists_offered;
    return 0;
}

TEST_F(Program, ListsAreOfferedAfterEveryCheckThatFoundItsFirstDiskette) {
    const std::vector<std::string> args{"zor04", "ZOR.CFG"};
    write_diskettes({clean_diskette()});
    lists_offered = 0;
    run(std::string(terminal_keys::f4) + "x" + std::string(terminal_keys::f2), args, &note_lists);
    EXPECT_EQ(lists_offered, 0);
    run(terminal_keys::f2, args, &note_lists);
    EXPECT_EQ(lists_offered, 1);
    // Also after a check that a fatal message ended.
    write_diskettes({sized_record("0010", {})});
    run(terminal_keys::f2, args, &note_lists);
    EXPECT_EQ(lists_offered, 2);
}

int lists_fail_internally(zor04::Program& program) {
    ++lists_offered;
    program.exit_code = zor04::exit_internal_failure;
    return 0;
}

TEST_F(Program, InternalFailureOfTheListsEndsTheProgramWithExitCode2) {
    write_diskettes({clean_diskette()});
    lists_offered = 0;
    // The second F2 is never read: the program has ended after the lists.
    EXPECT_EQ(run(std::string(terminal_keys::f2) + std::string(terminal_keys::f2), {"zor04", "ZOR.CFG"},
                  &lists_fail_internally),
              2);
    EXPECT_EQ(lists_offered, 1);
}

TEST_F(Program, InternalFailureEndsTheProgramWithExitCode2) {
    write_diskettes({clean_diskette()});
    set("A:", program->settings.drive);
    set("C:\\PROT.TXT", program->settings.protocol);
    set("C:\\FORM.FRM", program->settings.form);
    // A field format whose type letter the format test does not know: field 9101 of record 0020.
    for (zor04::field_format& f : program->tables.field_format_table) {
        if (f.field == 9101) f.type = 'x';
    }
    host::testing::set_keys("k");
    EXPECT_EQ(zor04::run_check(*program), 0);
    EXPECT_EQ(program->exit_code, 2);
    EXPECT_TRUE(shown("Falsche Zuweisung für Funktion formtest"_cp437.view()));
    // The protocol keeps its name and what was printed; no summary, no new name.
    EXPECT_TRUE(std::filesystem::exists(dir / "PROT.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.ges"));
}

// What the terminal is sent at each picture of a check: no record heading in the check window without
// the message under it, and the practice's name not without its number.
struct PictureCheck {
    int pictures = 0;
    std::vector<std::string> faults;
};
PictureCheck seen;

bool blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

void check_picture() {
    ++seen.pictures;
    std::string last;  // the last line of the check window that holds text
    for (int r = zor04::check_top; r <= zor04::check_bottom; ++r) {
        const std::string line =
            screen_row(r).substr(zor04::check_left - 1, zor04::check_right - zor04::check_left + 1);
        if (!blank(line)) last = line;
    }
    // Headings name the record ("K-Schein : ..."); messages begin with the diskette number.
    if (last.find(" : ") != std::string::npos)
        seen.faults.push_back("a heading without its message: " + last);
    const bool name = !blank(screen_row(zor04::doctor_name_row).substr(zor04::doctor_column - 1, 20));
    const bool number = !blank(screen_row(zor04::doctor_number_row).substr(zor04::doctor_column - 1, 7));
    if (name != number) {
        seen.faults.push_back("the practice's name and number apart:\n" + screen_row(zor04::doctor_name_row) +
                              "\n" + screen_row(zor04::doctor_number_row));
    }
}

TEST_F(Program, TheCheckReachesTheTerminalAsWholePictures) {
    // Two cases without insured status after the clean one: each gets a heading and two messages.
    std::string diskette = clean_diskette();
    const std::string faulty = sized_record("0101", {{"3101", "Meier"},
                                                     {"3102", "Max"},
                                                     {"3103", "020260"},
                                                     {"4101", "194"},
                                                     {"4104", "12345"},
                                                     {"4106", "01"},
                                                     {"5000", "150194"},
                                                     {"5001", "1"}});
    diskette.insert(diskette.find(sized_record("0023", {})), faulty + faulty);
    write_diskettes({diskette});
    seen = PictureCheck{};
    host::testing::watch_screen(check_picture);
    EXPECT_EQ(run(terminal_keys::f2), 1);
    host::testing::watch_screen(nullptr);
    EXPECT_NE(read_file(dir / "PROT.ges").find("(10) Sortierrelevante Felder fehlen"), std::string::npos);
    EXPECT_GT(seen.pictures, 10);
    EXPECT_TRUE(seen.faults.empty()) << seen.faults.size() << " of " << seen.pictures
                                     << " pictures, the first: " << seen.faults.front();
}

TEST_F(Program, MainScreenCellForCell) {
    zor04::draw_main_screen();
    const auto rule = [](std::string_view left, std::string_view line, std::string_view right) {
        std::string r(left);
        for (int i = 0; i < 78; ++i) r += line;
        return r + std::string(right);
    };
    // Row text with texts at screen columns (1-based) and frame bars at columns 1 and 80.
    const auto row = [](std::initializer_list<std::pair<int, std::string_view>> texts, bool framed = true) {
        std::string r(80, ' ');
        for (const auto& [column, text] : texts)
            r.replace(static_cast<std::size_t>(column - 1), text.size(), text);
        if (framed) r[0] = r[79] = "│"_cp437.view()[0];
        return r;
    };
    const std::vector<std::string> expected{
        rule("╒"_cp437, "═"_cp437, "╕"_cp437),
        row({{3, "Q L M"}, {10, "-"}, {13, "P R Ü F M O D U L"_cp437}, {54, "ADT Satzbeschreibung 5/90"}}),
        rule("├"_cp437, "─"_cp437, "┤"_cp437),
        row({{3, "Abrechnungsdiskette von :"}, {64, "Laufwerk:"}}),
        row({{54, "überprüfte Scheine:"_cp437}}),
        row({{3, "Quartal.................:"}}),
        rule("├"_cp437, "─"_cp437, "┤"_cp437),
        row({{3, "Meldungen :"}}),
    };
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(screen_row(static_cast<int>(r + 1)), expected[r]) << r + 1;
    for (int r = 9; r <= 21; ++r) EXPECT_EQ(screen_row(r), row({})) << r;
    EXPECT_EQ(screen_row(22), rule("└"_cp437, "─"_cp437, "┘"_cp437));
    EXPECT_EQ(screen_row(23), row({{2, "Datei_einlesen"},
                                   {18, "F2"},
                                   {25, "Dateien_anzeigen"},
                                   {43, "F3"},
                                   {49, "Neues_Laufwerk"},
                                   {65, "F4"},
                                   {71, "Ende"},
                                   {77, "ESC"}},
                                  false));
    EXPECT_EQ(screen_row(24), std::string(80, ' '));
    // Every cell bright white but the last of the key line.
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 80; ++c) {
            EXPECT_EQ(host::cell(r, c).attr, r == 22 && c == 79 ? 0x07 : 0x0F) << r + 1 << "," << c + 1;
        }
    }
}

}  // namespace
}  // namespace zor04_test
