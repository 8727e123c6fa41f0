// Start-up: the rule-table file is checked whole where it is loaded, and every way it can be unusable
// ends the program with its text and exit code 1, while everything the format allows is accepted;
// options and configuration errors likewise end it with exit code 1.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "lib/cp437.h"
#include "platform/screen.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::rule_table_def;
using test_support::standard_case;

const std::string unreadable = str("QLMTabelle konnte nicht gelesen werden (<─┘)"_cp437);
std::string invalid(const std::string& tag) {
    return str("QLMTabelle ungültig ("_cp437) + tag + str(") (<─┘)"_cp437);
}

// The console line written last: the row above the cursor, which stands at the start of its row when
// the text ended with exactly one line feed.
std::string last_console_line() {
    const host::CursorPos at = host::cursor();
    if (at.col != 0 || at.row == 0)
        return "cursor at row " + std::to_string(at.row) + ", column " + std::to_string(at.col);
    return screen_row(at.row - 1);
}

// The offset of the first section with the tag in a rule-table file.
std::size_t section_at(const std::string& file, const std::string& tag) {
    std::size_t pos = 0;
    while (pos + 4 <= file.size()) {
        if (file.compare(pos, 2, tag) == 0) return pos;
        pos += static_cast<unsigned char>(file[pos + 2]) | static_cast<unsigned char>(file[pos + 3]) << 8;
    }
    ADD_FAILURE() << "no section " << tag;
    return 0;
}

int word_at(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
void put_word(std::string& s, std::size_t at, int v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

struct table_case {
    const char* what;
    std::function<std::string(const rule_table_def&)> file;
    std::string text;
};

// A case shows as its name in test listings and failures.
void PrintTo(const table_case& c, std::ostream* os) {
    *os << c.what;
}

std::string whole(const rule_table_def& t) {
    return test_support::build_rule_table(t);
}

class TableFile : public RunFixture, public ::testing::WithParamInterface<table_case> {};

TEST_P(TableFile, IsRefusedAtStartWithItsText) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    table_file = GetParam().file(table);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(last_console_line(), GetParam().text);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
}

const table_case broken_tables[] = {
    table_case{"empty", [](const rule_table_def&) { return std::string(); }, unreadable},
    table_case{"chain past the end", [](const rule_table_def& t) { return whole(t) + "XX\x10\x00"; },
               unreadable},
    table_case{"chain short of the end", [](const rule_table_def& t) { return whole(t) + "X"; }, unreadable},
    table_case{"section of length 0",
               [](const rule_table_def& t) { return std::string("ZZ\0\0", 4) + whole(t); }, unreadable},
    table_case{"65535 bytes",
               [](const rule_table_def& t) {
                   const std::string w = whole(t);
                   return w + test_support::section("ZZ", std::string(65535 - w.size() - 4, '\0'));
               },
               unreadable},
    table_case{"no ER",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"BV", "SF", "74"};
                   return whole(u);
               },
               invalid("ER")},
    table_case{"ER text outside",
               [](const rule_table_def& t) {
                   std::string f = whole(t);
                   put_word(f, section_at(f, "ER") + 8 + 8 * 3 + 6, 0x7FFF);  // message 3's text offset
                   return f;
               },
               invalid("ER")},
    table_case{"ER rows past the section",
               [](const rule_table_def& t) {
                   std::string f = whole(t);
                   put_word(f, section_at(f, "ER") + 6, 0x2000);
                   return f;
               },
               invalid("ER")},
    table_case{"no SF",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"ER", "BV", "74"};
                   return whole(u);
               },
               invalid("SF")},
    table_case{"successor outside SF",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.rows[3].next.push_back(4000);
                   return whole(u);
               },
               invalid("SF")},
    table_case{"check number 17",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.fields[1].checks = {0, 17};
                   return whole(u);
               },
               invalid("SF")},
    table_case{"field rule naming a missing descriptor",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.rows[4].rules[3].field = 1111;
                   return whole(u);
               },
               invalid("SF")},
    table_case{"name text outside SF",
               [](const rule_table_def& t) {
                   std::string f = whole(t);
                   const std::size_t sf = section_at(f, "SF");
                   put_word(f, sf + word_at(f, sf + 8) + 8, 0x7FFF);  // descriptor 0's name
                   return f;
               },
               invalid("SF")},
    table_case{"no 74",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"ER", "BV", "SF"};
                   return whole(u);
               },
               invalid("74")},
    table_case{"74 short of four blocks",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"ER", "BV", "SF"};
                   const std::string blocks = test_support::build_74(t);
                   return whole(u) + test_support::section("74", blocks.substr(4, blocks.size() - 5));
               },
               invalid("74")},
    table_case{"layout past the key",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.blocks[2].layout = {{'}', 60}, {'~', 18}};
                   return whole(u);
               },
               invalid("74")},
    table_case{"name position past the key",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.blocks[1].name_pos = 58;
                   return whole(u);
               },
               invalid("74")},
};

std::string case_name(const ::testing::TestParamInfo<table_case>& param) {
    std::string n = param.param.what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Broken, TableFile, ::testing::ValuesIn(broken_tables), case_name);

// What the format allows is not refused: a start row without field rules, two record types that share
// their field rules, a name position whose name reaches into the key's fields, and any bytes in the
// places that the program does not read.
TEST_F(RunFixture, TablesThatTheFormatAllowsAreAccepted) {
    std::string f = test_support::build_rule_table(table);
    const std::size_t sf = section_at(f, "SF");
    const std::size_t rows = sf + static_cast<std::size_t>(word_at(f, sf + 12));
    put_word(f, rows + 4, 0);                                     // row 0 without field rules
    put_word(f, rows + 8 * 5 + 2, word_at(f, rows + 8 * 4 + 2));  // 0102 uses the rules of 0101
    put_word(f, rows + 8 * 5 + 4, word_at(f, rows + 8 * 4 + 4));
    for (std::size_t at : {4, 5, 6, 7, 14, 15, 18, 19}) f[sf + at] = '\xEE';
    const std::size_t er = section_at(f, "ER");
    f[er + 4] = f[er + 5] = '\xEE';
    for (std::size_t n = 0; n < 61; ++n) f[er + 8 + 8 * n + 1] = f[er + 8 + 8 * n + 4] = '\xEE';
    const std::size_t b74 = section_at(f, "74");
    for (std::size_t at = 0; at < 60; ++at) f[b74 + 8 + at] = '\xEE';
    f[b74 + 8 + 476] = 40;  // name and first name of block 0 end in the key's fields
    table_file = f;
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), standard_case("0102", "Berg", "Bernd"),
                          insurer_12345("2")})});
    EXPECT_EQ(run(), 0);
}

// The start row's field rules are never read, since every record first leaves the start row: whatever
// its rule words hold, the table is accepted.
TEST_F(RunFixture, TheStartRowsFieldRulesAreNeitherReadNorChecked) {
    for (const auto& [first, count] : {std::pair{0xFFFF, 0}, std::pair{0x7FFF, 3}}) {
        std::string f = test_support::build_rule_table(table);
        const std::size_t sf = section_at(f, "SF");
        const std::size_t rows = sf + static_cast<std::size_t>(word_at(f, sf + 12));
        put_word(f, rows + 2, first);
        put_word(f, rows + 4, count);
        table_file = f;
        data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
        EXPECT_EQ(run(), 0) << first;
        EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({str("    Ende der Prüfung"_cp437)})) << first;
    }
}

// A field number outside 0-9999 is found at its first descriptor; a later one with that number is never
// read, so its name is not checked.
TEST_F(RunFixture, OnlyTheFirstDescriptorOfAFieldNumberIsChecked) {
    table.fields.push_back({-5, 1, 1, 1, "Erster", {}});
    table.fields.push_back({-5, 1, 1, 1, "Zweiter", {}});
    std::string f = test_support::build_rule_table(table);
    const std::size_t sf = section_at(f, "SF");
    const std::size_t descs = sf + static_cast<std::size_t>(word_at(f, sf + 8));
    const std::size_t n = static_cast<std::size_t>(word_at(f, sf + 10));
    put_word(f, descs + 12 * (n - 1) + 8, 0x7FFF);  // the second one's name far outside the section
    table_file = f;
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    EXPECT_EQ(run(), 0);
    put_word(f, descs + 12 * (n - 2) + 8, 0x7FFF);  // the first one's name: refused
    table_file = f;
    EXPECT_EQ(run(), 1);
}

TEST_F(RunFixture, TheFirstOfTwoSectionsWithOneTagWins) {
    rule_table_def other = table;
    other.messages[4].text = "anders\n";
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    table_file = test_support::build_rule_table(table) + test_support::build_er(other);
    EXPECT_EQ(run(), 0);
    const std::string protocol = read("PROT.TXT");
    EXPECT_NE(protocol.find(str("    Ende der Prüfung\r\n"_cp437)), std::string::npos);
    EXPECT_EQ(protocol.find("anders"), std::string::npos);
}

TEST_F(RunFixture, UnknownOptionsAndOverlongConfigurationNamesEndWithExitCodeOne) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    struct option_case {
        std::vector<std::string> args;
        std::string warnings;
    };
    const option_case cases[] = {
        {{"-xc"}, "warning : ignoring unknown flag 'xc'\n"},
        {{"-c"}, "warning : ignoring unknown flag 'c'\n"},
        {{"-f", "-c"}, "warning : ignoring unknown flag 'f'\nwarning : ignoring unknown flag 'c'\n"},
        {{"-"}, "warning : ignoring unknown flag ''\n"},
    };
    for (const option_case& oc : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(oc.args), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), oc.warnings);
        EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
    }
    EXPECT_EQ(run({"-c", std::string(66, 'a')}), 1);
    EXPECT_EQ(last_console_line(), str("Name der Konfigurationsdatei zu lang (höchstens 65 Zeichen)"_cp437));
    // A name of 65 characters fits (and is then missing).
    EXPECT_EQ(run({"-c", std::string(65, 'a')}), 1);
    EXPECT_EQ(last_console_line(), str("Konfigurationsfehler (<─┘)"_cp437));
}

TEST_F(RunFixture, OptionsEndAtDoubleDashOrAtTheFirstOtherArgument) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    // What follows the options is not read, and each such argument is named on standard error.
    struct args_case {
        std::vector<std::string> args;
        std::string err;
    };
    const args_case cases[] = {
        {{"--", "-x"}, "warning : ignoring argument '-x'\n"},
        {{"irgendwas", "-x", "-cFEHLT.CFG"},
         "warning : ignoring argument 'irgendwas'\nwarning : ignoring argument '-x'\n"
         "warning : ignoring argument '-cFEHLT.CFG'\n"},
        {{"-f", "X0134567.GES", "FEHLER.CFG"}, "warning : ignoring argument 'FEHLER.CFG'\n"},
        {{"--"}, ""},
        // ':' stands in the option string, so "-:" is an option, one that nothing reads.
        {{"-:"}, ""},
    };
    for (const args_case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.args), 0) << c.args.front();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.args.front();
    }
}

TEST_F(RunFixture, OptionCNamesTheConfigurationAndFNamesOneFile) {
    std::string other = config;
    other.replace(other.find("PROT.TXT"), 8, "ANDERS.TXT");
    write("OTHER.CFG", other);
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})}, "PKA", 'S');
    // Single-file mode: the name is cut to 12 characters, its kind taken from the extension in any case;
    // kind 0 in the package header then raises message 24.
    EXPECT_EQ(run({"-cOTHER.CFG", "-f", "s0134567.pkaXYZ"}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
    const std::string protocol = read("ANDERS.TXT");
    EXPECT_NE(protocol.find(str("    01/000009 M24: Kostenträgergruppe\r\n"_cp437)), std::string::npos);
    EXPECT_NE(protocol.find(" Fehlerprotokoll       s0134567.pka     Seite    1"), std::string::npos);
}

TEST_F(RunFixture, SingleFileModeChecksTheCharacterSetWhatsoeverTheName) {
    auto c = standard_case("0101", "Adam", "Anna");
    c.fields[2].second = str("Anné"_cp437);  // é is not one of the German letters
    data_set({one_volume({c, insurer_12345("1")})}, "GES", 'S');
    EXPECT_EQ(run(), 0);  // an 'S' file is not checked for foreign characters
    EXPECT_EQ(run({"-f", "S0134567.GES"}), 1);
    EXPECT_NE(read("PROT.TXT").find("M12: Vorname 130"), std::string::npos);
}

TEST_F(RunFixture, ConfigurationErrorsWaitForEnterAndEndWithExitCodeOne) {
    config += "Unbekannt=1\n";
    keys = "\n";
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(last_console_line(), str("Konfigurationsfehler (<─┘)"_cp437));
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
}

TEST_F(RunFixture, StartUpTextsGoToStandardErrorAndStandardOutputStaysEmpty) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    struct start_case {
        std::vector<std::string> args;
        std::string config_line;  // added to the configuration
        std::string table;        // in place of the rule table when not empty
        std::vector<std::string> texts;
    };
    const start_case cases[] = {
        {{"-c", "FEHLT.CFG"}, "", "", {"FEHLT.CFG\n nicht gefunden!\n", "Konfigurationsfehler ("}},
        {{}, "Unbekannt=1\n", "", {"Konfigurationsfehler ("}},
        {{}, "", "XX", {"QLMTabelle konnte nicht gelesen werden ("}},
        {{"-x"}, "", "", {"warning : ignoring unknown flag 'x'\n"}},
        {{"-c", std::string(66, 'a')}, "", "", {"Name der Konfigurationsdatei zu lang ("}},
    };
    const std::string plain = config;
    for (const start_case& sc : cases) {
        config = plain + sc.config_line;
        if (!sc.table.empty()) table_file = sc.table;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(sc.args), 1);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << sc.texts.front();
        for (const std::string& text : sc.texts) EXPECT_NE(err.find(text), std::string::npos) << err;
        table_file.reset();
    }
}

TEST_F(RunFixture, EscAtTheFirstWaitForTheStartKeyEndsWithExitCodeTwo) {
    config.replace(config.find("Starttaste=0"), 12, "Starttaste=");
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    keys = terminal_keys::esc;
    EXPECT_EQ(run(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
}

}  // namespace
}  // namespace zor10_test
