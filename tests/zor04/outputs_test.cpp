// Whole runs of the program (F2 check, F2 lists, Esc) on a small clean practice whose configuration
// points an output, by name or through a printer route, at a file the run reads, at another output of
// the run, at an output that another run holds, or at a pipe: the input stays byte for byte as it was,
// the output counts as one that cannot be created, and what another run holds is left to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/cp437.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "tests/support/sample_sets.h"
#include "tests/support/scratch.h"
#include "zor04/lists/lists.h"
#include "zor04/program.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// The practice's configuration, one line of it replaced or added.
const std::vector<std::pair<std::string, std::string>> sample_config{
    {"Laufwerk", "A"},
    {"Protokoll", "PROT.TXT"},
    {"SortierCFG", "SORT.CFG"},
    {"Sortierliste", "SORT.TXT"},
    {"Klammerliste", "KLAMMER.TXT"},
    {"Fallzusammenstellung", "FALL.TXT"},
    {"Sortierformular", "FORM.FRM"},
    {"Druckertreiber", "DRUCK.TAB"},
    {"Hilfsdateipfad", "C:\\"},
};

std::string config_with(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text;
    for (auto [key, value] : sample_config) {
        for (const auto& [k, v] : changes) {
            if (k == key) value = v;
        }
        text += key + "=" + value + "\n";
    }
    // A key the practice does not set is added.
    for (const auto& [k, v] : changes) {
        if (std::none_of(sample_config.begin(), sample_config.end(),
                         [&key = k](const auto& kv) { return kv.first == key; }))
            text += k + "=" + v + "\n";
    }
    return text;
}

std::string screen_text() {
    std::string s;
    for (int r = 0; r < host::screen_rows; ++r) {
        for (int c = 0; c < host::screen_cols; ++c) s += static_cast<char>(host::cell(r, c).ch);
        s += '\n';
    }
    return s;
}

// What the screen showed after the check and after the lists; the menu's Esc clears it.
std::string shown;
// Run by the lists action before the lists are made, when set.
void (*between_runs)() = nullptr;

int lists_then_look(zor04::Program& program) {
    shown += screen_text();
    if (between_runs != nullptr) between_runs();
    const int result = zor04::run_lists(program);
    shown += screen_text();
    return result;
}

class Outputs : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("TEVCFG");
        practice = test_support::zor04_sample(3);
        test_support::write_sample(dir.path(), practice);
        shown.clear();
        between_runs = nullptr;
    }
    void TearDown() override { host::testing::reset(); }

    // The program as "zor04 ZOR.CFG" with F2, F2, Esc; its exit code.
    static int run_program() {
        host::testing::reset();
        host::testing::set_now({1994, 4, 5, 9, 41, 0, 0});
        host::testing::set_keys("\eOQ\eOQ\e");
        std::vector<std::string> args{"zor04", "ZOR.CFG"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return zor04::zor04_main(static_cast<int>(args.size()), argv.data(), lists_then_look);
    }

    // The practice as it was first written, and nothing else.
    void fresh_practice() {
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        test_support::write_sample(dir.path(), practice);
    }

    // Every file of the practice as it was written, but the configuration when it was changed.
    void expect_inputs_kept(const std::string& what) const {
        for (const auto& [name, bytes] : practice.files) {
            if (name != "ZOR.CFG") {
                EXPECT_EQ(read_file(dir / name), bytes) << name << ", " << what;
            }
        }
    }

    static bool on_screen(std::string_view text) { return shown.find(text) != std::string::npos; }

    test_support::ScratchDir dir;
    test_support::sample_files practice;
};

std::string cannot_create_protocol(std::string_view name) {
    return "Protokolldatei " + std::string(name) + std::string(" läßt sich nicht erstellen"_cp437.view());
}

std::string cannot_create_list(std::string_view path) {
    return "Liste " + std::string(path) + std::string(" läßt sich nicht erstellen"_cp437.view());
}

TEST_F(Outputs, NoOutputOverwritesReplacesOrRemovesAFileTheRunReads) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> config;
        std::string message;  // shown for the output that is not made
        std::string made;     // an output that must still be made, or empty
    };
    const std::vector<Case> cases{
        {"protocol over the form", {{"Protokoll", "FORM.FRM"}}, cannot_create_protocol("FORM.FRM"), ""},
        {"protocol over the form in lower case",
         {{"Protokoll", "form.frm"}},
         cannot_create_protocol("form.frm"),
         ""},
        {"protocol over the form through a link",
         {{"Protokoll", "LINK.TXT"}},
         cannot_create_protocol("LINK.TXT"),
         ""},
        {"protocol over the printer table through C:",
         {{"Protokoll", "C:\\DRUCK.TAB"}},
         cannot_create_protocol("C:\\DRUCK.TAB"),
         ""},
        {"protocol over the configuration",
         {{"Protokoll", "zor.cfg"}},
         cannot_create_protocol("zor.cfg"),
         ""},
        {"protocol over the data file",
         {{"Protokoll", "A:X0112345.GES"}},
         cannot_create_protocol("A:X0112345.GES"),
         ""},
        // The protocol is made, but keeps its first name: its new one is the form's.
        {"protocol renamed onto the form",
         {{"Protokoll", "FORMULAR.TXT"}, {"Sortierformular", "FORMULAR.GES"}},
         "",
         "FORMULAR.TXT"},
        // A list takes the data file's extension, and so the name of the sort order and of the data.
        {"list over the sort order",
         {{"SortierCFG", "SORTE.GES"}, {"Sortierliste", "sorte.txt"}},
         cannot_create_list("sorte.ges"),
         "PROT.ges"},
        {"summary over the data file through its folder",
         {{"Fallzusammenstellung", "A/X0112345.TXT"}},
         cannot_create_list("A/X0112345.ges"),
         "SORT.ges"},
    };
    for (const Case& c : cases) {
        shown.clear();
        fresh_practice();
        fs::create_symlink("FORM.FRM", dir / "LINK.TXT");
        for (const auto& [key, value] : c.config) {
            // An input under another name: a copy of the practice's own.
            if (key == "Sortierformular") fs::copy_file(dir / "FORM.FRM", dir / value);
            if (key == "SortierCFG") fs::copy_file(dir / "SORT.CFG", dir / value);
        }
        const std::string config = config_with(c.config);
        write_file(dir / "ZOR.CFG", config);
        EXPECT_EQ(run_program(), 1) << c.what;
        expect_inputs_kept(c.what);
        EXPECT_EQ(read_file(dir / "ZOR.CFG"), config) << c.what;
        for (const auto& [key, value] : c.config) {
            if (key == "Sortierformular") {
                EXPECT_EQ(read_file(dir / value), practice.at("FORM.FRM")) << c.what;
                fs::remove(dir / value);
            }
            if (key == "SortierCFG") {
                EXPECT_EQ(read_file(dir / value), practice.at("SORT.CFG")) << c.what;
                fs::remove(dir / value);
            }
        }
        if (!c.message.empty()) {
            EXPECT_TRUE(on_screen(c.message)) << c.what << "\n" << shown;
        }
        if (!c.made.empty()) {
            EXPECT_FALSE(read_file(dir / c.made).empty()) << c.what << ": " << c.made;
        }
    }
}

TEST_F(Outputs, NoPrinterOrAuxiliaryRouteWritesIntoAFileTheRunReads) {
    struct Case {
        const char* what;
        const char* variable;  // ZOR_PRN or ZOR_AUX
        const char* target;    // the file it names
        std::vector<std::pair<std::string, std::string>> config;
        std::string message;  // shown for the output that is not made
        std::string made;     // an output that must still be made, or empty
    };
    const std::vector<Case> cases{
        {"protocol to the printer over the data file",
         "ZOR_PRN",
         "A/X0112345.ges",
         {{"Protokoll", "PRN"}},
         cannot_create_protocol("PRN"),
         ""},
        {"protocol to the auxiliary device over the sort order",
         "ZOR_AUX",
         "SORT.CFG",
         {{"Protokoll", "AUX"}},
         cannot_create_protocol("AUX"),
         ""},
        {"protocol to COM2 over the form through a link",
         "ZOR_AUX",
         "LINK.TXT",
         {{"Protokoll", "com2.txt"}},
         cannot_create_protocol("com2.txt"),
         ""},
        {"list to the printer over the data file through a hard link",
         "ZOR_PRN",
         "HARD.GES",
         {{"Sortierliste", "PRN"}},
         cannot_create_list("PRN.ges"),
         "PROT.ges"},
        {"summary to LPT1 over the printer table",
         "ZOR_PRN",
         "DRUCK.TAB",
         {{"Fallzusammenstellung", "LPT1"}},
         cannot_create_list("LPT1.ges"),
         "SORT.ges"},
        {"every form to the printer over the data file",
         "ZOR_PRN",
         "A/X0112345.ges",
         {{"Protokoll", ""}, {"ListDevice", "PRN"}},
         cannot_create_protocol(""),
         ""},
    };
    for (const Case& c : cases) {
        shown.clear();
        fresh_practice();
        fs::create_symlink("FORM.FRM", dir / "LINK.TXT");
        fs::create_hard_link(dir / "A" / "X0112345.ges", dir / "HARD.GES");
        write_file(dir / "ZOR.CFG", config_with(c.config));
        setenv(c.variable, c.target, 1);
        EXPECT_EQ(run_program(), 1) << c.what;
        unsetenv(c.variable);
        expect_inputs_kept(c.what);
        EXPECT_TRUE(on_screen(c.message)) << c.what << "\n" << shown;
        if (!c.made.empty()) {
            EXPECT_FALSE(read_file(dir / c.made).empty()) << c.what << ": " << c.made;
        }
    }
}

TEST_F(Outputs, AFormWhosePrinterReachesTheDataFileWritesNothingThere) {
    // The form's own output is the printer, opened at the protocol's first line.
    for (auto& [name, bytes] : practice.files) {
        if (name != "FORM.FRM") continue;
        const std::size_t at = bytes.find(std::string("stdout\0", 7));
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 6, "stdprn");
    }
    // Where the printer is a file of its own, the protocol is printed there.
    fresh_practice();
    write_file(dir / "ZOR.CFG", config_with({{"Protokoll", ""}}));
    setenv("ZOR_PRN", "DRUCKER.TXT", 1);
    EXPECT_EQ(run_program(), 1);
    unsetenv("ZOR_PRN");
    EXPECT_NE(read_file(dir / "DRUCKER.TXT").find("Daten ohne Fehler gepr"), std::string::npos);

    host::standard_handle(4).close();  // the printer is opened anew at its next write

    // Where it is the data file, nothing is printed.
    fresh_practice();
    write_file(dir / "ZOR.CFG", config_with({{"Protokoll", ""}}));
    setenv("ZOR_PRN", "A/X0112345.ges", 1);
    EXPECT_EQ(run_program(), 1);
    unsetenv("ZOR_PRN");
    expect_inputs_kept("a form to the printer");
    EXPECT_TRUE(on_screen(cannot_create_protocol(""))) << shown;
    host::standard_handle(4).close();
}

TEST_F(Outputs, AListThatReachesTheProtocolsFileIsNotMade) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> config;
        const char* prn;      // ZOR_PRN, when set
        std::string message;  // shown for the list that is not made
    };
    const std::vector<Case> cases{
        {"list through a link", {{"Sortierliste", "LINK.TXT"}}, nullptr, cannot_create_list("LINK.ges")},
        {"summary through the printer",
         {{"Fallzusammenstellung", "LPT1"}},
         "PROT.ges",
         cannot_create_list("LPT1.ges")},
    };
    for (const Case& c : cases) {
        shown.clear();
        fresh_practice();
        fs::create_symlink("PROT.ges", dir / "LINK.ges");  // the protocol's name after the check
        write_file(dir / "ZOR.CFG", config_with(c.config));
        if (c.prn != nullptr) setenv("ZOR_PRN", c.prn, 1);
        EXPECT_EQ(run_program(), 1) << c.what;
        unsetenv("ZOR_PRN");
        const std::string protocol = read_file(dir / "PROT.ges");
        EXPECT_NE(protocol.find("Daten ohne Fehler gepr"), std::string::npos) << c.what;
        EXPECT_EQ(protocol.find("Seite"), protocol.rfind("Seite"))
            << c.what;  // one page head, the protocol's
        EXPECT_TRUE(on_screen(c.message)) << c.what << "\n" << shown;
    }
}

TEST_F(Outputs, AListThatReachesTheFileTheFormPrintedTheProtocolToIsNotMade) {
    // Without "Protokoll" the protocol goes to the form's own output or to the "ListDevice".
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> config;
        bool form_to_printer;  // the form's own output is stdprn rather than stdout
        const char* prn;       // ZOR_PRN, when set
        const char* protocol;  // the file that holds the protocol
        std::string message;   // shown for the list that is not made
    };
    const std::vector<Case> cases{
        {"list of the ListDevice's name in another case",
         {{"Protokoll", ""}, {"ListDevice", "sort.ges"}},
         false,
         nullptr,
         "sort.ges",
         cannot_create_list("SORT.ges")},
        {"list where the ListDevice's printer prints",
         {{"Protokoll", ""}, {"ListDevice", "PRN"}},
         false,
         "SORT.ges",
         "SORT.ges",
         cannot_create_list("SORT.ges")},
        {"summary where the form's own printer prints",
         {{"Protokoll", ""}},
         true,
         "FALL.ges",
         "FALL.ges",
         cannot_create_list("FALL.ges")},
    };
    const auto own_output = [&](const char* from, const char* to) {
        for (auto& [name, bytes] : practice.files) {
            if (name != "FORM.FRM") continue;
            const std::size_t at = bytes.find(std::string(from, 7));
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, 6, to);
        }
    };
    for (const Case& c : cases) {
        shown.clear();
        if (c.form_to_printer) own_output("stdout\0", "stdprn");
        fresh_practice();
        write_file(dir / "ZOR.CFG", config_with(c.config));
        if (c.prn != nullptr) setenv("ZOR_PRN", c.prn, 1);
        EXPECT_EQ(run_program(), 1) << c.what;
        unsetenv("ZOR_PRN");
        host::standard_handle(4).close();  // the printer is opened anew at its next write
        if (c.form_to_printer) own_output("stdprn\0", "stdout");
        const std::string protocol = read_file(dir / c.protocol);
        EXPECT_NE(protocol.find("Daten ohne Fehler gepr"), std::string::npos) << c.what;
        EXPECT_EQ(protocol.find("Seite"), protocol.rfind("Seite")) << c.what;  // the protocol's page alone
        EXPECT_TRUE(on_screen(c.message)) << c.what << "\n" << shown;
    }
}

TEST_F(Outputs, AListIsNotMadeInTheFileThatAnEarlierListWasPrintedTo) {
    // The printer's file is made only while the lists are printed.
    fresh_practice();
    EXPECT_EQ(run_program(), 1);
    const std::string sorted = read_file(dir / "SORT.ges");
    ASSERT_FALSE(sorted.empty());
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> config;
        const char* prn;      // ZOR_PRN
        std::string message;  // shown for the list that is not made
    };
    const std::vector<Case> cases{
        {"Sortierliste to the printer, whose file is the summary's",
         {{"Sortierliste", "PRN"}},
         "FALL.ges",
         cannot_create_list("FALL.ges")},
        {"summary to the printer, whose file is the Sortierliste's",
         {{"Fallzusammenstellung", "LPT2.TXT"}},
         "SORT.ges",
         cannot_create_list("LPT2.ges")},
    };
    for (const Case& c : cases) {
        shown.clear();
        fresh_practice();
        write_file(dir / "ZOR.CFG", config_with(c.config));
        setenv("ZOR_PRN", c.prn, 1);
        EXPECT_EQ(run_program(), 1) << c.what;
        unsetenv("ZOR_PRN");
        host::standard_handle(4).close();
        EXPECT_EQ(read_file(dir / c.prn), sorted) << c.what;  // the Sortierliste alone
        EXPECT_TRUE(on_screen(c.message)) << c.what << "\n" << shown;
        EXPECT_FALSE(on_screen("Alle Listen sind erstellt.")) << c.what;
    }
}

// Opens a file of the practice and locks it as the run that made it would: the test's own descriptor
// stands for another run.
struct OtherRun {
    int fd = -1;
    explicit OtherRun(const fs::path& path) {
        fd = ::open(path.c_str(), O_RDWR);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << path;
    }
    ~OtherRun() { ::close(fd); }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;
};

// True when no run holds the file: a lock can be taken at once.
bool free_to_take(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST_F(Outputs, AnOutputThatAnotherRunHoldsIsLeftToIt) {
    const std::string theirs = "the protocol of another run";
    struct Case {
        const char* held;
        std::string message;  // empty: nothing is said, the protocol keeps its first name
        const char* made;     // an output of this run that is still made
    };
    const std::vector<Case> cases{
        // Still being written by the other run.
        {"PROT.TXT", cannot_create_protocol("PROT.TXT"), ""},
        // Its finished protocol, not yet released: ours keeps its first name.
        {"PROT.ges", "", "PROT.TXT"},
        {"SORT.ges", cannot_create_list("SORT.ges"), "PROT.ges"},
    };
    for (const Case& c : cases) {
        shown.clear();
        fresh_practice();
        write_file(dir / c.held, theirs);
        {
            const OtherRun other(dir / c.held);
            EXPECT_EQ(run_program(), 1) << c.held;
            EXPECT_EQ(read_file(dir / c.held), theirs) << c.held;
            if (!c.message.empty()) {
                EXPECT_TRUE(on_screen(c.message)) << c.held << "\n" << shown;
            }
            if (*c.made != '\0') {
                EXPECT_FALSE(read_file(dir / c.made).empty()) << c.held << ": " << c.made;
            }
        }
        expect_inputs_kept(c.held);
    }
}

TEST_F(Outputs, ARunHoldsItsOutputsUntilItIsDoneWithThem) {
    // Between the check and the lists the protocol is renamed and free; after the lists they are free.
    between_runs = [] { EXPECT_TRUE(free_to_take("PROT.ges")); };
    EXPECT_EQ(run_program(), 1);
    for (const char* output : {"PROT.ges", "SORT.ges", "FALL.ges"})
        EXPECT_TRUE(free_to_take(dir / output)) << output;
}

TEST_F(Outputs, AProtocolToAPipeIsWrittenThereAndNeverRenamed) {
    ASSERT_EQ(mkfifo((dir / "PROT.TXT").c_str(), 0600), 0);
    // The reader is there before the run; the small protocol fits into the pipe.
    const int reader = ::open((dir / "PROT.TXT").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(run_program(), 1);
    std::string received;
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        received.append(buf, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(dir / "PROT.TXT"));
    EXPECT_FALSE(fs::exists(dir / "PROT.ges"));
    EXPECT_NE(received.find("Daten ohne Fehler gepr"), std::string::npos) << received;
    EXPECT_FALSE(read_file(dir / "SORT.ges").empty());
    expect_inputs_kept("a protocol to a pipe");
}

}  // namespace
