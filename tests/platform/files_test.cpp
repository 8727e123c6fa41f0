/*
 * Checks the layer that lets DOS-style paths, text files, devices and critical errors work on the
 * host's file system. A test makes a scratch directory, which serves as the working directory and
 * so as drive C:, and changes files through the host functions or directly, then looks at the
 * result from the other side. HostState resets the layer and the environment variables around a
 * test. The critical-error tests share three hook variables, which have to be set before the call
 * that may reach recording_hook. Several tests count file operations or make a chosen one fail.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/testing.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchDir;
using test_support::write_file;

namespace {

// Clears the variables a test sets, the handler and the host layer's test state.
struct HostState {
    // Names given to set are the ones the destructor clears; a test that calls setenv itself has
    // to unset the variable itself.
    std::vector<std::string> vars;
    HostState() { host::testing::reset(); }
    ~HostState() {
        for (const auto& v : vars) unsetenv(v.c_str());
        // Without this, recording_hook would still be called in later tests that expect a failure
        // without a handler.
        host::set_critical_handler(nullptr);
        host::testing::reset();
    }
    void set(const std::string& name, const std::string& value) {
        // A name may be stored many times when a test sets it in a loop; unsetting a variable that
        // is already gone does no harm.
        vars.push_back(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
};

// A file that cannot be opened gives "<closed>", so it differs from an empty one. The 7-byte
// buffer makes all but the shortest contents take several reads.
std::string slurp(std::string_view dos, bool text = false) {
    host::File f = host::open_file(dos, host::Mode::read, text);
    if (!f) return "<closed>";
    std::string out;
    char buf[7];
    for (std::size_t n; (n = f.read(buf)) > 0;) out.append(buf, n);
    return out;
}

// The result includes close, since small writes wait in the buffer and may fail only when they go
// out there.
bool spill(std::string_view dos, std::string_view bytes, bool text = false) {
    host::File f = host::open_file(dos, host::Mode::write, text);
    return f && f.write(bytes) && f.close();
}

std::vector<std::uint16_t> hook_calls;
// What the hook tells the layer to do: with 1 the failed operation is tried again, with 3 it
// fails.
int hook_answer = 3;
// Runs before the answer is returned, so it can remove the cause of the error in time for the
// retry. As a plain function pointer it takes lambdas without captures.
void (*hook_action)() = nullptr;
int recording_hook(std::uint16_t word) {
    hook_calls.push_back(word);
    if (hook_action != nullptr) hook_action();
    return hook_answer;
}

}  // namespace

TEST(Paths, EachKindOfDosPathReachesItsHostPlace) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "disk" / "DATA.ADT", "drive a");
    write_file(dir / "SUB" / "F.TXT", "below cwd");
    write_file(dir / "B" / "F.TXT", "folder b");
    write_file(dir / "ROOT.TXT", "root of c");
    write_file(dir / "croot" / "ROOT.TXT", "root of moved c");
    state.set("ZOR_DRIVE_A", (dir / "disk").string());

    struct Row {
        const char* dos;
        const char* expect;
    };
    // Without a variable, B: is the folder B of the working directory, and D: fails because no
    // such folder exists. A leading backslash means the root of C:, not of the host, so
    // \ETC\PASSWD is looked for in the scratch directory.
    const Row rows[] = {
        {"A:\\DATA.ADT", "drive a"},     {"a:data.adt", "drive a"},     {"A:/DATA.ADT", "drive a"},
        {"C:\\SUB\\F.TXT", "below cwd"}, {"c:sub/f.txt", "below cwd"},  {"B:\\F.TXT", "folder b"},
        {"b:f.txt", "folder b"},         {"\\ROOT.TXT", "root of c"},   {"SUB\\F.TXT", "below cwd"},
        {"D:\\F.TXT", "<closed>"},       {"\\ETC\\PASSWD", "<closed>"},
    };
    for (const Row& r : rows) EXPECT_EQ(slurp(r.dos), r.expect) << r.dos;
    EXPECT_EQ(slurp((dir / "SUB" / "F.TXT").string()), "below cwd");  // a host path

    // '\' is the root of C:, which ZOR_DRIVE_C may move; C: without a variable is the working directory.
    state.set("ZOR_DRIVE_C", (dir / "croot").string());
    // After the move, both the backslash and C: lead to croot, while a name without drive or root
    // still means the working directory.
    EXPECT_EQ(slurp("\\ROOT.TXT"), "root of moved c");
    EXPECT_EQ(slurp("C:ROOT.TXT"), "root of moved c");
    EXPECT_EQ(slurp("ROOT.TXT"), "root of c");
}

TEST(Paths, NamesAreFoundWithoutCaseAndCreationReusesTheEntry) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "Sub" / "prot.ges", "old");
    EXPECT_EQ(slurp("SUB\\PROT.GES"), "old");
    // On a file system that tells case apart, opening the name as spelled would create a second
    // file. The write has to find prot.ges first, and the listing below proves that it is still
    // alone.
    ASSERT_TRUE(spill("C:\\SUB\\PROT.GES", "new"));
    EXPECT_EQ(read_file(dir / "Sub" / "prot.ges"), "new");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "Sub")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prot.ges"});
    // An exact match wins over one that differs in case.
    write_file(dir / "Sub" / "PROT.GES", "exact");
    EXPECT_EQ(slurp("SUB\\PROT.GES"), "exact");
    // Both spellings exist by now and neither equals this one; a match without case is still
    // found.
    EXPECT_TRUE(host::file_exists("sub\\Prot.Ges"));
    EXPECT_FALSE(host::file_exists("sub\\prot.ge"));
}

TEST(Paths, WildcardSearchSeesEightThreeNamesSortedWithoutCase) {
    ScratchDir dir;
    HostState state;
    // LONGNAME1.TXT has nine characters before the dot and a.b.txt has two dots. Neither fits the
    // 8.3 form, so no search below lists them.
    for (const char* n : {"b.txt", "A.TXT", "ab.txt", "C.DAT", "LONGNAME1.TXT", "x.tx", "NOEXT", "a.b.txt"}) {
        write_file(dir / "W" / n, "12345");
    }
    fs::create_directory(dir / "W" / "D.TXT");
    const auto names = [](std::string_view pattern) {
        std::string out;
        for (const auto& f : host::find_files(pattern)) out += f.name + " ";
        return out;
    };
    EXPECT_EQ(names("W\\*.TXT"), "A.TXT ab.txt b.txt ");
    std::string with_directories;
    // The second argument adds directories, which the plain search leaves out; D.TXT is sorted
    // among the files by its name.
    for (const auto& f : host::find_files("W\\*.TXT", true)) with_directories += f.name + " ";
    EXPECT_EQ(with_directories, "A.TXT ab.txt b.txt D.TXT ");
    EXPECT_EQ(names("w\\?.txt"), "A.TXT b.txt ");
    // A question mark stands for exactly one character here: "A?" finds ab.txt but not A.TXT.
    EXPECT_EQ(names("W\\A?.*"), "ab.txt ");
    // A pattern without a dot matches names without an extension, while *.* below also takes
    // NOEXT.
    EXPECT_EQ(names("W\\*"), "NOEXT ");
    EXPECT_EQ(names("C:\\W\\*.*"), "A.TXT ab.txt b.txt C.DAT NOEXT x.tx ");
    EXPECT_EQ(names("W\\*.T?"), "x.tx ");
    EXPECT_EQ(names("NOWHERE\\*.*"), "");
    const auto found = host::find_files("W\\C.DAT");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 5u);
}

TEST(Files, SearchGivesTheModificationTimeAsDosPacksIt) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "A.ADT", "x");
    write_file(dir / "OLD.ADT", "x");
    // Builds a local time, since the packed DOS fields hold local time. struct tm counts years
    // from 1900 and months from 0, and tm_isdst = -1 lets mktime find out whether summer time
    // applies.
    const auto stamp = [&](const char* name, int year, int month, int day, int hour, int minute, int second) {
        struct tm local {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        const struct timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
    };
    stamp("A.ADT", 1993, 10, 7, 14, 35, 27);
    stamp("OLD.ADT", 1975, 1, 1, 12, 0, 0);
    const auto found = host::find_files("*.ADT");
    ASSERT_EQ(found.size(), 2u);
    // 1993-10-07: (13 << 9) | (10 << 5) | 7; 14:35:27: (14 << 11) | (35 << 5) | 13.
    EXPECT_EQ(found[0].dos_date, 0x1B47);
    EXPECT_EQ(found[0].dos_time, 0x746D);
    // Before 1980 DOS has no date: the first day it knows.
    EXPECT_EQ(found[1].dos_date, 0x21);
    EXPECT_EQ(found[1].dos_time, 0);
}

TEST(Files, TextModeTranslatesLineEndsAndStopsAtCtrlZ) {
    ScratchDir dir;
    HostState state;
    ASSERT_TRUE(spill("T.TXT", "a\nbc\n", true));
    EXPECT_EQ(read_file(dir / "T.TXT"), "a\r\nbc\r\n");

    // CR LF becomes one line end, the lone CR before z stays, and reading as text stops at 1Ah
    // although four bytes follow. In binary all 12 bytes come back.
    write_file(dir / "R.TXT", std::string("x\r\ny\rz\n\x1Arest", 12));
    EXPECT_EQ(slurp("R.TXT", true), "x\ny\rz\n");
    EXPECT_EQ(slurp("R.TXT", false), std::string("x\r\ny\rz\n\x1Arest", 12));

    host::File f = host::open_file("R.TXT", host::Mode::read, true);
    // Room for two characters and the closing zero. "y\rz\n" therefore takes two calls, the first
    // of which ends without a line end.
    char line[3];
    EXPECT_EQ(f.gets(line), 2);
    EXPECT_STREQ(line, "x\n");
    EXPECT_EQ(f.gets(line), 2);  // cut to the buffer
    EXPECT_STREQ(line, "y\r");
    EXPECT_EQ(f.gets(line), 2);
    EXPECT_STREQ(line, "z\n");
    EXPECT_EQ(f.gets(line), -1);
    EXPECT_EQ(f.getc(), -1);
    EXPECT_TRUE(f.eof());
}

TEST(Files, BinaryLinesRunAcrossTheBufferAndAreCutToTheirs) {
    ScratchDir dir;
    HostState state;
    // Lines of 999 bytes cross every boundary of the handle's buffer; CR and 1Ah are data here.
    std::string content;
    for (int i = 0; i < 40; ++i) content += std::string(996, static_cast<char>('a' + i % 26)) + "\x1A\r\n";
    content += "end";
    write_file(dir / "B.DAT", content);
    host::File f = host::open_file("B.DAT", host::Mode::read, false);
    std::string back;
    char line[1024];
    int n = 0;
    // gets returns the number of characters stored, or -1 at the end. The content has no zero
    // bytes, so strlen must agree with it.
    while ((n = f.gets(line)) > 0) {
        EXPECT_EQ(std::strlen(line), static_cast<std::size_t>(n));
        back.append(line, static_cast<std::size_t>(n));
        // The last line, "end", has no line feed; the ones before it must come whole, as 999 bytes
        // fit into 1024.
        if (back.size() < content.size()) {
            EXPECT_EQ(line[n - 1], '\n');
        }
    }
    EXPECT_EQ(back, content);
    host::File g = host::open_file("B.DAT", host::Mode::read, false);
    char small[10];
    EXPECT_EQ(g.gets(small), 9);  // cut to the buffer, the rest of the line follows
    EXPECT_EQ(std::string(small), std::string(9, 'a'));
    // The tenth byte comes next: cutting the line has not lost the character that found no room.
    EXPECT_EQ(g.getc(), 'a');
}

TEST(Files, BinaryWritesInPiecesReachTheHostInWholeBlocks) {
    ScratchDir dir;
    HostState state;
    std::string content;
    for (int i = 0; i < 40; ++i) content += std::string(998, static_cast<char>('a' + i % 26)) + "\n";
    const auto write_pieces = [&content](host::File& f) {
        bool ok = true;
        // The write stands before ok, so the remaining pieces are still written after a failure;
        // the other order would skip them.
        for (std::size_t at = 0; at < content.size(); at += 999) ok = f.write(content.substr(at, 999)) && ok;
        return ok;
    };
    // A block goes out whenever the buffer holds all but one of its bytes, the rest at the close.
    constexpr std::size_t block = 16383;
    host::File f = host::open_file("W.BIN", host::Mode::write, false);
    ASSERT_TRUE(f);
    const long before = host::testing::file_operations();
    EXPECT_TRUE(write_pieces(f));
    // 40 * 999 = 39960 bytes are two blocks of 16383 and a rest of 7194, which waits for the
    // close.
    EXPECT_EQ(host::testing::file_operations() - before, 2);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(read_file(dir / "W.BIN"), content);
    // The second block fails: the first stays whole, and the failure is told.
    host::File g = host::open_file("W.BIN", host::Mode::write, false);
    ASSERT_TRUE(g);
    // The count starts here, after the open: operation 1 is the first block, operation 2 the
    // second.
    host::testing::fail_file_operation(2);
    EXPECT_FALSE(write_pieces(g));
    host::testing::fail_file_operation(0);
    // The forced failure is switched off by now, so the close fails because the handle remembers
    // the earlier error.
    EXPECT_FALSE(g.close());
    EXPECT_EQ(read_file(dir / "W.BIN").substr(0, block), content.substr(0, block));
}

TEST(Files, UpdateModeReadsAndWritesAtOnePosition) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "U.BIN", "abcdef");
    host::File f = host::open_file("U.BIN", host::Mode::update, false);
    ASSERT_TRUE(f);
    EXPECT_EQ(f.getc(), 'a');
    // Reading 'a' may have filled the buffer beyond it, yet the write must land at offset 1. The
    // next read then continues at offset 3 with 'd'.
    EXPECT_TRUE(f.write("XY"));
    EXPECT_EQ(f.getc(), 'd');
    EXPECT_EQ(f.tell(), 4);
    // Origin 2 is the end of the file: one byte before it lies offset 5, the 'f'.
    EXPECT_TRUE(f.seek(-1, 2));
    EXPECT_EQ(f.getc(), 'f');
    EXPECT_TRUE(f.close());
    EXPECT_EQ(read_file(dir / "U.BIN"), "aXYdef");
}

TEST(Files, AFullDiskIsAShortWriteReportedAndNotACriticalError) {
    HostState state;
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    hook_calls.clear();
    // The handler is there to prove that it is not called: a full disk comes back as a failed
    // write, without a question to the user.
    host::set_critical_handler(recording_hook);
    host::File small = host::open_file("/dev/full", host::Mode::write, false);
    ASSERT_TRUE(small);
    EXPECT_TRUE(small.write("abc"));  // still in the buffer
    EXPECT_FALSE(small.flush());
    EXPECT_TRUE(small.error());
    // One byte would fit into the buffer, but after an error the handle refuses further writes.
    EXPECT_FALSE(small.write("d"));
    EXPECT_FALSE(small.close());
    host::File large = host::open_file("/dev/full", host::Mode::write, false);
    // More than the buffer holds, so here the write itself meets the full device and not a later
    // flush.
    EXPECT_FALSE(large.write(std::string(100000, 'x')));
    EXPECT_TRUE(hook_calls.empty());
}

TEST(Files, DevicesPipesAndStandardHandlesAreToldFromFiles) {
    HostState state;
    ScratchDir dir;
    host::File file = host::open_file("f.txt", host::Mode::write, false);
    EXPECT_FALSE(file.is_device());
    EXPECT_TRUE(host::standard_handle(4).is_device());
    if (access("/dev/null", W_OK) == 0) {
        EXPECT_TRUE(host::open_file("/dev/null", host::Mode::write, false).is_device());
    }
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A pipe needs a reader before it can be opened for writing without waiting. O_NONBLOCK lets
    // this end open at once although no writer exists yet.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(host::open_file("fifo", host::Mode::write, false).is_device());
    ::close(reader);
}

TEST(Files, EveryFileOperationCanBeMadeToFail) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "IN.TXT", "data");
    // Open, read, write, close, rename, remove, search: each numbered operation fails in turn.
    const auto run = [] {
        host::File in = host::open_file("IN.TXT", host::Mode::read, false);
        char buf[16];
        const std::size_t n = in.read(buf);
        if (n != 4 || in.error() || !in.close()) return false;
        host::File out = host::open_file("OUT.TXT", host::Mode::write, false);
        if (!out || !out.write(std::string_view(buf, n)) || !out.close()) return false;
        if (!host::rename_file("OUT.TXT", "MOVED.TXT")) return false;
        if (host::find_files("*.TXT").size() != 2) return false;
        return host::remove_file("MOVED.TXT");
    };
    const long before = host::testing::file_operations();
    ASSERT_TRUE(run());
    // The number is measured, not fixed, so an added operation is tested too. The steps need at
    // least nine: three for each of the two files, then rename, search and remove.
    const long count = host::testing::file_operations() - before;
    EXPECT_GE(count, 9);
    for (long n = 1; n <= count; ++n) {
        std::error_code ec;
        // A run that failed at the search or the removal leaves MOVED.TXT behind, and the next
        // rename would be refused for that reason and not for the forced one.
        fs::remove(dir / "MOVED.TXT", ec);
        host::testing::fail_file_operation(n);
        EXPECT_FALSE(run()) << "operation " << n;
        host::testing::fail_file_operation(0);
    }
    fs::remove(dir / "MOVED.TXT");
    // After all the forced failures the same steps succeed again, so no handle or state was left
    // broken.
    EXPECT_TRUE(run());
}

TEST(Files, RenameNeverReplacesAndDevicesAreNeverRenamedOrRemoved) {
    ScratchDir dir;
    HostState state;
    // Written through the host layer, because rename_file takes only files that this run has
    // created; one made with write_file would be refused in any case.
    ASSERT_TRUE(spill("A.TXT", "a"));
    write_file(dir / "B.TXT", "b");
    // The host's own rename would replace B.TXT without a word, so the existing target has to be
    // noticed first.
    EXPECT_FALSE(host::rename_file("A.TXT", "B.TXT"));
    EXPECT_EQ(read_file(dir / "B.TXT"), "b");
    EXPECT_TRUE(host::rename_file("a.txt", "C.TXT"));
    EXPECT_EQ(read_file(dir / "C.TXT"), "a");
    EXPECT_FALSE(host::remove_file("PRN"));
    EXPECT_FALSE(host::rename_file("NUL", "X.TXT"));
    // As in DOS, a device name counts in any directory and with any extension: this is the
    // printer, not a file LPT1.TXT.
    EXPECT_FALSE(host::remove_file("C:\\SUB\\LPT1.TXT"));
    EXPECT_TRUE(host::is_device_name("com1"));
    EXPECT_FALSE(host::is_device_name("COM5"));
}

TEST(Files, PrivateFilesAreExclusiveOwnerOnlyAndReachedByTheirDosName) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "victim", "keep");
    // The name is taken by a link before the private file is made. Opening it in the usual way
    // would write into victim.
    fs::create_symlink(dir / "victim", dir / "TEV1.TMP");
    host::File f = host::create_private("TEV1.TMP");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f.write("secret"));
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(read_file(dir / "victim"), "keep");  // the link was not followed

    const std::string real = host::host_path("tev1.tmp");
    struct stat st {};
    // lstat does not follow links, so a link at this path would fail the check for a regular file.
    ASSERT_EQ(lstat(real.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(slurp("TEV1.TMP"), "secret");

    // A second run in the same directory with the same name gets a file of its own.
    const pid_t child = fork();
    // The child makes, fills and removes its own file under the same DOS name; the parent's must
    // keep its content. _exit skips the destructors, which would otherwise clean up the parent's
    // directory.
    if (child == 0) {
        host::File other = host::create_private("TEV1.TMP");
        const bool ok = other && other.write("other run") && other.flush();
        host::remove_file("TEV1.TMP");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(slurp("TEV1.TMP"), "secret");
    EXPECT_TRUE(host::remove_file("TEV1.TMP"));
    // The removal by DOS name has to reach the real file, whose host name was asked for above.
    EXPECT_FALSE(fs::exists(real));
}

TEST(Files, PrivateFilesAreGoneAfterExitAndAfterASignal) {
    ScratchDir dir;
    // 0 stands for a normal end through exit_program; the other values are the signals that end
    // the child.
    for (const int how : {0, SIGTERM, SIGINT}) {
        const pid_t child = fork();
        if (child == 0) {
            // No terminal for this program, whoever runs the tests.
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            char name[] = "prog";
            char* argv[] = {name, nullptr};
            // The program start is part of the test: it comes before the private file is made, as
            // in a real run.
            host::start_program(1, argv);
            host::File f = host::create_private("WORK.TMP");
            f.write("patient data");
            f.flush();
            if (how == 0) host::exit_program(0);
            raise(how);
            // Reached only if the signal did not end the process; the parent then sees a normal
            // exit and the test fails.
            _exit(99);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (how == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            // After cleaning up, the child must still die of the signal itself, so that its parent
            // learns the true reason.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == how) << how;
        }
        // Looks for leftovers of any name, since a private file need not carry its DOS name on the
        // host.
        EXPECT_TRUE(fs::is_empty(dir.path())) << "after " << how;
    }
}

TEST(Critical, AMissingDriveDirectoryGoesToTheHookAndRetryReallyRetries) {
    ScratchDir dir;
    HostState state;
    // The directory is named but not made, which stands for a drive without a disk in it.
    state.set("ZOR_DRIVE_B", (dir / "stick").string());
    hook_calls.clear();
    hook_answer = 3;
    hook_action = nullptr;
    EXPECT_FALSE(host::open_file("B:\\X.TXT", host::Mode::read, false));  // no handler: it fails
    host::set_critical_handler(recording_hook);
    EXPECT_FALSE(host::open_file("B:\\X.TXT", host::Mode::read, false));
    // One call with the word 1 for drive B:, and no second one, as the answer 3 ends the attempt.
    EXPECT_EQ(hook_calls, std::vector<std::uint16_t>{1});

    hook_calls.clear();
    hook_answer = 1;
    // Puts the disk in: write_file makes the folder and the file, and the retry then finds x.txt
    // without regard to case. The path comes from current_path because the lambda cannot capture
    // dir.
    hook_action = [] { write_file(fs::current_path() / "stick" / "x.txt", "inserted"); };
    EXPECT_EQ(slurp("B:\\X.TXT"), "inserted");
    EXPECT_EQ(hook_calls, std::vector<std::uint16_t>{1});
    hook_action = nullptr;

    // Asking whether a file is there meets the missing medium the same way.
    fs::remove_all(fs::current_path() / "stick");
    hook_calls.clear();
    hook_answer = 3;
    EXPECT_FALSE(host::file_exists("B:\\X.TXT"));
    EXPECT_EQ(hook_calls, std::vector<std::uint16_t>{1});
    hook_calls.clear();
    hook_answer = 1;
    hook_action = [] { write_file(fs::current_path() / "stick" / "X.TXT", "again"); };
    EXPECT_TRUE(host::file_exists("B:\\X.TXT"));
    EXPECT_EQ(hook_calls, std::vector<std::uint16_t>{1});
    hook_action = nullptr;
}

TEST(Critical, ThePrinterNotSetGoesToTheHookUntilItIs) {
    ScratchDir dir;
    HostState state;
    unsetenv("ZOR_PRN");
    hook_calls.clear();
    hook_answer = 1;
    // Static, so that the lambda can use it without a capture; assigned on a line of its own so
    // that it gets this run's directory.
    static std::string target;
    target = (dir / "printer.out").string();
    hook_action = [] { setenv("ZOR_PRN", target.c_str(), 1); };
    host::set_critical_handler(recording_hook);
    host::File& prn = host::standard_handle(4);
    // The handle opens its route at the first write. That fails, the hook sets ZOR_PRN, and the
    // retry opens the new target; the second write needs no further question.
    EXPECT_TRUE(prn.write("page 1\n"));
    EXPECT_EQ(hook_calls, std::vector<std::uint16_t>{0x8000});
    EXPECT_TRUE(prn.write("page 2\n"));
    EXPECT_TRUE(prn.close());
    EXPECT_EQ(read_file(dir / "printer.out"), "page 1\npage 2\n");
    unsetenv("ZOR_PRN");
    hook_action = nullptr;

    // A printer that takes no data: a pipe whose reader is gone.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With the read end closed, the pipe still has a path under /proc/self/fd but can take no
    // data.
    close(fds[0]);
    setenv("ZOR_PRN", ("/proc/self/fd/" + std::to_string(fds[1])).c_str(), 1);
    hook_calls.clear();
    // An answer of 1 would go on asking, since nothing here mends the pipe.
    hook_answer = 3;
    host::File p = host::open_file("PRN", host::Mode::write, false);
    // The error may show at the open or at the write; either way the hook must have been called
    // exactly once.
    EXPECT_FALSE(p && p.write("x"));
    EXPECT_EQ(hook_calls, std::vector<std::uint16_t>{0x8000});
    close(fds[1]);
    unsetenv("ZOR_PRN");
}

TEST(Routes, APrinterOrAuxiliaryRouteToAGuardedInputWritesNothingAndAsksNothing) {
    ScratchDir dir;
    HostState state;
    const std::string bytes = "volume 1 of the billing data";
    write_file(dir / "A" / "X0112345.GES", bytes);
    fs::create_symlink(dir / "A" / "X0112345.GES", dir / "LINK.GES");
    fs::create_hard_link(dir / "A" / "X0112345.GES", dir / "HARD.GES");
    hook_calls.clear();
    hook_answer = 1;  // a prompt would retry for ever
    host::set_critical_handler(recording_hook);
    struct Route {
        const char* variable;
        int handle;                      // the standard handle that writes to it
        std::vector<const char*> names;  // DOS names that reach it
    };
    const Route routes[] = {
        {"ZOR_PRN", 4, {"PRN", "prn.txt", "LPT1", "C:\\LPT3.LST", "lpt2"}},
        {"ZOR_AUX", 3, {"AUX", "COM1.DAT", "com4"}},
    };
    // Four ways to one file: relative, absolute, by symbolic link and by hard link. Comparing
    // names would miss the last two.
    const std::string targets[] = {"A/X0112345.GES", (dir / "A" / "X0112345.GES").string(), "LINK.GES",
                                   "HARD.GES"};
    {
        const host::InputGuard guard = host::guard_input("A:X0112345.GES");
        ASSERT_TRUE(guard.guards());
        for (const Route& route : routes) {
            for (const std::string& target : targets) {
                state.set(route.variable, target);
                for (const char* name : route.names) {
                    for (const host::Mode mode : {host::Mode::write, host::Mode::append}) {
                        host::File f = host::open_file(name, mode, false);
                        // The refusal may come at the open or at the write, so both count as one
                        // condition.
                        EXPECT_FALSE(f && f.write("protocol")) << name << " to " << target;
                    }
                }
                // The standard handle opens its route at its first write, and again at each one after.
                host::File& standard = host::standard_handle(route.handle);
                EXPECT_FALSE(standard.write("protocol")) << route.handle << " to " << target;
                // A second write shows that the refusal is not used up by the first. The close
                // then frees the handle for the next target.
                EXPECT_FALSE(standard.write("more")) << route.handle << " to " << target;
                standard.close();
                EXPECT_EQ(read_file(dir / "A" / "X0112345.GES"), bytes) << route.variable << " " << target;
                // A refused route is no critical error: the hook, which would answer with a retry,
                // must not be asked.
                EXPECT_TRUE(hook_calls.empty()) << route.variable << " " << target;
                unsetenv(route.variable);
            }
        }
    }
    // A printer already open is held against an input guarded later, at each write.
    state.set("ZOR_PRN", "HARD.GES");
    host::File& prn4 = host::standard_handle(4);
    EXPECT_TRUE(prn4.write("+"));
    {
        const host::InputGuard guard = host::guard_input("A:X0112345.GES");
        // The handle was opened before the guard began, so a check made just at the open would let
        // this through.
        EXPECT_FALSE(prn4.write("protocol"));
        EXPECT_TRUE(hook_calls.empty());
    }
    prn4.close();
    // The single "+" shows that the refused text was not kept in the buffer to go out at the
    // close, and that the route adds to the file without emptying it.
    EXPECT_EQ(read_file(dir / "A" / "X0112345.GES"), bytes + "+");

    // Once the guard has ended, the route writes there as before.
    state.set("ZOR_PRN", "LINK.GES");
    host::File prn = host::open_file("PRN", host::Mode::write, false);
    EXPECT_TRUE(prn && prn.write("+") && prn.close());
    EXPECT_EQ(read_file(dir / "A" / "X0112345.GES"), bytes + "++");
}

TEST(Routes, ARouteToAPipeOrADeviceStaysOneWhateverIsGuarded) {
    ScratchDir dir;
    HostState state;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string pipe_path = "/proc/self/fd/" + std::to_string(fds[1]);
    // Guarding a pipe or a device succeeds, yet it must not stop output to it, as there is no
    // stored content to protect.
    const host::InputGuard pipe_guard = host::guard_input(pipe_path);
    const host::InputGuard null_guard = host::guard_input("/dev/null");
    ASSERT_TRUE(pipe_guard.guards());
    ASSERT_TRUE(null_guard.guards());
    state.set("ZOR_PRN", pipe_path);
    state.set("ZOR_AUX", "/dev/null");
    {
        host::File prn = host::open_file("LPT1", host::Mode::write, false);
        EXPECT_TRUE(prn && prn.write("to the pipe") && prn.close());
    }
    EXPECT_TRUE(host::standard_handle(4).write(", and again"));
    EXPECT_TRUE(host::standard_handle(4).close());
    EXPECT_TRUE(host::standard_handle(3).write("to nowhere"));
    EXPECT_TRUE(host::standard_handle(3).close());
    host::File aux = host::open_file("COM2", host::Mode::write, false);
    EXPECT_TRUE(aux && aux.write("x") && aux.close());
    // The reading loop ends when no write end is open any more, so this one and the handles above
    // must be closed first; otherwise it would wait for ever.
    close(fds[1]);
    std::string received;
    char buf[64];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        received.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    EXPECT_EQ(received, "to the pipe, and again");
}

TEST(Files, SameFileComparesFilesNotSpellingsAndFollowsPrinterRoutes) {
    ScratchDir dir;
    HostState state;
    write_file(dir / "PROT.TXT", "protocol");
    write_file(dir / "OTHER.TXT", "protocol");
    // The link's target is relative and is resolved from the link's own directory.
    fs::create_symlink("PROT.TXT", dir / "LINK.TXT");
    fs::create_hard_link(dir / "PROT.TXT", dir / "HARD.TXT");
    state.set("ZOR_PRN", "PROT.TXT");
    state.set("ZOR_AUX", "/dev/null");
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    // Files are the same when they are one file on the host, whatever the spelling or link. PRN
    // and LPT2.LST go through ZOR_PRN to PROT.TXT. Devices are not even the same as themselves,
    // and a missing file equals nothing.
    const Pair pairs[] = {
        {"PROT.TXT", "PROT.TXT", true},     {"PROT.TXT", "prot.txt", true},
        {"PROT.TXT", "C:\\PROT.TXT", true}, {"./PROT.TXT", "\\prot.txt", true},
        {"PROT.TXT", "LINK.TXT", true},     {"HARD.TXT", "PROT.TXT", true},
        {"PRN", "PROT.TXT", true},          {"prot.txt", "LPT2.LST", true},
        {"PROT.TXT", "OTHER.TXT", false},                            // the same bytes, another file
        {"PROT.TXT", "NONE.TXT", false},    {"AUX", "COM1", false},  // a device is no file
        {"NUL", "NUL.TXT", false},          {"CON", "CON", false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(host::same_file(p.a, p.b), p.same) << p.a << " " << p.b;
        // The order of the names must not matter, so each pair is also asked the other way round.
        EXPECT_EQ(host::same_file(p.b, p.a), p.same) << p.b << " " << p.a;
    }
    unsetenv("ZOR_PRN");
    EXPECT_FALSE(host::same_file("PRN", "PROT.TXT"));  // a route not set reaches nothing
}
