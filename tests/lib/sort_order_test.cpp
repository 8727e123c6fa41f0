/*
 * Writes sort order files with the builder, loads the record that serves a code and checks the
 * definitions chosen from it. load_sort_order fills the order and the name and returns 0, or -1
 * when nothing serves the code; select_sort_order then makes one of the record's four definitions
 * current, and show_sort_order draws its text. Selecting therefore comes after a successful load.
 */
#include "lib/sort_order.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/screen.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "tests/support/scratch.h"
#include "tests/support/sort_order_builder.h"

namespace {

using test_support::build_sort_def;
using test_support::build_sort_order;
using test_support::ScratchDir;
using test_support::sort_order_source;
using test_support::write_file;

// Builds a record whose four definitions can be told apart by their values. Definition 2 of
// "Zweiter", for example, has the text "Zweiter Definition 2", kind 3 at index 3 and compare
// length 12.
sort_order_source record(std::vector<int> codes, std::string name) {
    sort_order_source r;
    r.codes = std::move(codes);
    r.name = name;
    for (int k = 0; k < 4; ++k) {
        auto& d = r.defs[static_cast<std::size_t>(k)];
        d.text = name + " Definition " + std::to_string(k);
        d.codes = {{'x', 6}, {'d', 1}, {'}', 20}};
        d.kinds[3] = static_cast<std::uint8_t>(k + 1);
        d.link = "AB";
        d.compare_length = 10 + k;
    }
    return r;
}

// Each test gets its own directory and order, but within a test the order is reused from one load
// to the next.
class SortOrder : public testing::Test {
  protected:
    ScratchDir dir;
    std::string name;
    sort_order order;
};

TEST_F(SortOrder, FirstRecordServingTheCodeWins) {
    // Code 17 is served by the second and the third record, so the name tells which one was taken.
    std::vector<sort_order_source> records = {record({1, 2}, "Erster"), record({3, 17}, "Zweiter"),
                                              record({17}, "Dritter")};
    records[2].defs[2].compare_length = -1;  // 0xFF
    records[1].defs[2].compare_length = -1;
    records[1].defs[2].flags = 0x03;
    records[1].defs[1].flags = 0x02;
    // The length is given explicitly because the text starts with a zero byte, at which a plain
    // literal would end.
    records[1].defs[1].link = std::string("\0B", 2);
    write_file(dir / "sort.cfg", build_sort_order(records));

    ASSERT_EQ(load_sort_order(order, 17, "sort.cfg", name), 0);
    EXPECT_EQ(name, "Zweiter");
    // The result is the definition's compare length, read as a signed byte. Here -1 is the stored
    // 0xFF and not a sign of failure.
    EXPECT_EQ(select_sort_order(order, 2), -1);
    const std::string expected = build_sort_def(records[1].defs[2]);
    EXPECT_EQ(std::string(order.current.bytes.begin(), order.current.bytes.end()), expected);
    EXPECT_EQ(order.number, 2);
    // The flag is the lowest bit: 0x03 gives 1 here, 0x02 gives 0 for definition 1 below.
    EXPECT_EQ(order.status_flag(), 1);
    EXPECT_EQ(order.current.text(), "Zweiter Definition 2");

    EXPECT_EQ(select_sort_order(order, 1), 11);
    EXPECT_EQ(order.status_flag(), 0);
    EXPECT_FALSE(order.current.linking());  // byte 220 is 0 although 221 is set
    EXPECT_EQ(select_sort_order(order, 0), 10);
    EXPECT_TRUE(order.current.linking());
    EXPECT_EQ(order.current.link_chars(0), (std::array<char, 2>{'A', 'B'}));
    EXPECT_EQ(order.current.kind(3), 1);
    ASSERT_EQ(order.current.code_count(), 3);
    EXPECT_EQ(order.current.code(2).code, '}');
    EXPECT_EQ(order.current.code(2).width, 20);

    // Outside 0-3 the current definition stays.
    EXPECT_EQ(select_sort_order(order, 4), 10);
    // The 10 is the compare length of definition 0, still current from the selection above. A
    // caller cannot tell from the result that the number was refused.
    EXPECT_EQ(select_sort_order(order, -1), 10);
    EXPECT_EQ(order.number, 0);
}

TEST_F(SortOrder, CodesAreSignedBytes) {
    write_file(dir / "sort.cfg", build_sort_order({record({-16}, "Minus")}));
    EXPECT_EQ(load_sort_order(order, -16, "sort.cfg", name), 0);
    // 240 and -16 are the same byte, 0xF0, but it is read as -16 and compared with the whole int.
    // Callers have to pass the signed value.
    EXPECT_EQ(load_sort_order(order, 240, "sort.cfg", name), -1);
}

TEST_F(SortOrder, NothingServesTheCode) {
    write_file(dir / "sort.cfg", build_sort_order({record({1}, "A"), record({2}, "B")}));
    EXPECT_EQ(load_sort_order(order, 5, "sort.cfg", name), -1);
    write_file(dir / "empty.cfg", "");
    EXPECT_EQ(load_sort_order(order, 1, "empty.cfg", name), -1);
    // A missing file gives the same -1 as a file without a match.
    EXPECT_EQ(load_sort_order(order, 1, "missing.cfg", name), -1);
    // A partial record at the end serves nothing.
    const std::string whole = build_sort_order({record({1}, "A"), record({5}, "B")});
    // One byte short makes the second record partial; the whole record before it can still be
    // loaded.
    write_file(dir / "cut.cfg", whole.substr(0, whole.size() - 1));
    EXPECT_EQ(load_sort_order(order, 5, "cut.cfg", name), -1);
    EXPECT_EQ(load_sort_order(order, 1, "cut.cfg", name), 0);
}

TEST_F(SortOrder, NameFillsItsWholeArea) {
    std::string bytes = build_sort_order({record({9}, "x")});
    // The name area is bytes 16 to 47 of the record. Filled with 32 letters it has no terminator,
    // so the reader has to stop at the area's end.
    bytes.replace(16, 32, std::string(32, 'N'));
    write_file(dir / "sort.cfg", bytes);
    ASSERT_EQ(load_sort_order(order, 9, "sort.cfg", name), 0);
    EXPECT_EQ(name, std::string(32, 'N'));
}

TEST_F(SortOrder, ShowsTheTextInTheCellsAttribute) {
    // This fixture does not prepare the screen, so the test does it here and sets it up again at
    // the end, as screen state outlives a test.
    host::testing::reset();
    init_screen();
    set_window(11, 3, 70, 10);
    write_file(dir / "sort.cfg", build_sort_order({record({9}, "Anzeige")}));
    ASSERT_EQ(load_sort_order(order, 9, "sort.cfg", name), 0);
    select_sort_order(order, 3);
    // This is the top left cell of the window, column 11 and row 3. It alone is given 0x1E, yet
    // the twenty cells of the text must show it: the attribute is taken from here for the whole
    // text.
    host::cell(2, 10).attr = 0x1E;
    show_sort_order(order);
    std::string shown;
    for (int c = 10; c < 10 + 20; ++c) {
        shown += static_cast<char>(host::cell(2, c).ch);
        EXPECT_EQ(host::cell(2, c).attr, 0x1E);
    }
    EXPECT_EQ(shown, "Anzeige Definition 3");
    init_screen();
}

}  // namespace
