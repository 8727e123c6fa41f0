/*
 * Runs sort_records with callbacks that supply numbered records and collect the output, first with
 * input that fits in memory, then with input that goes through a temporary file. The fixture sets
 * how little memory the host reports and points TMP at a directory of its own, so the page size is
 * known and a file left behind is noticed. The counter of file operations shows whether a sort
 * stayed in memory, and a failure armed at the n-th operation reaches the error paths.
 */
#include "lib/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "platform/testing.h"
#include "tests/support/scratch.h"

namespace {

using test_support::ScratchDir;

// A record: its key, its place in the input, and filler up to the record size (16 bytes unless a test
// says otherwise).
struct Rec {
    // Has to stay the first member: the compare callback reads the first four bytes of a record as
    // its key.
    std::uint32_t key = 0;
    std::uint32_t serial = 0;
};

// Free memory that leaves three pages of 100 records each.
constexpr std::uint16_t three_small_pages = 256 + 300;

// Carries the switches a test sets before calling sort() (rec_size, on_read, fail_read_after,
// short_write) and the results it reads afterwards (out, batches). sort() clears the results but
// not the switches, so these hold for later sorts in the same test.
class Sort : public testing::Test {
  protected:
    void SetUp() override {
        host::testing::reset();
        std::filesystem::create_directories(dir / "tmp");
        setenv("TMP", (dir / "tmp").c_str(), 1);
        // 256 paragraphs are held back. The other 300 are 4800 bytes, or three pages of 1600
        // bytes, each with 100 records of 16 bytes.
        host::testing::set_free_paragraphs(three_small_pages);
    }
    void TearDown() override {
        unsetenv("TMP");
        host::testing::reset();
    }

    // Sorts the keys; the input arrives in batches of at most `batch` records.
    int sort(const std::vector<std::uint32_t>& keys, int batch = 1 << 30) {
        // Counts the records handed out so far and doubles as the serial of the next one. The
        // callbacks refer to it and to the keys, which is fine since sort_records runs inside this
        // call.
        std::size_t next = 0;
        out.clear();
        batches.clear();
        sort_callbacks cb;
        cb.read = [&, batch](std::span<char> buffer, int n) {
            if (on_read) on_read();
            // -1 switches the failure off. With 500 and pages of 100, five reads succeed and the
            // sixth fails; with 0 the first one does.
            if (fail_read_after >= 0 && next >= static_cast<std::size_t>(fail_read_after)) return -1;
            int placed = 0;
            while (placed < n && placed < batch && next < keys.size()) {
                char* r = buffer.data() + static_cast<std::size_t>(placed) * rec_size;
                // Clears the filler behind the 8 bytes of Rec. rec_size must be at least 8, or the
                // copy below would run into the next record. Copying with memcpy also suits sizes
                // such as 37, where records are not aligned.
                std::memset(r, 0, rec_size);
                const Rec rec{keys[next], static_cast<std::uint32_t>(next)};
                std::memcpy(r, &rec, sizeof rec);
                ++placed;
                ++next;
            }
            return placed;
        };
        cb.write = [&](std::span<const char> buffer, int n) {
            EXPECT_EQ(buffer.size(), static_cast<std::size_t>(n) * rec_size);
            batches.push_back(n);
            for (int k = 0; k < n; ++k) {
                Rec rec;
                std::memcpy(&rec, buffer.data() + static_cast<std::size_t>(k) * rec_size, sizeof rec);
                out.push_back(rec);
            }
            // The batch has been collected in full by now; only the reported count is one too low.
            return n - (short_write ? 1 : 0);
        };
        // Only keys are compared, so records with equal keys may come out in any order;
        // expect_sorted allows for that.
        cb.compare = [](const char* a, const char* b) {
            std::uint32_t ka = 0, kb = 0;
            std::memcpy(&ka, a, 4);
            std::memcpy(&kb, b, 4);
            return ka < kb ? -1 : ka > kb ? 1 : 0;
        };
        return sort_records(rec_size, cb);
    }

    // The output is the input, ordered by key.
    void expect_sorted(const std::vector<std::uint32_t>& keys) {
        ASSERT_EQ(out.size(), keys.size());
        // Equal sizes and no serial seen twice mean that no record was lost or doubled, and the
        // key check ties each serial to its input.
        std::vector<bool> seen(keys.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (k > 0) {
                ASSERT_LE(out[k - 1].key, out[k].key) << k;
            }
            ASSERT_LT(out[k].serial, keys.size());
            ASSERT_FALSE(seen[out[k].serial]);
            seen[out[k].serial] = true;
            ASSERT_EQ(out[k].key, keys[out[k].serial]);
        }
    }

    bool temp_dir_empty() const { return std::filesystem::is_empty(dir / "tmp"); }

    static std::vector<std::uint32_t> random_keys(std::size_t n, std::uint32_t range) {
        // Seeding with the count makes the keys the same on every run. A range smaller than the
        // count forces equal keys.
        std::mt19937 random(static_cast<unsigned>(n));
        std::vector<std::uint32_t> keys(n);
        for (auto& k : keys) k = static_cast<std::uint32_t>(random() % range);
        return keys;
    }

    ScratchDir dir;
    std::vector<Rec> out;
    std::vector<int> batches;
    int fail_read_after = -1;
    bool short_write = false;
    std::function<void()> on_read;
    std::uint16_t rec_size = 16;
};

TEST_F(Sort, SmallInputsStayInMemory) {
    EXPECT_EQ(sort({}), sort_no_records);
    EXPECT_TRUE(batches.empty());

    EXPECT_EQ(sort({42}), sort_ok);
    EXPECT_EQ(batches, std::vector<int>{1});

    const auto keys = random_keys(250, 40);
    const long ops = host::testing::file_operations();
    EXPECT_EQ(sort(keys), sort_ok);
    EXPECT_EQ(host::testing::file_operations(), ops);  // no temporary file
    // Output comes a page at a time, so 250 records give two full batches and the remaining 50.
    EXPECT_EQ(batches, (std::vector<int>{100, 100, 50}));
    expect_sorted(keys);
}

TEST_F(Sort, FullMemoryPagesCreateTheFile) {
    // 300 records fill the three pages exactly. The sort learns that the input has ended only from
    // a fourth read, and needs a free page for it, so a page goes to the file first.
    const auto keys = random_keys(300, 1000);
    const long ops = host::testing::file_operations();
    // When the read callback is asked for more than the three pages, the file exists in TMP, named
    // with "TEV", for its owner alone, holding the two reserved pages and the third one.
    int reads = 0;
    on_read = [&] {
        // The callback runs before any record of this read is placed, so the file is seen as it
        // was when the fourth page was asked for.
        if (++reads != 4) return;
        std::vector<std::filesystem::directory_entry> files(std::filesystem::directory_iterator(dir / "tmp"),
                                                            {});
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(files[0].path().filename().string().find("TEV"), std::string::npos);
        EXPECT_EQ(files[0].status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(files[0].file_size(), 3u * 100 * rec_size);
    };
    EXPECT_EQ(sort(keys), sort_ok);
    EXPECT_EQ(reads, 4);
    EXPECT_GT(host::testing::file_operations(), ops);
    EXPECT_EQ(batches, (std::vector<int>{100, 100, 100}));
    expect_sorted(keys);
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(Sort, ManyMorePagesThanMemoryHolds) {
    for (const std::size_t n : {301u, 1000u, 4321u, 20000u}) {
        // The odd counts, 301 and 4321, draw from 50 keys; the even ones draw from a million.
        const auto keys = random_keys(n, n % 2 ? 50 : 1000000);  // many equal keys, or few
        EXPECT_EQ(sort(keys), sort_ok) << n;
        expect_sorted(keys);
        EXPECT_TRUE(temp_dir_empty());
    }
    std::vector<std::uint32_t> descending(3000);
    for (std::size_t k = 0; k < descending.size(); ++k) descending[k] = static_cast<std::uint32_t>(3000 - k);
    EXPECT_EQ(sort(descending), sort_ok);
    expect_sorted(descending);
}

TEST_F(Sort, RecordsOfAnOddSize) {
    // 1600 bytes of a page hold 43 records of 37 bytes: pages of 1591 bytes in the file.
    rec_size = 37;
    const auto keys = random_keys(1000, 300);
    EXPECT_EQ(sort(keys), sort_ok);
    expect_sorted(keys);
    EXPECT_EQ(batches.front(), 43);
    // 1000 = 23 * 43 + 11, so the last batch has 11 records.
    EXPECT_EQ(batches.back(), 1000 % 43);
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(Sort, AShortBatchEndsTheInput) {
    const auto keys = random_keys(500, 100);
    // The first read returns 60 of the 100 records asked for. That counts as the end of the input,
    // and the other 440 are not fetched.
    EXPECT_EQ(sort(keys, 60), sort_ok);
    EXPECT_EQ(out.size(), 60u);
}

TEST_F(Sort, CallbackFailures) {
    const auto keys = random_keys(1000, 100);
    fail_read_after = 0;
    EXPECT_EQ(sort(keys), sort_read_failed);
    fail_read_after = 500;  // after the temporary file exists
    EXPECT_EQ(sort(keys), sort_read_failed);
    // Nothing is written before the input has been read to its end, so a failed read leaves no
    // partial output.
    EXPECT_TRUE(batches.empty());
    EXPECT_TRUE(temp_dir_empty());
    fail_read_after = -1;

    short_write = true;
    EXPECT_EQ(sort(keys), sort_write_short);
    EXPECT_EQ(batches.size(), 1u);  // output stops at the failing batch
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(Sort, PagesMustHoldARecord) {
    // Three paragraphs over three pages leave 16 bytes each: a record of 17 does not fit, one of
    // 16 does. As the read callback has no input to give, the two codes also show that the size is
    // checked first.
    host::testing::set_free_paragraphs(256 + 3);  // pages of one paragraph
    sort_callbacks cb;
    cb.read = [](std::span<char>, int) { return 0; };
    cb.write = [](std::span<const char>, int n) { return n; };
    cb.compare = [](const char*, const char*) { return 0; };
    EXPECT_EQ(sort_records(17, cb), sort_record_too_large);
    EXPECT_EQ(sort_records(16, cb), sort_no_records);
    host::testing::set_free_paragraphs(256);  // nothing left for pages
    EXPECT_EQ(sort_records(1, cb), sort_record_too_large);
}

TEST_F(Sort, EveryFileFailureEndsWithItsCodeAndLeavesNoFile) {
    const auto keys = random_keys(2000, 5000);
    std::set<int> codes;
    // Moves the failure one operation further each time, until it lies behind the last one and the
    // sort succeeds. The directory must be empty after each run, failed or not.
    for (long n = 1;; ++n) {
        host::testing::fail_file_operation(n);
        const int code = sort(keys);
        host::testing::fail_file_operation(0);
        EXPECT_TRUE(temp_dir_empty()) << n;
        if (code == sort_ok) {
            // The failure came after the last file operation of the sort.
            expect_sorted(keys);
            break;
        }
        codes.insert(code);
        EXPECT_TRUE(code == sort_temp_create_failed || code == sort_temp_write_failed ||
                    code == sort_temp_read_failed || code == sort_temp_reserve_failed)
            << n << ": " << code;
        ASSERT_LT(n, 100000);
    }
    // All four codes must have turned up, which proves that creating, reserving, writing and
    // reading were each made to fail.
    EXPECT_EQ(codes, (std::set<int>{sort_temp_create_failed, sort_temp_write_failed, sort_temp_read_failed,
                                    sort_temp_reserve_failed}));
}

TEST_F(Sort, PageCountStaysWithinTheSlotTable) {
    // All the memory a 16-bit size can name would give 16 pages; the table holds 11 of 4095 records.
    host::testing::set_free_paragraphs(0xFFFF);
    // Ten full pages and a single record in the eleventh. That read comes back short and ends the
    // input, so no further page is needed. 4095 records of 16 bytes are 65520 bytes; 4096 would be
    // 65536, too many for a 16-bit size.
    std::vector<std::uint32_t> keys = random_keys(10 * 4095 + 1, 1u << 30);
    long ops = host::testing::file_operations();
    EXPECT_EQ(sort(keys), sort_ok);
    EXPECT_EQ(host::testing::file_operations(), ops);  // 11 pages in memory
    EXPECT_EQ(batches.front(), 4095);
    expect_sorted(keys);

    // Eleven full pages: the end is not known yet, and the next read needs a page that memory does
    // not have.
    keys = random_keys(11 * 4095, 1u << 30);
    ops = host::testing::file_operations();
    EXPECT_EQ(sort(keys), sort_ok);
    EXPECT_GT(host::testing::file_operations(), ops);  // the twelfth page would not fit
    expect_sorted(keys);
}

}  // namespace
