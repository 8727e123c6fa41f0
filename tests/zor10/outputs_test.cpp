// Whole runs whose protocol or case summaries would reach a file that the run reads (a volume, the rule
// table, the configuration), by any spelling or printer route, each other's file, or a file that
// another run holds: such an output is not made, counts as a file that cannot be written, and the data
// set ends aborted.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/cp437.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

// Every line that the message window showed during the run.
std::vector<std::string> window_lines;

void note_window() {
    for (int row = 14; row < 21; ++row) {
        const std::string row_text = screen_row(row);
        const std::string line = row_text.size() > 3 ? row_text.substr(3) : "";
        if (!line.empty() && (window_lines.empty() || window_lines.back() != line))
            window_lines.push_back(line);
    }
}

bool shown(const std::string& text) {
    for (const std::string& line : window_lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// A data set of two volumes: the head and one case, a volume trailer, then the second case and the end.
std::vector<std::vector<adt_rec>> two_volumes() {
    auto first = test_support::standard_head();
    first.push_back(standard_case("0101", "Adam", "Anna"));
    first.push_back({"0021", {{"8100", ""}, {"9107", "1"}}});
    std::vector<adt_rec> second{{"0020", {{"8100", ""}, {"9100", "1234567"}, {"9106", "2"}}},
                                standard_case("0101", "Berg", "Bernd"),
                                insurer_12345("2")};
    const auto tail = test_support::standard_tail(2);
    second.insert(second.end(), tail.begin(), tail.end());
    return {first, second};
}

struct OutputOverInput : RunFixture {
    OutputOverInput() {
        config.replace(config.find("keine_Anzeige=1"), 15, "keine_Anzeige=0");
        window_lines.clear();
        screen_watch = note_window;
    }
    ~OutputOverInput() override { unsetenv("TEVCFG"); }

    void set(const std::string& key, const std::string& value) {
        const std::size_t at = config.find(key + "=");
        config.replace(at, config.find('\n', at) - at, key + "=" + value);
    }
};

TEST_F(OutputOverInput, AProtocolThatWouldReachAnInputIsNotMadeByAnySpelling) {
    std::filesystem::create_symlink("QLM.TAB", dir / "LINK.TAB");
    struct output_case {
        std::string protocol;  // the value of "Protokoll"
        std::string input;     // the file it reaches, which must stay as it was
        const char* tevcfg;    // TEVCFG, when set: the configuration then lies in CFG
    };
    const output_case cases[] = {
        {"X0134567.GES", "X0134567.GES", nullptr},      // the first volume
        {"x0134567.ges", "X0134567.GES", nullptr},      // in another case
        {"C:\\X0134567.GES", "X0134567.GES", nullptr},  // through the drive
        {"X0234567.GES", "X0234567.GES", nullptr},      // a later volume, not yet opened
        {"QLM.TAB", "QLM.TAB", nullptr},                // the rule table
        {"LINK.TAB", "QLM.TAB", nullptr},               // the rule table through a link
        {"zor.cfg", "ZOR.CFG", nullptr},                // the configuration
        {"CFG\\ZOR.CFG", "CFG/ZOR.CFG", "CFG\\"},       // the configuration that TEVCFG names
    };
    for (const output_case& oc : cases) {
        data_set(two_volumes());
        set("Protokoll", oc.protocol);
        if (oc.tevcfg != nullptr) {
            setenv("TEVCFG", oc.tevcfg, 1);
            write("CFG/ZOR.CFG", config);
        } else {
            unsetenv("TEVCFG");
        }
        const std::string before = oc.input == "QLM.TAB"   ? test_support::build_rule_table(table)
                                   : oc.input == "ZOR.CFG" ? config
                                                           : read(oc.input);
        window_lines.clear();
        EXPECT_EQ(run(), 2) << oc.protocol;
        EXPECT_EQ(read(oc.input), before) << oc.protocol;
        EXPECT_TRUE(shown("Datei " + oc.protocol + " kann nicht geschrieben werden")) << oc.protocol;
    }
}

TEST_F(OutputOverInput, CaseSummariesThatWouldReachAVolumeAreNotMade) {
    data_set(two_volumes());
    const std::string volume = read("X0234567.GES");
    set("Fallzusammenstellung", "X0234567.GES");
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(read("X0234567.GES"), volume);
    const auto lines = protocol_lines(read("PROT.TXT"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    Datei X0234567.GES kann nicht geschrieben werden"),
              lines.end());
    // Message 50 stands at the volume trailer, the record read last.
    EXPECT_EQ(lines.back(), "    02/000023 M50: X0234567.GES");
}

// The printer and the auxiliary device as the run reaches them: ZOR_PRN and ZOR_AUX.
struct DeviceRoutes : OutputOverInput {
    ~DeviceRoutes() override {
        unsetenv("ZOR_PRN");
        unsetenv("ZOR_AUX");
    }
    bool in_protocol(const std::string& file, const std::string& line) const {
        const auto lines = protocol_lines(read(file));
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(DeviceRoutes, AProtocolWhoseDeviceReachesAnInputIsNotMade) {
    std::filesystem::create_symlink("X0234567.GES", dir / "LINK.GES");
    struct route_case {
        const char* variable;
        std::string target;    // the file the variable names
        std::string protocol;  // the value of "Protokoll"
        std::string input;     // the input it reaches, which must stay as it was
    };
    const route_case cases[] = {
        {"ZOR_PRN", "X0134567.GES", "PRN", "X0134567.GES"},  // the first volume
        {"ZOR_PRN", "LINK.GES", "lpt1", "X0234567.GES"},     // a later volume through a link
        {"ZOR_AUX", "QLM.TAB", "AUX.TXT", "QLM.TAB"},        // the rule table
        {"ZOR_AUX", "HARD.CFG", "C:\\COM3.LST", "ZOR.CFG"},  // the configuration through a hard link
    };
    for (const route_case& rc : cases) {
        data_set(two_volumes());
        set("Protokoll", rc.protocol);
        write("ZOR.CFG", config);
        std::filesystem::remove(dir / "HARD.CFG");
        std::filesystem::create_hard_link(dir / "ZOR.CFG", dir / "HARD.CFG");
        setenv(rc.variable, rc.target.c_str(), 1);
        const std::string before =
            rc.input == "QLM.TAB" ? test_support::build_rule_table(table) : read(rc.input);
        window_lines.clear();
        EXPECT_EQ(run(), 2) << rc.protocol;
        EXPECT_EQ(read(rc.input), before) << rc.protocol;
        EXPECT_TRUE(shown("Datei " + rc.protocol + " kann nicht geschrieben werden")) << rc.protocol;
        unsetenv(rc.variable);
    }
}

TEST_F(DeviceRoutes, CaseSummariesWhosePrinterReachesAVolumeAreNotMade) {
    data_set(two_volumes());
    const std::string volume = read("X0134567.GES");
    set("Fallzusammenstellung", "LPT2");
    setenv("ZOR_PRN", "X0134567.GES", 1);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(read("X0134567.GES"), volume);
    EXPECT_TRUE(in_protocol("PROT.TXT", "    Datei LPT2 kann nicht geschrieben werden"));
    EXPECT_TRUE(in_protocol("PROT.TXT", "    02/000023 M50: LPT2"));
}

TEST_F(DeviceRoutes, TwoOutputsThatReachOneFileAreNotBothMade) {
    struct pair_case {
        std::string protocol;  // the value of "Protokoll"
        std::string summary;   // the value of "Fallzusammenstellung"
        const char* prn;       // ZOR_PRN, when set
        std::string file;      // the file the protocol is in
    };
    const pair_case cases[] = {
        {"PROTOKOL.TXT", "protokol.txt", nullptr, "PROTOKOL.TXT"},
        {"PROTOKOL.TXT", "C:\\PROTOKOL.TXT", nullptr, "PROTOKOL.TXT"},
        {"PROTOKOL.TXT", "./PROTOKOL.TXT", nullptr, "PROTOKOL.TXT"},
        {"PROTOKOL.TXT", "LINK.TXT", nullptr, "PROTOKOL.TXT"},
        {"PROTOKOL.TXT", "PRN", "PROTOKOL.TXT", "PROTOKOL.TXT"},  // the printer reaches the protocol
        {"PRN", "drucker.txt", "DRUCKER.TXT", "DRUCKER.TXT"},     // the protocol goes to the printer's file
    };
    for (const pair_case& pc : cases) {
        for (const char* old : {"PROTOKOL.TXT", "DRUCKER.TXT", "LINK.TXT"})
            std::filesystem::remove(dir / old);
        std::filesystem::create_symlink("PROTOKOL.TXT", dir / "LINK.TXT");
        data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
        set("Protokoll", pc.protocol);
        set("Fallzusammenstellung", pc.summary);
        if (pc.prn != nullptr) setenv("ZOR_PRN", pc.prn, 1);
        EXPECT_EQ(run(), 2) << pc.summary;
        const std::string text = read(pc.file);
        EXPECT_EQ(text.substr(0, protocol_head(1).size()), protocol_head(1)) << pc.summary;
        EXPECT_EQ(text.find("Fallzusammenstellung"), std::string::npos) << pc.summary;
        EXPECT_TRUE(in_protocol(pc.file, "    Datei " + pc.summary + " kann nicht geschrieben werden"))
            << pc.summary;
        // Message 50 stands at the volume trailer, the record read last.
        EXPECT_TRUE(in_protocol(pc.file, "    01/000032 M50: " + pc.summary)) << pc.summary;
        unsetenv("ZOR_PRN");
    }
}

TEST_F(DeviceRoutes, BothOutputsToThePrinterArePrintedThereOneAfterTheOther) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    set("Protokoll", "PRN");
    set("Fallzusammenstellung", "LPT1");
    setenv("ZOR_PRN", "DRUCKER.TXT", 1);
    EXPECT_EQ(run(), 0);
    const std::string text = read("DRUCKER.TXT");
    EXPECT_EQ(text.substr(0, protocol_head(1).size()), protocol_head(1));
    EXPECT_NE(text.find(" Fallzusammenstellung AMBULANT"), std::string::npos);
}

TEST_F(RunFixture, AnOutputThatAnotherRunHoldsIsNotTouchedAndARunEndsItsHold) {
    data_set({one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})});
    // The other run: the protocol it is writing, held by its lock.
    write("PROT.TXT", "the other run's protocol");
    const int other = open("PROT.TXT", O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(read("PROT.TXT"), "the other run's protocol");
    close(other);

    // A run that ended its data set holds nothing more: the next run may take its outputs.
    EXPECT_EQ(run(), 0);
    for (const char* output : {"PROT.TXT", "FALL.TXT"}) {
        const int next = open(output, O_RDWR);
        ASSERT_GE(next, 0) << output;
        EXPECT_EQ(flock(next, LOCK_EX | LOCK_NB), 0) << output;
        close(next);
    }
}

}  // namespace
}  // namespace zor10_test
