/*
 * Checks how configuration files are found, read and expanded. Small files are written to a
 * scratch directory and read through a key table whose destinations are the fixture's own arrays;
 * return values, stored bytes and the error texts left in the screen cells are then compared.
 * Tests of file names and of `%NAME%` references also call the name and expansion steps directly,
 * with the fixture's reader carrying the workstation from one to the other. Environment variables
 * belong to the whole process, so they are cleared around each test.
 */
#include "lib/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib/cp437.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "tests/support/scratch.h"

namespace {

using test_support::ScratchDir;
using test_support::write_file;

// Screen row r (1-based) without its trailing blanks.
std::string screen_row(int r) {
    std::string s;
    for (int c = 0; c < host::screen_cols; ++c) s += static_cast<char>(host::cell(r - 1, c).ch);
    // On a row of blanks only, find_last_not_of gives npos; npos + 1 wraps to 0 and the result is
    // the empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class Config : public testing::Test {
  protected:
    void SetUp() override {
        // The reset restores the host layer's screen, keys and clock but leaves the environment
        // alone, so the variables need clearing of their own.
        host::testing::reset();
        unsetenv("TEVCFG");
        unsetenv("WS");
    }
    void TearDown() override {
        unsetenv("TEVCFG");
        unsetenv("WS");
        unsetenv("ZOR_CFG_TEST");
    }

    ScratchDir dir;
    config_reader reader;
    // Destinations of n + 1 bytes; the last byte is preset to 'Z' to show that it is never written.
    std::array<char, 3> drive{0, 0, 'Z'};
    std::array<char, 6> protocol{0, 0, 0, 0, 0, 'Z'};
    std::array<char, 2> start{0, 'Z'};
    // Each length is one less than its array's size, so a value stored at full length ends just
    // before the 'Z'.
    const cfg_key keys[4] = {
        {"Laufwerk", 2, drive}, {"Protokoll", 5, protocol}, {"Starttaste", 1, start}, {"", 0, {}}};

    // The file is written under `dir` but opened by its bare name, so this relies on relative
    // names resolving there. A second call overwrites the file of the first.
    int read(std::string_view text, std::string_view name = "ZOR.CFG") {
        write_file(dir / std::string(name), text);
        cfg_tag tag = make_cfg_tag(name);
        return read_config(keys, tag);
    }
};

// Key names match in either case, and the first '=' ends the key: `Protokoll=a=b` stores "a=b" and
// two zeros. Expected values containing zeros are built with an explicit length, as a plain
// literal would end at the first zero. The two long lines put exactly 255 characters (1 + 254 and
// 10 + 245) before `Laufwerk`, which therefore starts a new line.
TEST_F(Config, StoresTrimmedValuesCutOrZeroPadded) {
    struct Case {
        std::string line;
        std::string drive, protocol, start;
    };
    // Keys that the file does not name keep what the program preset ('?').
    const Case cases[] = {
        {"Laufwerk = A:\n", "A:", "?????", "?"},
        {"  laufwerk=A:   \n", "A:", "?????", "?"},
        {"LAUFWERK=B\n", {"B\0", 2}, "?????", "?"},
        {"Protokoll=abcdefgh\n", "??", "abcde", "?"},
        {"Protokoll=a=b\n", "??", {"a=b\0\0", 5}, "?"},
        {"Protokoll=x\nProtokoll=\n", "??", {"\0\0\0\0\0", 5}, "?"},  // the later line wins
        {"Starttaste=60\n", "??", "?????", "6"},
        {";Laufwerk=X\nLaufwerk=C:\n", "C:", "?????", "?"},
        {"ohne Gleichheitszeichen\n\n", "??", "?????", "?"},
        // A line is read 255 characters at a time: the rest of a longer one is a line of its own.
        {";" + std::string(254, 'x') + "Laufwerk=Q:\n", "Q:", "?????", "?"},
        {"Protokoll=" + std::string(245, 'p') + "Laufwerk=R:\n", "R:", "ppppp", "?"},
        // Bytes from 80h up count as blanks at either end of a value, not inside it.
        {std::string("Protokoll=ÄaübÖ\n"_cp437), "??", std::string("aüb"_cp437) + std::string(2, '\0'), "?"},
    };
    for (const auto& c : cases) {
        // Preset again for every case, or a value stored by the case before would hide that a key
        // was left untouched.
        drive = {'?', '?', 'Z'};
        protocol = {'?', '?', '?', '?', '?', 'Z'};
        start = {'?', 'Z'};
        EXPECT_EQ(read(c.line), 0) << c.line;
        EXPECT_EQ(std::string(drive.data(), 2), c.drive) << c.line;
        EXPECT_EQ(std::string(protocol.data(), 5), c.protocol) << c.line;
        EXPECT_EQ(std::string(start.data(), 1), c.start) << c.line;
        EXPECT_EQ(drive[2], 'Z');
        EXPECT_EQ(protocol[5], 'Z');
        EXPECT_EQ(start[1], 'Z');
    }
}

TEST_F(Config, ReportsUnlistedKeysAndStillStoresTheKnownOnes) {
    // Filled with 'x' so that the empty rows expected below prove the screen was cleared.
    for (auto& cell : host::cells()) cell.ch = 'x';
    // The blank before the ';' matters: only a ';' in the first column makes a comment, so here
    // ";Laufwerk" is taken as an unknown key. The result is -1 although the valid line after it is
    // stored.
    EXPECT_EQ(read(" ;Laufwerk=A:\nLaufwerk=C:\n   = leer\nUnbekannt = 1\n"), -1);
    EXPECT_EQ(std::string(drive.data(), 2), "C:");
    // Only the first error clears the screen; every one stands on a line of its own.
    EXPECT_EQ(screen_row(1), ";Laufwerk");
    EXPECT_EQ(screen_row(2), "");
    EXPECT_EQ(screen_row(3), "Unbekannt");
    EXPECT_EQ(screen_row(4), "");
    EXPECT_EQ(screen_row(5), "Fehler in : ZOR.CFG");
    EXPECT_EQ(screen_row(6), "");
}

TEST_F(Config, MissingFileIsReportedByName) {
    cfg_tag tag = make_cfg_tag("C:\\X\\FEHLT.CFG");
    EXPECT_EQ(read_config(keys, tag), -1);
    EXPECT_EQ(screen_row(1), "C:\\X\\FEHLT.CFG");
    EXPECT_EQ(screen_row(2), " nicht gefunden!");
}

TEST_F(Config, TevcfgMovesTheFileAndNamesTheWorkstation) {
    struct Case {
        const char* tevcfg;  // null: not set
        const char* name;
        const char* expected;
        const char* workstation;  // null: none
    };
    // The first ';' or ',' ends the directory, and the rest is the workstation even if it holds
    // another separator: `D:\A;PC,7` gives "PC,7". The directory is put before the bare file name
    // as it stands, with no '\' added, so `D:\CFG` gives `D:\CFGZOR.CFG`. An empty directory
    // leaves the whole name alone.
    const Case cases[] = {
        {"D:\\CFG\\;PC7", "C:\\X\\ZOR.CFG", "D:\\CFG\\ZOR.CFG", "PC7"},
        {"D:\\CFG", "C:\\X\\ZOR.CFG", "D:\\CFGZOR.CFG", nullptr},
        {"D:\\CFG\\,PC7", "C:\\X\\ZOR.CFG", "D:\\CFG\\ZOR.CFG", "PC7"},
        {"D:\\A;PC,7", "C:\\X\\ZOR.CFG", "D:\\AZOR.CFG", "PC,7"},
        {";PC7", "C:\\X\\ZOR.CFG", "C:\\X\\ZOR.CFG", "PC7"},
        {"  D:\\  ;  PC7  ", "ZOR.CFG", "D:\\ZOR.CFG", "PC7"},
        {"D:\\;", "ZOR.CFG", "D:\\ZOR.CFG", ""},
        {"E:", "C:\\X\\a/b.cfg", "E:a/b.cfg", nullptr},  // the last '\' counts even before a '/'
        {"E:", "X/Y/b.cfg", "E:b.cfg", nullptr},
        {"E:", "A:ZOR.CFG", "E:ZOR.CFG", nullptr},
        {nullptr, "C:\\X\\ZOR.CFG", "C:\\X\\ZOR.CFG", nullptr},
    };
    for (const auto& c : cases) {
        // A fresh reader, so that a workstation from an earlier case cannot pass for this one's.
        reader = config_reader{};
        if (c.tevcfg != nullptr)
            setenv("TEVCFG", c.tevcfg, 1);
        else
            unsetenv("TEVCFG");
        cfg_tag tag = make_cfg_tag(c.name);
        EXPECT_EQ(apply_config_env(reader, tag.name), 0) << c.tevcfg;
        EXPECT_EQ(tag.name_view(), c.expected) << c.tevcfg;
        // A separator with nothing after it gives an empty workstation, which differs from none;
        // value_or("-") keeps the two apart in the comparison.
        if (c.workstation == nullptr)
            EXPECT_FALSE(reader.workstation.has_value()) << c.tevcfg;
        else
            EXPECT_EQ(reader.workstation.value_or("-"), c.workstation) << c.tevcfg;
    }
}

TEST_F(Config, NamesBeyondTheirAreasAreNeverWrittenPastThem) {
    // 58 + 7 characters fill the 65 of the name area; one more is refused, not cut into another name.
    const std::string fits(58, 'a');
    setenv("TEVCFG", fits.c_str(), 1);
    cfg_tag tag = make_cfg_tag("ZOR.CFG");
    EXPECT_EQ(apply_config_env(reader, tag.name), 0);
    EXPECT_EQ(tag.name_view(), fits + "ZOR.CFG");

    const std::string long_dir(59, 'a');
    // 59 + 7 = 66 characters, one too many. A file is created under the name cut to 65, so that
    // cutting instead of refusing would find it and store "A:"; the untouched drive below shows
    // that it was not read.
    const std::string cut_name = (long_dir + "ZOR.CFG").substr(0, 65);
    write_file(dir / cut_name, "Laufwerk=A:\n");
    setenv("TEVCFG", long_dir.c_str(), 1);
    tag = make_cfg_tag("ZOR.CFG");
    EXPECT_EQ(read_config(keys, tag), -1);
    EXPECT_EQ(tag.name_view(), "ZOR.CFG");
    EXPECT_EQ(drive[0], '\0');
    EXPECT_EQ(screen_row(2), " nicht gefunden!");
    EXPECT_FALSE(tag.set_name(std::string(66, 'b')));
    EXPECT_TRUE(tag.set_name(std::string(65, 'b')));
    // The longest name still leaves the last byte of the area as its terminating zero.
    EXPECT_EQ(tag.name.back(), '\0');

    // A workstation name is kept to 79 characters.
    setenv("TEVCFG", (";" + std::string(100, 'w')).c_str(), 1);
    EXPECT_EQ(apply_config_env(reader, tag.name), 0);
    EXPECT_EQ(reader.workstation.value_or(""), std::string(79, 'w'));
}

TEST_F(Config, ExpandsEnvironmentReferences) {
    setenv("ZOR_CFG_TEST", "wert", 1);
    setenv("WS", "env-ws", 1);
    struct Case {
        std::string value, expected;
    };
    // With no workstation in the reader, `%ws%` falls back to the environment. Names are
    // upper-cased before the lookup, a '%' without a partner is dropped, and an unset name expands
    // to nothing.
    const Case without_workstation[] = {
        {"x%zor_cfg_test%y", "xwerty"},
        {"%ws%", "env-ws"},
        {"50%", "50"},
        {"a%b", "ab"},
        {"%%", ""},
        {"%NIRGENDS%z", "z"},
        {"a%zor_cfg_test%%ws%", "awertenv-ws"},
        {"", ""},
    };
    for (const auto& c : without_workstation) {
        // Expansion works inside the string it is given, so each case passes a copy.
        std::string value = c.value;
        EXPECT_EQ(expand_config_value(reader, value), c.expected) << c.value;
    }
    std::string value = "a%zor_cfg_test%b";
    expand_config_value(reader, value);
    EXPECT_EQ(value, "a%ZOR_CFG_TEST%b");  // the name stays upper-cased, the '%' are back

    // The workstation from TEVCFG now wins over WS, which is still set to "env-ws". The name must
    // match as a whole: `%wsx%` is another, unset variable.
    setenv("TEVCFG", ";PC7", 1);
    cfg_tag tag = make_cfg_tag("ZOR.CFG");
    apply_config_env(reader, tag.name);
    const Case with_workstation[] = {{"%WS%", "PC7"}, {"P%ws%\\", "PPC7\\"}, {"%wsx%", ""}};
    for (const auto& c : with_workstation) {
        std::string v = c.value;
        EXPECT_EQ(expand_config_value(reader, v), c.expected) << c.value;
    }
}

TEST_F(Config, ExpansionIsCutToItsBuffer) {
    setenv("ZOR_CFG_TEST", std::string(300, 'v').c_str(), 1);
    std::string value = "ab%ZOR_CFG_TEST%cd";
    const std::string_view result = expand_config_value(reader, value);
    // The result holds at most 255 characters: "ab" and 253 of the 300 'v'; the rest and "cd" are
    // lost.
    EXPECT_EQ(result, "ab" + std::string(253, 'v'));

    // Through the reader: the value lands cut to the destination's length.
    setenv("TEVCFG", ";W", 1);
    EXPECT_EQ(read("Protokoll=%ZOR_CFG_TEST%%ws%\n"), 0);
    EXPECT_EQ(std::string(protocol.data(), 5), "vvvvv");
}

TEST_F(Config, TevcfgDirectoryIsWhereTheFileIsRead) {
    write_file(dir / "sub" / "ZOR.CFG", "Laufwerk=%ws%\n");
    // The one variable supplies both the place of the file and the value of `%ws%` inside it, so
    // read_config has to apply it before it expands any value. The tag's own directory is
    // replaced, and the tag afterwards names the file that was read.
    setenv("TEVCFG", "sub/;Q:", 1);
    cfg_tag tag = make_cfg_tag("C:\\ANDERS\\ZOR.CFG");
    EXPECT_EQ(read_config(keys, tag), 0);
    EXPECT_EQ(tag.name_view(), "sub/ZOR.CFG");
    EXPECT_EQ(std::string(drive.data(), 2), "Q:");
}

}  // namespace
