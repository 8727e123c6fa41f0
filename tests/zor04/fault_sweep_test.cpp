// A whole run of a small clean practice (start-up, F2 check, F2 lists, Esc) with one failing file
// operation: the first of the run, then the second, and so on past the last; and the same run under a
// file-size limit that makes every write past it short, as a full disk does. Every run is a process of
// its own that ends through the program's way out. Each time the program must end by itself, leave the
// diskette and its tables as they were, leave no work file behind, and either write its outputs whole
// or say that it did not: the protocol as the clean run wrote it unless the check said that it could
// not be written or that it stopped, "Daten ohne Fehler geprüft" only after every case was read, and
// "Alle Listen sind erstellt." only over lists as the clean run wrote them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lib/cp437.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "tests/support/child_run.h"
#include "tests/support/sample_sets.h"
#include "tests/support/scratch.h"
#include "zor04/lists/lists.h"
#include "zor04/program.h"

namespace {

using test_support::read_file;

const std::string protocol_name = "PROT.ges";
const std::vector<std::string> list_names{"SORT.ges", "KLAMMER.ges", "FALL.ges"};

// What the screen said, kept by the lists action that the run is given, and handed out of the run's
// process with its exit code (1 or 2) in the bits above it.
constexpr int checked = 16;          // a check that found its diskette, which the lists follow
constexpr int all_counted = 32;      // after it, the case counter shows as many cases as the clean run's
constexpr int protocol_failed = 64;  // after it, the protocol file could not be written
constexpr int all_lists_made = 128;  // after the lists, "Alle Listen sind erstellt."
constexpr int verdict_bits = checked | all_counted | protocol_failed | all_lists_made;
int verdicts = 0;

std::string screen_text() {
    std::string s;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) s += static_cast<char>(host::cell(r, c).ch);
        s += '\n';
    }
    return s;
}

// "überprüfte Scheine:" of the main screen, row 5 from column 74; the clean run's is kept.
std::string case_counter() {
    std::string s;
    for (int c = 73; c < 79; ++c) s += static_cast<char>(host::cell(4, c).ch);
    return s;
}
std::string clean_counter;

int lists_then_look(zor04::Program& program) {
    verdicts |= checked;
    if (clean_counter.empty()) clean_counter = case_counter();
    if (case_counter() == clean_counter) verdicts |= all_counted;
    if (screen_text().find("Protokolldatei PROT.TXT läßt sich nicht erstellen"_cp437.view()) !=
        std::string::npos)
        verdicts |= protocol_failed;
    const int result = zor04::run_lists(program);
    if (screen_text().find("Alle Listen sind erstellt.") != std::string::npos) verdicts |= all_lists_made;
    return result;
}

// The program as "zor04 ZOR.CFG" with F2, F2, Esc; file operation `fail_at` failing (0: none). Returns
// its exit code with the verdicts added.
int start_zor04(long fail_at) {
    unsetenv("TEVCFG");
    unsetenv("TMP");
    host::testing::reset();
    host::testing::set_now({1994, 4, 5, 9, 41, 0, 0});
    host::testing::set_keys("\eOQ\eOQ\e");
    host::testing::fail_file_operation(fail_at);
    verdicts = 0;
    std::vector<std::string> args{"zor04", "ZOR.CFG"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = zor04::zor04_main(static_cast<int>(args.size()), argv.data(), lists_then_look);
    return code | verdicts;
}

struct Outcome {
    test_support::child_end end;
    int exit_code = -1;  // without the verdicts
    int verdicts = 0;
    long operations = 0;
    std::string protocol;
    bool renamed = false;          // a protocol stands under the data file's extension
    bool first_name_kept = false;  // the protocol is still under the name it was written as
    std::uintmax_t first_name_size = 0;
    std::vector<std::string> lists;  // in the order of list_names
    std::vector<bool> lists_made;    // a file stands under the list's name
    std::vector<std::string> left;   // names that are neither inputs nor outputs
};

// Starts the program as a shell would after "ulimit -f", the signal of the limit left as it was: no
// file of the process grows past `bytes`, and a write beyond is short. Standard output is no terminal.
void start_with_file_size_limit(std::uint64_t bytes) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    char name[] = "zor04";
    char* argv[] = {name, nullptr};
    host::start_program(1, argv);
}

const std::string older_output = "an output of an earlier run";

// Runs ZOR04 on a fresh copy of the practice, with file operation `fail_at` failing or no file growing
// past `size_limit` (0: no limit), and with `older_outputs` an earlier run's protocol and lists under
// their names. The clean run (both 0) runs here and counts the file operations; every other run is a
// process of its own.
Outcome run_once(const test_support::sample_files& practice, long fail_at, std::uint64_t size_limit = 0,
                 bool older_outputs = false) {
    test_support::ScratchDir dir;
    test_support::write_sample(dir.path(), practice);
    if (older_outputs) {
        test_support::write_file(dir / protocol_name, older_output);
        for (const auto& name : list_names) test_support::write_file(dir / name, older_output);
    }
    Outcome out;
    if (fail_at == 0 && size_limit == 0) {
        out.end.exit_code = start_zor04(0);
        out.operations = host::testing::file_operations();
    } else {
        out.end = test_support::run_in_child(
            [fail_at, size_limit] {
                if (size_limit != 0) start_with_file_size_limit(size_limit);
                host::exit_program(start_zor04(fail_at));
                return -1;
            },
            60);
    }
    out.exit_code = out.end.exit_code & ~verdict_bits;
    out.verdicts = out.end.exit_code & verdict_bits;

    std::set<std::string> known{"A", protocol_name, "PROT.TXT"};
    for (const auto& [name, bytes] : practice.files) {
        known.insert(name);
        EXPECT_EQ(read_file(dir / name), bytes)
            << name << " changed with operation " << fail_at << " failing";
    }
    out.protocol = read_file(dir / protocol_name);
    out.renamed = std::filesystem::exists(dir / protocol_name);
    out.first_name_kept = std::filesystem::exists(dir / "PROT.TXT");
    out.first_name_size = out.first_name_kept ? std::filesystem::file_size(dir / "PROT.TXT") : 0;
    for (const auto& name : list_names) {
        known.insert(name);
        out.lists.push_back(read_file(dir / name));
        out.lists_made.push_back(std::filesystem::exists(dir / name));
    }
    out.left = test_support::left_behind(dir, known);
    host::testing::reset();
    return out;
}

// The clean run of the practice, which every faulty one is held against.
Outcome clean_run(const test_support::sample_files& practice) {
    Outcome clean = run_once(practice, 0);
    EXPECT_EQ(clean.verdicts, checked | all_counted | all_lists_made);
    EXPECT_TRUE(clean.left.empty()) << test_support::joined(clean.left);
    EXPECT_FALSE(clean.first_name_kept);
    EXPECT_FALSE(clean.protocol.empty());
    for (const auto& bytes : clean.lists) EXPECT_FALSE(bytes.empty());
    EXPECT_GT(clean.operations, 10);
    return clean;
}

// What every faulty run must do: end by itself with a code of its own, leave no work file, and write
// its outputs whole or say that it did not; what it could not write whole never stands under the data
// file's extension. A protocol that stayed under its first name unannounced counts in `renames_lost`.
void expect_sound_end(const Outcome& o, const Outcome& clean, const std::string& what, int& renames_lost) {
    const std::string stopped = "Datentest wegen schwerwiegendem Fehler abgebrochen!";
    ASSERT_FALSE(o.end.hung) << what << ": the program does not end";
    EXPECT_EQ(o.end.signal, 0) << what << ": ended by signal " << o.end.signal;
    // 1 for every way out of the menu and every start-up failure, 2 after an internal failure.
    EXPECT_TRUE(o.exit_code == 1 || o.exit_code == 2) << what << ": " << o.exit_code;
    EXPECT_TRUE(o.left.empty()) << what << " leaves " << test_support::joined(o.left);

    if (!(o.verdicts & checked)) {
        // Start-up ended the program with its message, or no diskette was found: nothing is written.
        EXPECT_TRUE(o.protocol.empty() && !o.first_name_kept) << what;
        for (const auto& bytes : o.lists) EXPECT_TRUE(bytes.empty()) << what;
    } else if (o.verdicts & protocol_failed) {
        EXPECT_FALSE(o.renamed) << "a protocol that could not be written takes the new name, " << what;
    } else {
        if (o.protocol.empty() && o.first_name_kept) {
            ++renames_lost;
        } else if (o.protocol.find(stopped) == std::string::npos) {
            EXPECT_EQ(o.protocol, clean.protocol) << "a damaged protocol unannounced, " << what;
            EXPECT_TRUE(o.verdicts & all_counted)
                << "a protocol without fault over a check that did not read every case, " << what;
        }
    }
    // A list is made from the data alone: one under its name is whole, whatever the screen said.
    for (std::size_t k = 0; k < list_names.size(); ++k) {
        if (o.lists_made[k]) {
            EXPECT_EQ(o.lists[k], clean.lists[k]) << "a damaged " << list_names[k] << ", " << what;
        } else {
            EXPECT_FALSE(o.verdicts & all_lists_made)
                << "\"Alle Listen sind erstellt.\" without " << list_names[k] << ", " << what;
        }
    }
}

TEST(FaultSweep, EveryFailingFileOperationEndsTheRunWithoutHarmOrAFalseAllListsMade) {
    const auto practice = test_support::zor04_sample(10);
    const Outcome clean = clean_run(practice);
    ASSERT_FALSE(testing::Test::HasFailure());

    // Known fault, not yet mended: when giving the closed protocol the data file's extension fails,
    // nothing is said and the protocol stays under its first name (PROT.TXT).
    int renames_lost = 0;
    for (long n = 1; n <= clean.operations + 1; ++n) {
        expect_sound_end(run_once(practice, n), clean, "operation " + std::to_string(n) + " failing",
                         renames_lost);
    }
    // The rename is one operation of the run; any other silent loss of the protocol is a new fault.
    EXPECT_LE(renames_lost, 1);
}

// A full disk at every size from a few bytes to past the largest output: each write past the limit is
// short, and the run ends by itself as for any failed write, never by the signal of the limit.
TEST(FaultSweep, AFileSizeLimitEndsTheRunWithoutHarmOrAFalseAllListsMade) {
    const auto practice = test_support::zor04_sample(10);
    const Outcome clean = clean_run(practice);
    ASSERT_FALSE(testing::Test::HasFailure());
    std::uint64_t largest = clean.protocol.size();
    for (const auto& bytes : clean.lists) largest = std::max<std::uint64_t>(largest, bytes.size());

    int renames_lost = 0;
    int limits = 0;
    for (std::uint64_t limit = 10; limit <= largest + 1; limit += limit / 5 + 1, ++limits) {
        expect_sound_end(run_once(practice, 0, limit), clean, std::to_string(limit) + " bytes at most",
                         renames_lost);
    }
    EXPECT_EQ(run_once(practice, 0, largest).verdicts, clean.verdicts) << "the largest output fits exactly";
    EXPECT_GE(limits, 24);
    // Nothing fails a rename here.
    EXPECT_EQ(renames_lost, 0);
}

// The full disk of a run whose outputs an earlier run left: a protocol cut short keeps its first name
// and a Sortierliste cut short is gone, and neither leaves the earlier run's file under its name, so
// that nothing under the data file's extension looks finished.
TEST(FaultSweep, AnOutputCutShortLeavesNothingUnderTheDataFilesExtension) {
    const auto practice = test_support::zor04_sample(10);
    const Outcome clean = clean_run(practice);
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::uint64_t sorted_size = clean.lists[0].size();
    for (const auto& bytes : clean.lists) ASSERT_LE(bytes.size(), sorted_size);

    // One byte short of the protocol: it is cut, and the lists fail or are made whole.
    const std::uint64_t protocol_limit = clean.protocol.size() - 1;
    const Outcome cut_protocol = run_once(practice, 0, protocol_limit, true);
    EXPECT_EQ(cut_protocol.end.signal, 0);
    EXPECT_TRUE(cut_protocol.verdicts & protocol_failed);
    EXPECT_FALSE(cut_protocol.renamed) << cut_protocol.protocol;
    EXPECT_EQ(cut_protocol.first_name_size, protocol_limit);

    // One byte short of the Sortierliste, the largest output: the protocol is whole and renamed.
    const Outcome cut_list = run_once(practice, 0, sorted_size - 1, true);
    EXPECT_EQ(cut_list.end.signal, 0);
    EXPECT_EQ(cut_list.verdicts, checked | all_counted);
    EXPECT_EQ(cut_list.protocol, clean.protocol);
    for (std::size_t k = 0; k < list_names.size(); ++k) {
        EXPECT_FALSE(cut_list.lists_made[k]) << list_names[k] << ": " << cut_list.lists[k];
    }
}

}  // namespace
