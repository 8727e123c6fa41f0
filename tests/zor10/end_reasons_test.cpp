// A run that ends aborted ("Abbruch") says on standard error why, one line for each message that the
// message window showed for it, in the locale's encoding as every console text; a run that ends with a
// verdict says nothing there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

// One run and its expected end. The setup runs on the fixture before the program does. The
// expected text is compared whole, so an empty one demands silence and an extra line fails the
// test.
struct reason_case {
    const char* what;
    std::function<void(RunFixture&)> setup;
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // UTF-8
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its description;
// without it the raw bytes of the struct would be printed.
void PrintTo(const reason_case& c, std::ostream* os) {
    *os << c.what;
}

class EndReasons : public RunFixture, public ::testing::WithParamInterface<reason_case> {};

TEST_P(EndReasons, AreTheWindowsLinesOnStandardError) {
    const reason_case& c = GetParam();
    // Set before the run, so that the umlauts in the expected texts compare as UTF-8 bytes.
    locale_codeset = "UTF-8";
    c.setup(*this);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.args), c.exit_code);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
}

// Whether a line of the message window begins with the text.
bool window_shows(std::string_view text) {
    // Rows and columns count from 1 here, while the cell call takes them from 0: the first
    // character looked at is cell(14, 3).
    for (int row = 15; row <= 21; ++row) {
        std::string line;
        // Only as many columns are read as the text is long, so whatever follows it in the row
        // does not matter.
        for (int col = 4; col < 4 + static_cast<int>(text.size()); ++col)
            line += static_cast<char>(host::cell(row - 1, col - 1).ch);
        if (line == text) return true;
    }
    return false;
}

// The insurer's count of 1 agrees with the single case, so a reason in a run built on this comes
// from the configuration line added to it.
void clean_set(RunFixture& f) {
    f.data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
}

const reason_case reason_cases[] = {
    {"a clean data set", [](RunFixture& f) { clean_set(f); }, {}, 0, ""},
    {"a rejected data set",
     [](RunFixture& f) {
         auto c = standard_case("0101", "Adam", "Anna");
         // The unknown field gets the data set rejected. That is a verdict with exit code 1, so
         // standard error stays empty.
         c.fields.emplace_back("4711", "x");
         f.data_set({one_volume({c, insurer_12345("1")})});
     },
     {},
     1,
     ""},
    {"the temporary files cannot be made",
     [](RunFixture& f) {
         clean_set(f);
         f.config += "TmpPfad=NICHTDA\n";
     },
     {},
     2,
     "M28: zor10kas.tmp\n"},
    {"the protocol cannot be made",
     [](RunFixture& f) {
         clean_set(f);
         f.config += "Protokoll=NICHTDA\\PROT.TXT\n";
     },
     {},
     2,
     "Datei NICHTDA\\PROT.TXT kann nicht geschrieben werden\n"},
    {"the case summaries cannot be made",
     [](RunFixture& f) {
         clean_set(f);
         f.config += "Fallzusammenstellung=NICHTDA\\FALL.TXT\n";
     },
     {},
     2,
     "Datei NICHTDA\\FALL.TXT kann nicht geschrieben werden\nM50: NICHTDA\\FALL.TXT\n"},
    {"no data file is found before the keys end",
     [](RunFixture& f) {
         f.config += "Starttaste=\n";
         f.keys = terminal_keys::f2;
     },
     {},
     2,
     "Keine Abrechnungsdatei gefunden\n"},
    {"the header data are incomplete",
     [](RunFixture& f) {
         auto v = one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")});
         v.erase(v.begin() + 2);  // the practice record
         f.data_set({v});
     },
     {},
     2,
     "Kopfdaten unvollständig\n"},
    {"a stopping error",
     [](RunFixture& f) {
         auto v = one_volume({standard_case("0101", "Adam", "Anna")});
         // The record goes in as the fifth of the volume. Its type is shown as a number, so "0000"
         // appears as 0 in the message.
         v.insert(v.begin() + 4, adt_rec{"0000", {}});
         f.data_set({v});
     },
     {},
     2,
     "M13: Satzart 0\n"},
    {"the next volume is missing and Esc gives it up",
     [](RunFixture& f) {
         auto v = test_support::standard_head();
         v.push_back(standard_case("0101", "Adam", "Anna"));
         // The volume ends with this record instead of an insurer record. The file then asked for
         // has 02 after the X, where the first volume has 01.
         v.push_back({"0021", {{"8100", ""}, {"9107", "1"}}});
         f.data_set({v});
         f.config += "Starttaste=\n";
         f.keys = terminal_keys::f2;
     },
     {},
     2,
     "Bitte Datei X0234567.GES einlegen\n"},
    {"the file named by -f is missing: only the abort is shown",
     [](RunFixture&) {},
     {"-f", "X0134567.GES"},
     2,
     "Prüfung abgebrochen\n"},
};

// Rows are numbered from 0 in the test names, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Runs, EndReasons, ::testing::ValuesIn(reason_cases));

TEST_F(RunFixture, AReasonIsWrittenInTheLocalesEncodingAsConsoleTextsAre) {
    locale_codeset = "ISO-8859-1";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-f", "X0134567.GES"}), 2);
    // The ü is the single byte FC here. The literal is split after it because the f that follows
    // is a hexadecimal digit and would be taken into the escape.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Pr\xFC"
              "fung abgebrochen\n");
}

TEST_F(RunFixture, TheReasonIsWrittenWithTheScreenShownAsWell) {
    // The status screen shows the reason; it is written once the screen is left all the same.
    config += "keine_Anzeige=0\nTmpPfad=NICHTDA\n";
    clean_set(*this);
    locale_codeset = "UTF-8";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "M28: zor10kas.tmp\n");
}

// Once a round of the search has shown message 2, the data set comes; its reasons are its own.
RunFixture* search_run = nullptr;
// The hook takes no arguments, so the fixture reaches it through the global pointer. Clearing the
// pointer makes later calls return at once, so the data set is written a single time, while the
// program is still searching.
void data_after_the_search() {
    if (search_run == nullptr || !window_shows("Keine Abrechnungsdatei gefunden")) return;
    clean_set(*search_run);
    search_run = nullptr;
}

TEST_F(RunFixture, TheSearchRoundsBeforeTheDataSetCameAreNoReasonOfIt) {
    // The length 15 is that of "keine_Anzeige=1", which the fixture's configuration must contain:
    // if it were not found, replace would throw.
    config.replace(config.find("keine_Anzeige=1"), 15, "keine_Anzeige=0");
    config += "TmpPfad=NICHTDA\n";
    locale_codeset = "UTF-8";
    // Both the pointer and the hook must be set before the run, since the data set arrives only
    // through them.
    search_run = this;
    screen_watch = data_after_the_search;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 2);
    // The search message did stand in the window, yet only the reason raised after the data set
    // came may appear here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "M28: zor10kas.tmp\n");
    EXPECT_EQ(search_run, nullptr);  // the search did find nothing first
}

}  // namespace
}  // namespace zor10_test
