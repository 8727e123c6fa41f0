#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

TEST(Image, AppendedBlockStartsWhereTheImageEnds) {
    test_support::ScratchDir dir;
    const std::string self = host::own_program_path();
    ASSERT_TRUE(fs::exists(self));
    const auto size = static_cast<std::int64_t>(fs::file_size(self));
    EXPECT_EQ(host::own_image_end(), size);

    const fs::path copy = dir / "copy";
    fs::copy_file(self, copy);
    {
        std::ofstream out(copy, std::ios::binary | std::ios::app);
        out << "APPENDED BLOCK";
    }
    EXPECT_EQ(host::image_end(copy.string()), size);

    test_support::write_file(dir / "not-elf", "#!/bin/sh\n");
    EXPECT_EQ(host::image_end((dir / "not-elf").string()), -1);
    EXPECT_EQ(host::image_end((dir / "missing").string()), -1);
}

namespace {

// Runs a program that creates a private file and then gets `sig`; true when the signal ended it
// and the file is gone.
bool signal_ends_cleanly(int sig) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        signal(sig, SIG_DFL);  // whatever the test runner was started with
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        host::start_program(1, argv);
        host::File f = host::create_private("WORK.TMP");
        if (!f.write("patient data")) _exit(100);
        if (sig == SIGSEGV) {
            // Out of stack: the handler must still run.
            struct Deep {
                static int down(int n) {
                    static volatile int bottom = -1;  // never reached
                    if (n == bottom) return 0;
                    std::array<volatile char, 4096> frame{};
                    frame[0] = static_cast<char>(n);
                    return down(n + 1) + frame[0];
                }
            };
            _exit(Deep::down(0));
        }
        raise(sig);
        _exit(101);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const bool left = !fs::is_empty(fs::current_path());
    return WIFSIGNALED(status) && WTERMSIG(status) == sig && !left;
}

}  // namespace

TEST(Ends, EverySignalThatEndsTheProgramRemovesItsPrivateFiles) {
    test_support::ScratchDir dir;
    for (const int sig :
         {SIGTERM, SIGHUP, SIGPWR, SIGSYS, SIGIO, SIGTRAP, SIGSTKFLT, SIGRTMIN + 3, SIGSEGV}) {
        EXPECT_TRUE(signal_ends_cleanly(sig)) << strsignal(sig);
    }
}

namespace {

// A child that starts as the program under a file-size limit of 100 bytes, with `at_start` done before
// the start and `after_start` after it, and writes 300 bytes: it must live to see the write fail and
// leave the 100 bytes that fit.
void expect_a_short_write_past_the_limit(void (*at_start)(), void (*after_start)()) {
    test_support::ScratchDir dir;
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        at_start();
        constexpr rlim_t limit = 100;
        const struct rlimit small { limit, limit };
        setrlimit(RLIMIT_FSIZE, &small);
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        host::start_program(1, argv);
        after_start();
        host::File f = host::open_file("BIG.TXT", host::Mode::write, false);
        const bool failed = !(f.write(std::string(300, 'x')) && f.close());
        _exit(failed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::file_size(dir / "BIG.TXT"), 100u);
}

}  // namespace

// A shell's "ulimit -f" leaves the signal of the limit as it is, which would end the program at the
// first write past the limit, in the middle of its outputs.
TEST(Ends, AFileSizeLimitIsAShortWriteThatNeverEndsTheProgram) {
    expect_a_short_write_past_the_limit([] { signal(SIGXFSZ, SIG_DFL); }, [] {});
}

TEST(Ends, ASignalIgnoredAtTheStartStaysIgnoredSoAFileSizeLimitIsAShortWrite) {
    expect_a_short_write_past_the_limit(
        [] {
            for (const int sig : {SIGXFSZ, SIGHUP, SIGINT}) signal(sig, SIG_IGN);
        },
        [] {
            raise(SIGHUP);
            raise(SIGINT);
        });
}
