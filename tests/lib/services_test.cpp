/*
 * Checks a set of independent helpers: date and time, binary search, file loading, file names,
 * trimming, zero-filled blocks and the fatal exit. There is no common fixture, so a test that sets
 * the host's clock or arms a file failure has to undo that itself. Files are written under a
 * ScratchDir and opened by bare name, so that object has to live as long as the calls.
 */
#include "lib/services.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/cp437.h"
#include "platform/testing.h"
#include "tests/support/scratch.h"

namespace {

using test_support::ScratchDir;
using test_support::write_file;

TEST(Services, TodayIsDayMonthAndTwoYearDigits) {
    host::testing::set_now({.year = 1994, .month = 3, .day = 5});
    EXPECT_EQ(today_ddmmyy(), "05.03.94");
    host::testing::set_now({.year = 2001, .month = 3, .day = 5, .hour = 7, .minute = 8, .second = 9});
    EXPECT_EQ(today_ddmmyy(), "05.03.01");
    std::uint16_t a = 0, b = 0, c = 0;
    get_date(a, b, c);
    // get_date hands back the full year, 2001, where today_ddmmyy keeps only its last two digits,
    // with a leading zero.
    EXPECT_EQ((std::array{a, b, c}), (std::array<std::uint16_t, 3>{5, 3, 2001}));
    get_time(a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array<std::uint16_t, 3>{7, 8, 9}));
    host::testing::reset();
}

TEST(Services, BsearchLongFindsTheEntryOrItsPlace) {
    // Entries 0..9 hold 10, 20, ..., 100.
    const auto search = [](std::int32_t key, std::int32_t lo = 0, std::int32_t hi = 9) {
        // The callback tells where the key lies relative to entry k: -1 before it, 1 after it, 0
        // on it.
        return bsearch_long(lo, hi,
                            [key](std::int32_t k) { return key < (k + 1) * 10 ? -1 : key > (k + 1) * 10; });
    };
    // A missing key gives the first larger entry: 35 gives 2 + 1 = 3, which holds 40. Past the end
    // the result stays at hi, so 9 can mean found (100), insert before (95) or beyond (200), and a
    // caller has to compare again.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {30, 2}, {35, 3}, {5, 0}, {200, 9}, {10, 0}, {100, 9}, {95, 9}, {15, 1},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(search(key), expected) << key;
    EXPECT_EQ(search(30, 5, 4), 5);  // an empty range gives lo
}

TEST(Services, LoadFileKeepsHeaderWordsCountAndBytes) {
    ScratchDir dir;
    // 65500 bytes is the largest size accepted; one byte more is refused.
    write_file(dir / "ok.bin", std::string(65500, 'x'));
    write_file(dir / "big.bin", std::string(65501, 'x'));
    write_file(dir / "empty.bin", "");
    write_file(dir / "small.bin", std::string("a\r\nb\x1a", 5));

    EXPECT_EQ(load_file(0, "ok.bin").code, load_ok);
    EXPECT_EQ(load_file(0, "big.bin").code, load_too_large);
    EXPECT_EQ(load_file(0, "empty.bin").code, load_unreadable);
    EXPECT_EQ(load_file(0, "missing.bin").code, load_cannot_open);

    loaded_file f = load_file(3, "small.bin");
    ASSERT_EQ(f.code, load_ok);
    // Three header words and the count word take 4 * 2 = 8 bytes, then come the 5 data bytes.
    // header() covers the first 6 bytes only, and the count at 6 and 7 has its low byte first.
    ASSERT_EQ(f.block.size(), 2u * 4 + 5);
    EXPECT_EQ(f.header().size(), 6u);
    EXPECT_EQ(f.block[6] | f.block[7] << 8, 5);  // the count word behind the header words
    EXPECT_EQ(std::string(f.bytes().begin(), f.bytes().end()), std::string("a\r\nb\x1a", 5));  // untranslated
}

TEST(Services, LoadFileReportsEveryFailedOperation) {
    ScratchDir dir;
    write_file(dir / "f.bin", "abc");
    bool read_failure_seen = false;
    // Fails the first file operation, then the second and so on, until n lies beyond the last one
    // and the load succeeds. Each way to fail is met once without knowing how many operations a
    // load takes.
    for (long n = 1;; ++n) {
        host::testing::fail_file_operation(n);
        const loaded_file f = load_file(0, "f.bin");
        host::testing::fail_file_operation(0);
        if (f.code == load_ok) break;
        EXPECT_TRUE(f.block.empty());
        if (n == 1) {
            EXPECT_EQ(f.code, load_cannot_open);
        } else {
            EXPECT_EQ(f.code, load_unreadable) << n;
            read_failure_seen = true;
        }
        ASSERT_LT(n, 20);
    }
    // Shows that the loop got past the failing open and reached at least one later operation.
    EXPECT_TRUE(read_failure_seen);
}

TEST(Services, ChangeExtensionStopsAtTheDirectory) {
    // In these cases a dot is replaced when a name stands before it and at most three characters
    // follow; otherwise the new extension is appended.
    const std::pair<const char*, const char*> cases[] = {
        {"LISTE.TXT", "LISTE.PRN"},
        {"LISTE", "LISTE.PRN"},
        {"A.B", "A.PRN"},
        {".ABC", ".ABC.PRN"},
        {"C:\\D.X\\A", "C:\\D.X\\A.PRN"},  // the directory's '.' is not the name's
        {"C:\\D.X\\AB", "C:\\D.X\\AB.PRN"},
        {"D.X/A", "D.X/A.PRN"},
        {"NAME.LONGEXT", "NAME.LONGEXT.PRN"},
        {"", ".PRN"},
        {"C:\\P\\PROT.ges", "C:\\P\\PROT.PRN"},
    };
    for (const auto& [src, expected] : cases) EXPECT_EQ(change_extension(src, ".PRN"), expected) << src;
}

TEST(Services, TrimCutsControlBytesAndBlanksOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  ab  ", "ab"},         {"   ", ""}, {std::string("ä "_cp437), std::string("ä"_cp437)},
        {"\t\r\na b\x01", "a b"}, {"", ""},
    };
    // Each pair is copied, so trim gets a string it may change; trimmed runs first and sees the
    // original text.
    for (auto [text, expected] : cases) {
        EXPECT_EQ(trimmed(text), expected);
        EXPECT_EQ(trim(text), expected);
    }
}

TEST(Services, PathJoinAddsOneBackslash) {
    EXPECT_EQ(path_join_alloc("C:", "X"), "C:\\X");
    EXPECT_EQ(path_join_alloc("", "X"), "X");
    // The end of the directory is not looked at: a backslash already there is doubled. Only an
    // empty directory gets none.
    EXPECT_EQ(path_join_alloc("C:\\", "X"), "C:\\\\X");
}

TEST(Services, BcmallocZeroFillsCountTimesSize) {
    // A count of 0 is taken as 1, giving 7 bytes and not an empty block.
    EXPECT_EQ(bcmalloc(0, 7).size(), 7u);
    // Both the count and the product, 140000, are beyond 16 bits.
    const auto block = bcmalloc(70000, 2);
    EXPECT_EQ(block.size(), 140000u);
    EXPECT_EQ(block[139999], 0);
}

TEST(ServicesDeathTest, FatalExitPrintsAndEndsWithOne) {
    EXPECT_EXIT(fatal_exit("rahmen"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(fatal_exit("%s %d", {"flen", 3}), testing::ExitedWithCode(1), "");
}

}  // namespace
