// The whole run of a small clean practice with one failing file operation: the first of the run, then
// the second, and so on past the last. Every time the program must end by itself, leave the data and
// its tables as they were, leave no temporary file behind, and either write its protocol and case
// summaries whole or say that it did not: exit code 0 ("OK") only over outputs as the clean run wrote
// them.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/testing.h"
#include "tests/support/child_run.h"
#include "tests/support/sample_sets.h"
#include "tests/support/scratch.h"
#include "zor10/run.h"

namespace {

using test_support::read_file;

struct Outcome {
    test_support::child_end end;  // for the clean run: its exit code only
    long operations = 0;
    std::string protocol;
    std::string summaries;
    std::vector<std::string> left;  // names in the working directory that the practice did not bring
};

// The program as "zor10 -c ZOR.CFG", file operation `fail_at` failing (0: none).
int start_zor10(long fail_at) {
    unsetenv("TEVCFG");
    host::testing::reset();
    host::testing::set_now({1994, 1, 5, 9, 41, 0, 0});
    host::testing::fail_file_operation(fail_at);
    std::vector<std::string> args{"zor10", "-c", "ZOR.CFG"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return zor10::zor10_main(static_cast<int>(args.size()), argv.data());
}

// The program as a process started with SIGXFSZ ignored, as a shell with a file-size limit starts it:
// no file may grow beyond `limit` bytes, and a write past it is a short write. Standard output is no
// terminal, so that the child draws no picture.
int start_zor10_limited(long limit) {
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, 1);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &size);
    std::array<char, 6> name{"zor10"};
    std::array<char*, 2> argv{name.data(), nullptr};
    host::start_program(1, argv.data());
    host::exit_program(start_zor10(0));
}

// Runs ZOR10 on a fresh copy of the practice. The clean run (`fail_at` 0) runs here and counts the
// file operations; every other run is a process of its own that ends through the program's way out,
// with file operation `fail_at` failing, or with files limited to `size_limit` bytes.
Outcome run_once(const test_support::sample_files& practice, long fail_at, long size_limit = 0) {
    test_support::ScratchDir dir;
    test_support::write_sample(dir.path(), practice);
    Outcome out;
    if (size_limit != 0) {
        out.end = test_support::run_in_child([size_limit] { return start_zor10_limited(size_limit); }, 60);
    } else if (fail_at == 0) {
        out.end.exit_code = start_zor10(0);
        out.operations = host::testing::file_operations();
    } else {
        out.end = test_support::run_in_child(
            [fail_at] {
                host::exit_program(start_zor10(fail_at));
                return -1;
            },
            60);
    }

    for (const auto& [name, bytes] : practice.files) {
        EXPECT_EQ(read_file(dir / name), bytes)
            << name << " changed with operation " << fail_at << " failing";
    }
    out.protocol = read_file(dir / "PROT.TXT");
    out.summaries = read_file(dir / "FALL.TXT");
    std::set<std::string> expected{"data", "PROT.TXT", "FALL.TXT"};
    for (const auto& file : practice.files) expected.insert(file.first);
    out.left = test_support::left_behind(dir, expected);
    host::testing::reset();
    return out;
}

TEST(FaultSweep, EveryFailingFileOperationEndsTheRunWithoutHarmOrAFalseOk) {
    // One volume, and the cases over two volumes.
    for (const auto& practice : {test_support::zor10_sample(3), test_support::zor10_sample(4, true, true)}) {
        const Outcome clean = run_once(practice, 0);
        ASSERT_EQ(clean.end.exit_code, zor10::exit_accepted);
        ASSERT_TRUE(clean.left.empty()) << test_support::joined(clean.left);
        ASSERT_GT(clean.operations, 10);

        for (long n = 1; n <= clean.operations + 1; ++n) {
            const Outcome o = run_once(practice, n);
            ASSERT_FALSE(o.end.hung) << "operation " << n << " failing: the program does not end";
            EXPECT_EQ(o.end.signal, 0) << "operation " << n << " failing: ended by signal " << o.end.signal;
            EXPECT_TRUE(o.left.empty())
                << "operation " << n << " failing leaves " << test_support::joined(o.left);
            const int code = o.end.exit_code;
            if (code == zor10::exit_accepted) {
                EXPECT_EQ(o.protocol, clean.protocol)
                    << "OK over a damaged protocol, operation " << n << " failing";
                EXPECT_EQ(o.summaries, clean.summaries)
                    << "OK over damaged case summaries, operation " << n << " failing";
            } else {
                EXPECT_TRUE(code == zor10::exit_rejected || code == zor10::exit_aborted)
                    << "operation " << n << " failing: exit code " << code;
            }
        }
    }
}

TEST(FaultSweep, AFileSizeLimitEndsTheRunAbortedNeverOkOverACutOutput) {
    // Cases enough for a protocol and case summaries of several pages.
    const test_support::sample_files practice = test_support::zor10_sample(40);
    const Outcome clean = run_once(practice, 0);
    ASSERT_EQ(clean.end.exit_code, zor10::exit_accepted);
    const long whole = static_cast<long>(std::max(clean.protocol.size(), clean.summaries.size()));
    ASSERT_GT(whole, 1000);
    std::vector<long> limits{10, 81, 82, 100, 500, 1000};
    for (long n = 1; n <= 24; ++n) limits.push_back(whole * n / 24 - 1);
    limits.push_back(whole);
    for (const long limit : limits) {
        const Outcome o = run_once(practice, 0, limit);
        ASSERT_FALSE(o.end.hung) << "files of at most " << limit << " bytes: the program does not end";
        EXPECT_EQ(o.end.signal, 0) << "files of at most " << limit << " bytes: ended by signal "
                                   << o.end.signal;
        EXPECT_TRUE(o.left.empty()) << "files of at most " << limit << " bytes leave "
                                    << test_support::joined(o.left);
        const bool whole_outputs = o.protocol == clean.protocol && o.summaries == clean.summaries;
        EXPECT_EQ(o.end.exit_code, whole_outputs ? zor10::exit_accepted : zor10::exit_aborted)
            << "files of at most " << limit << " bytes";
        // Cut case summaries are named in a protocol that still has room.
        if (o.summaries != clean.summaries && static_cast<long>(o.protocol.size()) < limit - 100) {
            EXPECT_NE(o.protocol.find("Datei FALL.TXT kann nicht geschrieben werden"), std::string::npos)
                << "files of at most " << limit << " bytes";
        }
    }
}

}  // namespace
