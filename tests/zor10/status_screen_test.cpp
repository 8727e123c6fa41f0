// The status display cell for cell, its value fields and its scrolling message window.
#include "zor10/status_screen.h"

#include "zor10/messages.h"
#include "zor10/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "lib/cp437.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

// The screen as the display's description gives it, columns and rows counted from 1.
struct expected_screen {
    std::array<host::Cell, host::screen_cols * host::screen_rows> cells{};

    host::Cell& at(int col, int row) { return cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)]; }
    void fill(int col_from, int col_to, int row, std::uint8_t ch, std::uint8_t attr) {
        for (int c = col_from; c <= col_to; ++c) at(c, row) = {ch, attr};
    }
    void text(int col, int row, std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            at(col + static_cast<int>(i), row).ch = static_cast<std::uint8_t>(bytes[i]);
    }
};

expected_screen described_display() {
    constexpr std::uint8_t full = 0xDB, lower = 0xDC, upper = 0xDF;
    expected_screen e;
    e.fill(1, 80, 1, full, 0x07);
    for (int row = 2; row <= 24; ++row) {
        const bool bar = row == 5 || row == 14 || row == 22 || row == 24;
        e.fill(1, 2, row, full, 0x07);
        e.fill(79, 80, row, full, 0x07);
        if (bar) {
            e.fill(3, 3, row, full, 0x07);
            e.fill(4, 78, row, lower, 0x07);
            continue;
        }
        const bool top = row == 2 || row == 6 || row == 15 || row == 23;
        e.fill(78, 78, row, top ? upper : ' ', 0x07);
        if (row <= 4) {
            e.fill(3, 15, row, ' ', 0x4F);
            e.fill(16, 77, row, ' ', 0x1F);
        } else if (row == 23) {
            e.fill(3, 77, row, ' ', 0x3E);
        } else {
            e.fill(3, 77, row, ' ', 0x30);
        }
    }
    e.fill(1, 80, 25, ' ', 0x70);
    e.text(4, 2, "┌─────────┐"_cp437);
    e.text(4, 3, "├─ Q L M ─┤"_cp437);
    e.text(4, 4, "└─────────┘"_cp437);
    e.text(17, 3, "P R Ü F M O D U L"_cp437);
    e.text(45, 3, "nach Datensatzbeschreibung 10/93");
    e.text(45, 4, "Programm Version");
    e.text(73, 4, "2.21");
    e.text(4, 7, "Abrechnung von :");
    e.text(4, 8, "Quartal");
    e.text(19, 8, ":");
    e.text(45, 8, "Abrechnungsdatei :");
    e.text(4, 9, "Laufwerk");
    e.text(19, 9, ":");
    e.text(4, 10, "Anzahl der Fälle"_cp437);
    e.text(26, 10, ":");
    e.text(33, 10, "0");
    e.text(4, 11, "Überprüfte Scheine"_cp437);
    e.text(26, 11, ":");
    e.text(33, 11, "0");
    e.text(45, 11, "davon fehlerhaft :");
    e.text(69, 11, "0");
    e.text(75, 11, "0%");
    e.text(4, 12, "Gesamtzahl der Fehler :");
    e.text(33, 12, "0");
    e.text(51, 12, "Prüfstatus :"_cp437);
    e.text(4, 23, "F2 Prüfung starten"_cp437);
    e.text(56, 23, "Esc Prüfung abbrechen"_cp437);
    return e;
}

std::string cells_text(int col, int row, int width) {
    std::string s;
    for (int c = col; c < col + width; ++c) s += static_cast<char>(host::cell(row - 1, c - 1).ch);
    return s;
}

struct StatusScreen : ::testing::Test {
    StatusScreen() {
        host::testing::reset();
        zor10::display() = zor10::status_display{};
        zor10::start_screen();
        zor10::draw_status_screen();
    }
    ~StatusScreen() override {
        zor10::display() = zor10::status_display{};
        host::testing::reset();
    }
};

TEST_F(StatusScreen, IsDrawnCellForCellAsDescribed) {
    const expected_screen e = described_display();
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const host::Cell& want = e.cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
            const host::Cell got = host::cell(row - 1, col - 1);
            EXPECT_EQ(got.ch, want.ch) << "column " << col << ", row " << row;
            EXPECT_EQ(got.attr, want.attr) << "column " << col << ", row " << row;
        }
    }
}

TEST_F(StatusScreen, ValuesStandInTheirFieldsInTheAttributeOfTheFirstValueCell) {
    zor10::show_physician("Praxis Dr. Muster");
    zor10::show_quarter("3 / 1993");
    zor10::show_drive("A:");
    zor10::show_file_name("X0134567.GES");
    zor10::show_cases(12);
    zor10::show_checked(123456);
    zor10::show_errors(1234567);
    zor10::show_faulty(7);
    zor10::show_faulty_pct(25);
    zor10::show_spare_count(3);
    zor10::show_status(zor10::status_rejected);
    EXPECT_EQ(cells_text(21, 7, 17), "Praxis Dr. Muster");
    EXPECT_EQ(cells_text(21, 8, 8), "3 / 1993");
    EXPECT_EQ(cells_text(21, 9, 3), "A: ");
    EXPECT_EQ(cells_text(45, 8, 31), "Abrechnungsdatei : X0134567.GES");
    EXPECT_EQ(cells_text(4, 10, 30), str("Anzahl der Fälle      :     12"_cp437));
    EXPECT_EQ(cells_text(26, 11, 8), ": 123456");
    EXPECT_EQ(cells_text(26, 12, 9), ": 1234567");
    EXPECT_EQ(cells_text(45, 11, 32), "davon fehlerhaft :      7    25%");
    EXPECT_EQ(cells_text(71, 10, 4), "   3");
    EXPECT_EQ(cells_text(51, 12, 23), str("Prüfstatus : abgelehnt "_cp437));
    EXPECT_EQ(host::cell(6, 20).attr, 0x30);
    EXPECT_EQ(host::cell(10, 72).attr, 0x30);
    // A long name shows its first and last thirteen characters; what passes column 80 goes on at the
    // start of the next row.
    zor10::show_file_name("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    EXPECT_EQ(cells_text(64, 8, 17), "ABCDEFGHIJKLM...b");
    EXPECT_EQ(cells_text(1, 9, 13), "cdefghijklmn ");
    // Status texts are written over what stood there before.
    zor10::show_status(zor10::status_ok);
    EXPECT_EQ(cells_text(64, 12, 9), "OKgelehnt");
}

TEST_F(StatusScreen, TheMessageWindowScrollsAtItsEighthLineAndCutsLinesToSeventyTwo) {
    for (int n = 1; n <= 7; ++n) zor10::msgwin_printf("Zeile %d", {n});
    EXPECT_EQ(cells_text(4, 15, 8), "Zeile 1 ");
    EXPECT_EQ(cells_text(4, 21, 8), "Zeile 7 ");
    zor10::msgwin_printf("Zeile %d", {8});
    EXPECT_EQ(cells_text(4, 15, 8), "Zeile 2 ");
    EXPECT_EQ(cells_text(4, 21, 8), "Zeile 8 ");
    // An empty text leaves its line empty, so the next one takes its place.
    zor10::draw_status_screen();
    zor10::msgwin_printf("");
    zor10::msgwin_printf("%s", {std::string(73, 'x') + "y"});
    EXPECT_EQ(cells_text(4, 15, 72), std::string(72, 'x'));
    EXPECT_EQ(host::cell(14, 75).ch, ' ');  // column 77 keeps the panel's blank
    EXPECT_EQ(cells_text(4, 16, 72), std::string(72, ' '));
    // Texts are shown as they are, never as formats.
    zor10::msgwin_printf("%s", {"100% %d"});
    EXPECT_EQ(cells_text(4, 16, 8), "100% %d ");
}

TEST_F(StatusScreen, TheStartKeyIsF2UnlessSetAndEscAlwaysLeaves) {
    using namespace zor10_test::terminal_keys;
    host::testing::set_keys(std::string("a") + f1 + f2);
    EXPECT_EQ(zor10::read_start_key(zor10::default_start_key), zor10::key_start);
    host::testing::set_keys(std::string("a") + esc);
    EXPECT_EQ(zor10::read_start_key(zor10::default_start_key), zor10::key_leave);
    host::testing::set_keys(std::string("x") + f2 + "\n");
    EXPECT_EQ(zor10::read_start_key(13), zor10::key_start);
    // With start key 0 any extended key starts, a plain key does not.
    host::testing::set_keys(std::string("x") + f4);
    EXPECT_EQ(zor10::read_start_key(0), zor10::key_start);
}

}  // namespace
}  // namespace zor10_test

#include <memory>

#include "zor10/record_checks.h"

namespace zor10_test {
namespace {

TEST_F(StatusScreen, CountersAreRedrawnForTheFirstCasesThenEverySeventhAndTwentyThird) {
    zor10::dataset_state ds;
    struct step {
        std::int32_t checked;
        std::int32_t faulty;
        std::int32_t before;  // error count at the record's start, -1 for the volume's end
        std::int32_t errors;
        const char* shown;  // columns 28-33 of row 11 afterwards
        const char* pct;    // columns 73-75 of row 11
    };
    const step steps[] = {
        {0, 0, -1, 0, "     0", "  0"},     // nothing checked: the percentage stays as it was
        {39, 0, 0, 1, "    39", "  2"},     // a faulty case: 1 of 39
        {41, 1, 1, 1, "    39", "  2"},     // not redrawn
        {42, 1, 1, 1, "    42", "  2"},     // a seventh
        {1001, 1, 1, 1, "    42", "  2"},   // sevenths only below 1000
        {1035, 1, 1, 1, "  1035", "  0"},   // a twenty-third
        {1036, 1, -1, 1, "  1036", "  0"},  // the volume's end
    };
    for (const step& s : steps) {
        ds.checked_cases = s.checked;
        ds.faulty_cases = s.faulty;
        zor10::update_counters(ds, s.errors, s.before);
        EXPECT_EQ(cells_text(28, 11, 6), s.shown) << s.checked;
        EXPECT_EQ(cells_text(73, 11, 3), s.pct) << s.checked;
    }
    // Only the step whose error count grew counted a faulty case.
    EXPECT_EQ(ds.faulty_cases, 1);
    EXPECT_EQ(cells_text(64, 11, 6), "     1");
}

// What the terminal could be sent at each moment the host hears of a change: the counters of one
// record together, and the message window whole.
struct picture_check {
    int pictures = 0;
    std::vector<std::string> faults;
};
picture_check seen;

void check_picture() {
    ++seen.pictures;
    // Errors, faulty cases, checked cases and cases: every case of the run raises one message.
    const std::string errors = cells_text(28, 12, 6);
    const std::string counters[] = {cells_text(64, 11, 6), cells_text(28, 11, 6), cells_text(28, 10, 6)};
    for (const std::string& n : counters) {
        if (n != errors)
            seen.faults.push_back("errors " + errors + ", faulty/checked/cases " + counters[0] + "/" +
                                  counters[1] + "/" + counters[2]);
    }
    // Every line of the run's window is another; a window caught half redrawn shows one line twice.
    for (int row = 15; row < 21; ++row) {
        const std::string line = cells_text(4, row, 72);
        if (line != std::string(72, ' ') && line == cells_text(4, row + 1, 72))
            seen.faults.push_back("rows " + std::to_string(row) + " and " + std::to_string(row + 1) + ": " +
                                  line);
    }
}

TEST_F(RunFixture, TheTerminalIsSentWholePicturesOfCountersAndMessageWindow) {
    config.replace(config.find("keine_Anzeige=1"), 15, "keine_Anzeige=0");
    std::vector<test_support::adt_rec> cases;
    for (int i = 0; i < 30; ++i) {
        auto c = test_support::standard_case("0101", "Name" + std::to_string(10 + i), "Anna");
        c.fields.emplace_back(std::to_string(7000 + i), "x");  // a field the grammar does not know
        cases.push_back(c);
    }
    cases.push_back(insurer_12345("30"));
    data_set({one_volume(cases)});
    seen = picture_check{};
    screen_watch = check_picture;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read("PROT.TXT").find("M44"), std::string::npos);  // the cases stand in their order
    EXPECT_GT(seen.pictures, 30);
    EXPECT_TRUE(seen.faults.empty()) << seen.faults.size() << " pictures, the first: " << seen.faults.front();
}

// The message window's lines with text, from the top.
std::vector<std::string> window_text() {
    std::vector<std::string> lines;
    for (int row = 15; row <= 21; ++row) {
        std::string line = cells_text(4, row, 72);
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Every picture that shows messages of a case ends with the case's last message whole: its title and
// all its messages reach the terminal together.
void check_case_picture() {
    ++seen.pictures;
    const std::vector<std::string> lines = window_text();
    if (lines.empty() || lines.back() == str("Ende der Prüfung"_cp437)) return;
    const std::size_t n = lines.size();
    if (n < 2 || lines[n - 1] != "unbekannt" || lines[n - 2] != "M14: Feld 7100")
        seen.faults.push_back("the window ends with \"" + (n > 1 ? lines[n - 2] + "\", \"" : "") +
                              lines[n - 1] + "\"");
}

TEST_F(RunFixture, ARecordsTitleAndItsMessagesReachTheTerminalAsOnePicture) {
    config.replace(config.find("keine_Anzeige=1"), 15, "keine_Anzeige=0");
    // Each case has two fields the grammar does not know; their message has two lines.
    table.messages[zor10::msg::unknown_field].text = "M14: Feld %d\nunbekannt\n";
    std::vector<test_support::adt_rec> cases;
    for (int i = 0; i < 12; ++i) {
        auto c = test_support::standard_case("0101", "Name" + std::to_string(10 + i), "Anna");
        c.fields.emplace_back(std::to_string(7000 + i), "x");
        c.fields.emplace_back("7100", "x");
        cases.push_back(c);
    }
    cases.push_back(insurer_12345("12"));
    data_set({one_volume(cases)});
    seen = picture_check{};
    screen_watch = check_case_picture;
    EXPECT_EQ(run(), 1);
    const std::string protocol = read("PROT.TXT");
    std::size_t messages = 0;
    for (std::size_t at = protocol.find("unbekannt"); at != std::string::npos;
         at = protocol.find("unbekannt", at + 1))
        ++messages;
    EXPECT_EQ(messages, 24u);
    EXPECT_GT(seen.pictures, 12);
    EXPECT_TRUE(seen.faults.empty()) << seen.faults.size() << " of " << seen.pictures
                                     << " pictures, the first: " << seen.faults.front();
}

// The search without a start key: once message 2 has been shown, every picture until the data file
// comes is that same screen, with the message.
struct search_check {
    RunFixture* run = nullptr;
    std::optional<std::array<host::Cell, host::screen_cols * host::screen_rows>> first;
    int pictures = 0;
    bool data_written = false;
    std::vector<std::string> faults;
};
search_check search;

void check_search_picture() {
    if (search.data_written) return;
    const auto cells = host::cells();
    const bool message = cells_text(4, 15, 31) == "Keine Abrechnungsdatei gefunden";
    if (!search.first) {
        if (message) search.first.emplace();
        if (search.first) std::copy(cells.begin(), cells.end(), search.first->begin());
        return;
    }
    ++search.pictures;
    if (!std::equal(
            cells.begin(), cells.end(), search.first->begin(),
            [](const host::Cell& a, const host::Cell& b) { return a.ch == b.ch && a.attr == b.attr; }))
        search.faults.push_back("picture " + std::to_string(search.pictures) +
                                ", row 15: " + cells_text(4, 15, 72));
    // A few rounds of the search, then the data file is there.
    if (search.pictures == 8) {
        search.run->data_set(
            {one_volume({test_support::standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
        search.data_written = true;
    }
}

TEST_F(RunFixture, EachRoundOfTheSearchWithoutStartKeySendsTheScreenWithItsMessage) {
    config.replace(config.find("keine_Anzeige=1"), 15, "keine_Anzeige=0");
    search = search_check{};
    search.run = this;
    screen_watch = check_search_picture;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(search.data_written);
    EXPECT_TRUE(search.faults.empty()) << search.faults.size() << " of " << search.pictures
                                       << " pictures, the first: " << search.faults.front();
}

}  // namespace
}  // namespace zor10_test
