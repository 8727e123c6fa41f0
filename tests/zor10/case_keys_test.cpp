// Case keys by the layouts of section "74", their case lines and tails, and the date and quarter
// numbers.
#include "zor10/case_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/rule_table_builder.h"
#include "tests/support/scratch.h"

namespace {

using namespace zor10;

// Builds a table of four equal blocks, except that block 3 compares over 7 places, so a test can
// tell which block is selected. The load starts 8 bytes into the section, where the blocks begin.
// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
block74_table table_of(const test_support::block74_def& b) {
    test_support::rule_table_def def;
    def.blocks = {b, b, b, b};
    def.blocks[3].compare_len = 7;
    const std::string section = test_support::build_74(def);
    block74_table t;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(section.data());
    EXPECT_EQ(load_block74(t, block74_from_memory,
                           {{}, std::span<const std::uint8_t>(bytes + 8, section.size() - 8)}),
              0);
    return t;
}

// The blocks come from memory or from a file read whole; a short source, a file that is missing and an
// unknown mode leave the table as it was.
TEST(CaseKeys, BlocksLoadFromMemoryOrFromAFileAndOtherwiseNotAtAll) {
    test_support::rule_table_def def;
    def.blocks[2].compare_len = 9;
    const std::string blocks = test_support::build_74(def).substr(sect74_offset);
    ASSERT_EQ(blocks.size(), sect74_size);
    // The span only views the string, so blocks must live as long as the cases below.
    const std::span<const std::uint8_t> memory(reinterpret_cast<const std::uint8_t*>(blocks.data()),
                                               blocks.size());
    test_support::ScratchDir dir;
    test_support::write_file(dir / "WHOLE.74", blocks);
    test_support::write_file(dir / "SHORT.74", blocks.substr(0, sect74_size - 1));
    struct load_case {
        int mode;
        block74_source source;
        int result;
    };
    // The short sources lack just one byte. The last case offers a good file and good memory, so
    // only its mode 2 can be the reason for the -1.
    const load_case cases[] = {
        {block74_from_memory, {{}, memory}, 0},
        {block74_from_file, {"WHOLE.74", {}}, 0},
        {block74_from_memory, {{}, memory.first(sect74_size - 1)}, -1},
        {block74_from_file, {"SHORT.74", {}}, -1},
        {block74_from_file, {"MISSING.74", {}}, -1},
        {2, {"WHOLE.74", memory}, -1},
    };
    for (const load_case& c : cases) {
        block74_table t;
        // A value other than 0 shows whether the load touched the selection: success sets it back
        // to 0, failure keeps the 3.
        t.current = 3;
        EXPECT_EQ(load_block74(t, c.mode, c.source), c.result) << c.mode << " " << c.source.file_name;
        EXPECT_EQ(t.current, c.result == 0 ? 0 : 3);
        // This comes after the check of current because selecting changes it. The result is the
        // block's compare length, 9 as set above, or 0 in a table that was never filled.
        EXPECT_EQ(select_block74(t, 2), c.result == 0 ? 9 : 0);
    }
}

// Makes a case whose quarter is measured against the fixed package quarter 19933. Quarters are the
// year times ten plus the quarter, and the birth date is year, month and day in one number. The
// type and kind together decide the class of the case.
case_rec a_case(std::int16_t type, std::int16_t case_kind, std::int16_t quarter) {
    case_rec c;
    std::copy_n("Meier", 5, c.name.begin());
    std::copy_n("Anna", 4, c.first_name.begin());
    c.record_type = type;
    c.case_kind = case_kind;
    c.birth_date = 19500201;
    c.status = 3;
    c.quarter = quarter;
    c.package_quarter = 19933;
    c.insurer = 12345;
    c.subgroup = 7;
    c.case_list_j = 2;
    c.case_list_k = 9;
    return c;
}

std::string text_of(const case_key& k, std::size_t from, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(k.data()) + from, n);
}

TEST(CaseKeys, LayoutLettersWriteTheirItemsAndOneCharacterItemsOnlyTheirFirstPlace) {
    test_support::block74_def b;
    b.layout = {{'d', 1}, {'e', 1}, {'f', 1}, {'g', 2}, {'j', 1},  {'k', 1}, {'x', 5},
                {'|', 1}, {'A', 1}, {'H', 1}, {'I', 1}, {'}', 20}, {'~', 18}};
    b.class_bytes[1] = 0x82;  // bits 1 and 7
    b.list_4107 = {{1, 4}, {2, 5}};
    // The items ahead of the name take 16 places: 1+1+1+2+1+1+5+1+1+1+1.
    b.name_pos = 16;
    b.compare_len = 40;
    b.flags = 1;
    b.class_chars = "K0U1U2U3U4U5U6U7B8B9N0N1N2N3N4";
    const block74_table t = table_of(b);
    case_key key{};
    case_rec c = a_case(102, 20, 19924);  // three quarters before the package: distance -3
    ASSERT_EQ(build_case_key(t, key, c), 0);
    // d '=' (64 - 3), e ' ' - 3, f ' ' + 3, g the byte 3 and a zero, j the code of 2, k 9 unlisted,
    // the insurer digits directly followed by the status, class bits 1 (A), 8 and 9 read bit 7.
    EXPECT_EQ(text_of(key, 0, 16), std::string("=\x1d#\x03\x00"
                                               "50123453"
                                               "111",
                                               16));
    // The name is padded to 20 places and the first name to 18, as the layout says.
    EXPECT_EQ(text_of(key, 16, 38), "Meier               Anna              ");
    EXPECT_EQ(c.name_pos, 16);
    EXPECT_EQ(c.compare_len, 40);

    case_line line{};
    build_case_line(t, line, key, c);
    // The line gives the first name 20 columns, two more than the key, so the birth date starts at
    // column 40. Class 1 shows as U1, the second pair of class_chars.
    EXPECT_EQ(std::string(line.data(), 62), "Meier               Anna                19500201  331234507U1 ");
    case_tail tail{};
    build_case_tail(t, tail, key);
    // The tail equals columns 50 to 60 of the line, without names and birth date.
    EXPECT_EQ(std::string(tail.data(), 11), "331234507U1");
}

// The line's numbers are cut to their columns: wider ones keep their leading characters, and a
// negative one shows its sign, or as unsigned its 32-bit value.
TEST(CaseKeys, NumbersWiderThanTheirColumnsKeepTheirLeadingCharacters) {
    test_support::block74_def b;
    b.layout = {{'d', 1}};
    const block74_table t = table_of(b);
    struct number_case {
        std::int32_t birth_date;
        std::int32_t insurer;
        std::int16_t subgroup;
        const char* numbers;  // columns 40-49 and 52-58 of the line
    };
    // The insurer has five columns and the subgroup two: 1234567 and 123 give 12345 and 12. As
    // unsigned, -1 is 4294967295 and keeps 42949, and 255 keeps 25.
    const number_case cases[] = {
        {19500201, 12345, 7, "19500201  1234507"},
        {123456789, 1234567, 123, "12345678  1234512"},
        {-5, -1, 255, "-0000005  4294925"},
    };
    for (const number_case& n : cases) {
        case_rec c = a_case(101, 0, 19933);
        c.birth_date = n.birth_date;
        c.insurer = n.insurer;
        c.subgroup = n.subgroup;
        case_key key{};
        ASSERT_EQ(build_case_key(t, key, c), 0);
        case_line line{};
        build_case_line(t, line, key, c);
        EXPECT_EQ(std::string(line.data() + line_at::birth_date, 8) + "  " +
                      std::string(line.data() + line_at::insurer, 7),
                  n.numbers)
            << n.birth_date;
    }
}

TEST(CaseKeys, DistancesAreCutToFifteenAndACaseWithoutClassKeysAsZeros) {
    test_support::block74_def b;
    b.layout = {{'d', 1}, {'g', 1}};
    b.name_pos = 7;
    const block74_table t = table_of(b);
    case_key key{};
    case_rec late = a_case(101, 0, 19884);  // twenty quarters earlier
    ASSERT_EQ(build_case_key(t, key, late), 0);
    // The distance stops at 15, and d writes 64 - 15 = 49, the character 1.
    EXPECT_EQ(key[0], '1');
    EXPECT_EQ(key[1], 15);
    case_rec now = a_case(101, 0, 19933);
    ASSERT_EQ(build_case_key(t, key, now), 0);
    // Without a distance both letters write a blank: d not the character 64, and g not a zero
    // byte.
    EXPECT_EQ(text_of(key, 0, 2), "  ");
    case_rec none = a_case(103, 32, 19933);
    // The key still holds the case before, so the zeros prove that the failing call clears it.
    EXPECT_EQ(build_case_key(t, key, none), -1);
    EXPECT_EQ(text_of(key, 0, 75), std::string(75, '\0'));
}

TEST(CaseKeys, BlocksAreSelectedByGroupAndKeysUnconvertToTheirCase) {
    test_support::block74_def b;
    b.layout = {{'}', 20}, {'~', 18}};
    b.name_pos = 0;
    b.compare_len = 20;
    block74_table t = table_of(b);
    EXPECT_EQ(select_block74(t, 3), 7);
    // There are blocks 0 to 3 only; a refused number leaves the selection on 3.
    EXPECT_EQ(select_block74(t, 4), -1);
    EXPECT_EQ(t.current, 3);
    // Back to block 0, whose layout and compare length the calls below use.
    EXPECT_EQ(select_block74(t, 0), 20);
    case_key key{};
    case_rec c = a_case(104, 43, 19933);
    ASSERT_EQ(build_case_key(t, key, c), 0);
    case_rec back;
    // The layout names only the two name items, yet insurer, birth date and the rest come back:
    // the key carries them apart from the layout. The names return with their padding, and the
    // quarter is not restored.
    unconvert_case_key(t, back, key);
    EXPECT_EQ(back.record_type, 104);
    EXPECT_EQ(back.case_kind, 43);
    EXPECT_EQ(back.insurer, 12345);
    EXPECT_EQ(back.subgroup, 7);
    EXPECT_EQ(back.birth_date, 19500201);
    EXPECT_EQ(back.status, 3);
    EXPECT_EQ(back.case_list_j, 2);
    EXPECT_EQ(back.case_list_k, 9);
    EXPECT_EQ(std::string(back.name.data()), "Meier               ");
    EXPECT_EQ(std::string(back.first_name.data()), "Anna              ");
    EXPECT_EQ(back.quarter, 0);
    // Two keys that agree over the compare length compare equal, folded.
    case_key other{};
    // The type differs as well, but it lies beyond the 20 places compared, which hold just the
    // name.
    case_rec upper = a_case(101, 0, 19933);
    std::copy_n("MEIER", 5, upper.name.begin());
    build_case_key(t, other, upper);
    EXPECT_EQ(compare_case_keys(t, key, other), 0);
}

TEST(CaseKeys, AListWithoutEndMarkRunsOnIntoTheNext) {
    test_support::block74_def b;
    for (int v = 10; v < 20; ++v) b.list_4107.emplace_back(v, 1);  // ten pairs fill list j's area
    b.list_4121 = {{3, 7}};
    const block74_table t = table_of(b);
    EXPECT_EQ(lookup_block74_code(t, 'j', 12), '1');
    // The value 3 is not among list j's ten pairs; the search goes on into list k and finds its 7
    // there.
    EXPECT_EQ(lookup_block74_code(t, 'j', 3), '7');
    EXPECT_EQ(lookup_block74_code(t, 'j', 4), '0');
    EXPECT_EQ(lookup_block74_code(t, 'k', 3), '7');
    // An unlisted value gives the character 0, but a letter that has no list gives a zero byte.
    EXPECT_EQ(lookup_block74_code(t, 'q', 3), 0);
}

TEST(CaseKeys, DatesAndQuarters) {
    // The text has the quarter first and the year after it, the number the other way round. Text
    // of the wrong length or with a letter gives 0.
    EXPECT_EQ(parse_quarter("31993"), 19933);
    EXPECT_EQ(parse_quarter("3199"), 0);
    EXPECT_EQ(parse_quarter("3199x"), 0);
    EXPECT_EQ(format_quarter(19933), "31993");
    // The numbers lie 7 apart, but the years count four quarters each: 4 * 1 + (1 - 4) = 1.
    EXPECT_EQ(diff_quarters(19941, 19934), 1);
    EXPECT_EQ(diff_quarters(20001, 19994), 1);
    EXPECT_EQ(parse_date_long("01021950"), 19500201);
    EXPECT_EQ(parse_date_long("0102195"), 0);
    EXPECT_EQ(parse_date_long("010219501"), 19500201);  // all digits: characters 5-8 are the year
    EXPECT_EQ(format_date_long(19500201), "01021950");
}

}  // namespace
