#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/testing.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchDir;
using test_support::write_file;

namespace {

struct HostState {
    HostState() { host::testing::reset(); }
    ~HostState() {
        unsetenv("ZOR_DRIVE_A");
        host::testing::reset();
    }
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;
};

// Another run, as this process sees one: an open file of its own that holds the lock.
struct OtherRun {
    int fd = -1;
    explicit OtherRun(const fs::path& path) : fd(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~OtherRun() {
        if (fd >= 0) close(fd);
    }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;
};

// Whether some run holds the file: the lock cannot be taken from an open file of its own.
bool held(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool taken = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return !taken;
}

bool opens(std::string_view dos, host::Mode mode) {
    host::File f = host::open_file(dos, mode, false);
    return f && f.write("x") && f.close();
}

constexpr host::Mode writing_modes[] = {host::Mode::write, host::Mode::append, host::Mode::update,
                                        host::Mode::create_update};

}  // namespace

TEST(InputGuard, NoSpellingOfAGuardedFileWritesRenamesOrRemovesIt) {
    ScratchDir dir;
    HostState state;
    const std::string bytes = "volume 1 of the billing data";
    write_file(dir / "disk" / "X0112345.GES", bytes);
    fs::create_symlink(dir / "disk" / "X0112345.GES", dir / "LINK.GES");
    fs::create_hard_link(dir / "disk" / "X0112345.GES", dir / "HARD.GES");
    setenv("ZOR_DRIVE_A", (dir / "disk").c_str(), 1);
    ASSERT_TRUE(opens("MINE.TXT", host::Mode::write));

    const std::string spellings[] = {
        "A:X0112345.GES",
        "a:\\x0112345.ges",
        "disk/X0112345.GES",
        "C:DISK\\X0112345.GES",
        "\\disk\\.\\X0112345.GES",
        (dir / "disk" / "X0112345.GES").string(),
        "LINK.GES",
        "HARD.GES",
    };
    {
        const host::InputGuard guard = host::guard_input("A:X0112345.GES");
        ASSERT_TRUE(guard.guards());
        for (const std::string& s : spellings) {
            for (const host::Mode mode : writing_modes) {
                EXPECT_FALSE(host::open_file(s, mode, false)) << s << " mode " << static_cast<int>(mode);
            }
            EXPECT_TRUE(host::open_file(s, host::Mode::read, false)) << s;
            EXPECT_FALSE(host::rename_file(s, "MOVED.GES")) << s;
            EXPECT_FALSE(host::rename_file("MINE.TXT", s)) << s;
            EXPECT_FALSE(host::remove_file(s)) << s;
            EXPECT_EQ(read_file(dir / "disk" / "X0112345.GES"), bytes) << s;
        }
        EXPECT_TRUE(fs::is_symlink(dir / "LINK.GES"));
        EXPECT_TRUE(fs::exists(dir / "HARD.GES"));
        EXPECT_FALSE(fs::exists(dir / "MOVED.GES"));
    }
    // The guard has ended.
    EXPECT_TRUE(opens("HARD.GES", host::Mode::append));
    EXPECT_EQ(read_file(dir / "disk" / "X0112345.GES"), bytes + "x");
}

TEST(InputGuard, GuardsOnlyWhileItLivesAndNothingWhenThePathReachesNoFile) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "F2.FRM", "form");
    EXPECT_FALSE(host::guard_input("NONE.FRM").guards());
    EXPECT_TRUE(opens("NONE.FRM", host::Mode::write));

    host::InputGuard outer;
    {
        host::InputGuard first = host::guard_input("F2.FRM");
        const host::InputGuard second = host::guard_input("f2.frm");  // the same file, twice
        outer = std::move(first);
        EXPECT_FALSE(first.guards());
    }
    EXPECT_TRUE(outer.guards());
    EXPECT_FALSE(opens("F2.FRM", host::Mode::write));  // the moved guard still holds
    outer = host::InputGuard();
    EXPECT_TRUE(opens("F2.FRM", host::Mode::write));
    EXPECT_EQ(read_file(dir / "F2.FRM"), "x");
}

TEST(HeldOutputs, AnOutputOfAnotherRunIsNeitherCreatedTruncatedNorRemoved) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "PROT.TXT", "the other run's protocol");
    {
        const OtherRun other(dir / "PROT.TXT");
        ASSERT_GE(other.fd, 0);
        for (const host::Mode mode : {host::Mode::write, host::Mode::append, host::Mode::create_update}) {
            EXPECT_FALSE(host::open_file("prot.txt", mode, false)) << static_cast<int>(mode);
        }
        EXPECT_FALSE(host::remove_file("PROT.TXT"));
        EXPECT_FALSE(host::rename_file("PROT.TXT", "PROT.GES"));
        EXPECT_EQ(read_file(dir / "PROT.TXT"), "the other run's protocol");
    }
    // That run has ended: the file is an old one, and may be replaced or removed.
    EXPECT_TRUE(opens("PROT.TXT", host::Mode::write));
    EXPECT_EQ(read_file(dir / "PROT.TXT"), "x");
    host::release_outputs();
    EXPECT_TRUE(host::remove_file("PROT.TXT"));
}

TEST(HeldOutputs, TheHoldOutlastsCloseAndRenameUntilReleased) {
    ScratchDir dir;
    HostState state;
    ASSERT_TRUE(opens("PROT.TXT", host::Mode::write));
    EXPECT_TRUE(held(dir / "PROT.TXT"));
    // The run itself meets no lock of its own: it appends, replaces and renames.
    EXPECT_TRUE(opens("PROT.TXT", host::Mode::append));
    EXPECT_TRUE(opens("PROT.TXT", host::Mode::create_update));
    EXPECT_TRUE(host::rename_file("PROT.TXT", "PROT.GES"));
    EXPECT_TRUE(held(dir / "PROT.GES"));
    EXPECT_TRUE(opens("prot.ges", host::Mode::append));
    EXPECT_EQ(read_file(dir / "PROT.GES"), "xx");

    host::release_outputs();
    EXPECT_FALSE(held(dir / "PROT.GES"));
    // Released, the file is no longer the run's own to rename.
    EXPECT_FALSE(host::rename_file("PROT.GES", "PROT.OLD"));

    // Removing an output of its own ends its hold.
    ASSERT_TRUE(opens("LIST.TXT", host::Mode::write));
    EXPECT_TRUE(host::remove_file("LIST.TXT"));
    write_file(dir / "LIST.TXT", "another file by that name");
    EXPECT_FALSE(host::rename_file("LIST.TXT", "LIST.GES"));
}

TEST(HeldOutputs, OnlyRegularFilesTheRunCreatedAreRenamedAndDevicesAreNeverHeld) {
    ScratchDir dir;
    HostState state;
    ASSERT_EQ(mkfifo((dir / "PIPE.TXT").c_str(), 0600), 0);
    host::File pipe = host::open_file("PIPE.TXT", host::Mode::create_update, false);  // never blocks
    ASSERT_TRUE(pipe);
    pipe.close();
    write_file(dir / "OLD.TXT", "an earlier run's");
    ASSERT_TRUE(opens("MINE.TXT", host::Mode::write));
    fs::create_symlink(dir / "MINE.TXT", dir / "LINK.TXT");

    for (const char* name : {"PIPE.TXT", "OLD.TXT", "LINK.TXT"}) {
        EXPECT_FALSE(host::rename_file(name, "NEW.TXT")) << name;
    }
    EXPECT_FALSE(host::remove_file("PIPE.TXT"));
    EXPECT_FALSE(host::remove_file("LINK.TXT"));
    EXPECT_FALSE(fs::exists(dir / "NEW.TXT"));
    EXPECT_TRUE(fs::is_fifo(dir / "PIPE.TXT"));
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.TXT"));
    EXPECT_FALSE(held(dir / "PIPE.TXT"));
    // A file that no run holds may be removed, as an older result is to make room.
    EXPECT_TRUE(host::remove_file("OLD.TXT"));

    // A device written as an output is not locked: other runs may write to it at the same time.
    host::File null = host::open_file("/dev/null", host::Mode::write, false);
    ASSERT_TRUE(null);
    EXPECT_FALSE(held("/dev/null"));
}
