/*
 * Builds case records and sort definitions in memory and checks, byte by byte, the sort key made
 * from them. A definition first goes through choose_sort_definition, which judges whether it can
 * key a case; build_case_key then uses the resulting choice, the record's lines and the billing
 * quarter to fill a kvkey_record. That record holds the text that is sorted by and packed values
 * read back through accessors. The small conversions behind it, for birth dates, quarters,
 * variants and case subtypes, are tested on their own first.
 */
#include "zor04/lists/case_key.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/cp437.h"
#include "zor04/case_subtype.h"

namespace zor04_test {
namespace {

using zor04::kvkey_record;
using zor04::SortChoice;

// A record as the line reader leaves it: an 8000 line, an 8100 line and the given fields, each line
// "LLLFFFF<content>" with its line feed.
std::unique_ptr<zor04::line_table> record_lines(
    std::string_view type, const std::vector<std::pair<std::string, std::string>>& fields) {
    auto lines = std::make_unique<zor04::line_table>();
    // The two leading lines take indexes 0 and 1, so the given fields start at index 2.
    std::vector<std::pair<std::string, std::string>> all = {{"8000", std::string(type)}, {"8100", "00000"}};
    all.insert(all.end(), fields.begin(), fields.end());
    std::size_t at = 0;
    for (const auto& [field, content] : all) {
        // The declared length stays 000; the true length is kept in the entry alone.
        const std::string line = "000" + field + content + "\n";
        auto& e = lines->entries[static_cast<std::size_t>(lines->line_count)];
        // Offsets have 16 bits, so a test record has to stay below 65536 bytes.
        e.offset = static_cast<std::uint16_t>(at);
        e.field = static_cast<std::int16_t>(std::stoi(field));
        // Counts the seven leading characters and the line feed too: 3101 with Meier gives 7 + 5 +
        // 1 = 13.
        e.length = static_cast<std::int16_t>(line.size());
        e.line_number = lines->line_count + 1;
        std::copy(line.begin(), line.end(), lines->buffer.begin() + static_cast<std::ptrdiff_t>(at));
        at += line.size();
        ++lines->line_count;
    }
    return lines;
}

// A sort definition of the given {code, width} pairs (ended by 0xFF unless `end` is false), with
// kind byte `kind` for every kind of case and compare length `compare`.
std::array<std::uint8_t, 286> definition(std::vector<std::pair<int, int>> codes, bool end = true,
                                         std::uint8_t kind = 0, int compare = 10) {
    // The pairs start at byte 60, the 13 kind bytes at 92 and the compare length stands at 284.
    // Sixteen pairs fill bytes 60 to 91 exactly, so with that many `end` must be false: the 0xFF
    // would land on the first kind byte and be overwritten below.
    std::array<std::uint8_t, 286> d{};
    std::size_t at = 60;
    for (auto [code, width] : codes) {
        d[at++] = static_cast<std::uint8_t>(code);
        // The width is a signed byte: -40 is stored as 0xD8.
        d[at++] = static_cast<std::uint8_t>(static_cast<std::int8_t>(width));
    }
    if (end) d[at] = 0xFF;
    for (std::size_t k = 0; k < 13; ++k) d[92 + k] = kind;
    d[284] = static_cast<std::uint8_t>(static_cast<std::int8_t>(compare));
    return d;
}

SortChoice choose(const std::array<std::uint8_t, 286>& d, std::int16_t variant = 0) {
    SortChoice c;
    zor04::choose_sort_definition(c, d, variant);
    return c;
}

std::string key_text(const kvkey_record& k, std::size_t from, std::size_t n) {
    // Takes the length explicitly, so zero bytes inside the key stay in the string and can be
    // compared.
    return {reinterpret_cast<const char*>(k.bytes.data()) + from, n};
}

TEST(BirthDate, PacksAndUnpacksSixDigitsAndWhatIsNoDateAsZero) {
    // 29 February 57: (57 * 12 + 2) * 32 + 29.
    EXPECT_EQ(zor04::pack_birth_date("290257"), (57 * 12 + 2) * 32 + 29);
    const auto back = zor04::unpack_birth_date(zor04::pack_birth_date("290257"));
    EXPECT_EQ(std::string(back.begin(), back.end()), "290257");
    // December is the month that plain division gets wrong: 99 × 12 + 12 = 1200, and 1200 / 12 is
    // 100 with remainder 0, which has to come back as month 12 of year 99.
    const auto dec = zor04::unpack_birth_date(zor04::pack_birth_date("311299"));
    EXPECT_EQ(std::string(dec.begin(), dec.end()), "311299");
    // The field's padding after the digits is no part of the date.
    EXPECT_EQ(zor04::pack_birth_date("010150  "), (50 * 12 + 1) * 32 + 1);
    // Not a date: no month or day in range, other than six digits, a year of four digits.
    for (const char* bad : {"", "      ", "0100", "011357", "010057", "000157", "320194", "01011950",
                            "0104108", " 10150", "01 150", "0101x0", "01015 "}) {
        EXPECT_EQ(zor04::pack_birth_date(bad), 0) << bad;
    }
    // Zero is free to mean no date, since month and day start at 1 and the smallest real value is
    // (0 × 12 + 1) × 32 + 1 = 33.
    const auto none = zor04::unpack_birth_date(0);
    EXPECT_EQ(std::string(none.begin(), none.end()), "      ");
}

TEST(Quarters, OffsetsAndTextsHoldAcrossTheCentury) {
    struct Case {
        const char* case_quarter;
        const char* billing;
        int offset;
    };
    // The first digit is the quarter and the other two are the year: 493 is 4 + 4 × 93 = 376, one
    // before 377. Year 00 has to follow 99, or 499 seen from 100 would be hundreds of quarters
    // away instead of -1. A case later than the billing quarter gives a positive offset.
    for (const Case& c : std::vector<Case>{{"194", "194", 0},
                                           {"493", "194", -1},
                                           {"293", "194", -3},
                                           {"499", "100", -1},
                                           {"399", "200", -3},
                                           {"100", "499", 1}}) {
        EXPECT_EQ(zor04::quarter_offset(zor04::quarter_number(c.case_quarter),
                                        zor04::billing_quarter_of(c.billing)),
                  c.offset)
            << c.case_quarter << " in " << c.billing;
    }
    EXPECT_EQ(zor04::billing_quarter_of("194"), 377);
    const auto q = zor04::quarter_text(377, 0);
    EXPECT_EQ(q.quarter, 1);
    EXPECT_EQ(q.year, 94);
    // 376 is divisible by 4 without remainder and still belongs to 93, as its fourth quarter;
    // taking 376 / 4 = 94 for the year would be one too high.
    const auto before = zor04::quarter_text(377, -1);
    EXPECT_EQ(before.quarter, 4);
    EXPECT_EQ(before.year, 93);
    const auto century = zor04::quarter_text(zor04::billing_quarter_of("100"), -1);
    EXPECT_EQ(century.quarter, 4);
    EXPECT_EQ(century.year, 99);
}

TEST(SortChoiceOfPackage, VariantFromSplitAndNumberOutsideZeroToThreeCountsAsZero) {
    // With a split of 1 the package number is ignored, even one that would be in range.
    EXPECT_EQ(zor04::sort_variant_of("1", "3"), 0);
    EXPECT_EQ(zor04::sort_variant_of("2", "3"), 3);
    EXPECT_EQ(zor04::sort_variant_of("2", "2"), 2);
    EXPECT_EQ(zor04::sort_variant_of("2", "4"), 0);
    EXPECT_EQ(zor04::sort_variant_of("2", "-1"), 0);
    EXPECT_EQ(zor04::sort_variant_of("", ""), 0);
}

TEST(SortChoiceOfPackage, DefinitionsThatCannotKeyACaseAreInvalid) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, 286> def;
        bool valid;
        int key_width;
    };
    // Fills all the room for pairs and leaves no place for an end mark.
    std::vector<std::pair<int, int>> sixteen(16, {'a', 1});
    // A definition is judged by where its codes would write. After the name at 0 to 37, 'y' with
    // 13 moves on to 51 and the 8 bytes of 'x' would reach 59, past the key; 'y' with -40 moves
    // back to -2. In the last row 'y' moves to 58, but nothing is written there, so the definition
    // holds. key_width is the place where the name starts, such as 1 + 8 = 9 in the first row.
    const std::vector<Case> cases = {
        {"name after quarter and insurer", definition({{'d', 1}, {'x', 8}, {'}', 38}}), true, 9},
        {"name first", definition({{'}', 38}, {'x', 8}}), true, 0},
        {"no end within sixteen pairs", definition(sixteen, false), false, 0},
        {"no name", definition({{'d', 1}, {'x', 8}}), false, 0},
        {"insurer past the key", definition({{'}', 38}, {'y', 13}, {'x', 8}}), false, 0},
        {"name past the key", definition({{'d', 21}, {'}', 38}}), false, 21},
        {"width back before the key", definition({{'}', 38}, {'y', -40}, {'d', 1}}), false, 0},
        {"skipped codes write nothing", definition({{'}', 38}, {'y', 20}, {'~', 0}}), true, 0},
    };
    for (const Case& c : cases) {
        const SortChoice s = choose(c.def);
        EXPECT_EQ(s.valid, c.valid) << c.what;
        // The widths listed for invalid definitions are not compared.
        if (c.valid) {
            EXPECT_EQ(s.key_width, c.key_width) << c.what;
        }
    }
    // A negative compare length reads as none, one beyond the key record as the whole record; one
    // beyond the key text compares the record's further bytes too.
    EXPECT_EQ(choose(definition({{'}', 38}}, true, 0, -1)).compare_length, 0);
    EXPECT_EQ(choose(definition({{'}', 38}}, true, 0, 100)).compare_length, 75);
    EXPECT_EQ(choose(definition({{'}', 38}}, true, 0, 60)).compare_length, 60);
    EXPECT_EQ(choose(definition({{'}', 38}}, true, 0, 12)).compare_length, 12);
}

TEST(CaseSubtype, FromRecordTypeAndScheinart) {
    // Types 101 and 103 have a fixed subtype whatever the second argument says; only for 102 does
    // the value of 4239 decide.
    EXPECT_EQ(zor04::case_subtype_of(101, "26", true), 0);
    EXPECT_EQ(zor04::case_subtype_of(103, "21", true), 7);
    // Subtype 7 is absent because it belongs to type 103, and 27 shows that an unlisted value
    // falls back to 0. The results 0 to 12 match the 13 kind bytes of a sort definition.
    const std::vector<std::pair<const char*, int>> by_4239 = {{"21", 1},  {"26", 2},  {"22", 3},  {"23", 4},
                                                              {"24", 5},  {"25", 6},  {"41", 8},  {"42", 9},
                                                              {"43", 10}, {"44", 11}, {"45", 12}, {"27", 0}};
    for (auto [value, subtype] : by_4239)
        EXPECT_EQ(zor04::case_subtype_of(102, value, true), subtype) << value;
    EXPECT_EQ(zor04::case_subtype_of(104, "", false), 0);
}

TEST(CaseKey, FamilyMemberKeyedByTheirOwnFieldsWithQuarterInsurerAndStatus) {
    // With status 3 the name and birth date come from 3201 to 3203, and the fields 3101 to 3103 of
    // the same record must not show in the key.
    const auto lines = record_lines("0101", {{"4101", "493"},
                                             {"4104", "12345"},
                                             {"4106", "1"},
                                             {"3101", "Meier"},
                                             {"3102", "Hans"},
                                             {"3103", "010150"},
                                             {"3108", "3"},
                                             {"3201", std::string("Müller"_cp437.view())},
                                             {"3202", "Anna"},
                                             {"3203", "290257"},
                                             {"4203", "010194"}});
    const SortChoice c = choose(definition({{'d', 1}, {'x', 8}, {'|', 1}, {'}', 38}}));
    ASSERT_TRUE(c.valid);
    kvkey_record k;
    zor04::build_case_key(*lines, 101, zor04::billing_quarter_of("194"), c, k);
    // The case quarter 493 lies one before 194, and '@' less 1 is '?'.
    EXPECT_EQ(key_text(k, 0, 1), "?");
    // The insurer key 12345 × 100 + 1 as decimal text; its seven digits leave one of the eight
    // bytes, which is zero and not blank.
    EXPECT_EQ(key_text(k, 1, 8), std::string("1234501") + '\0');
    // Statuses 1, 3 and 5 are kept as 1, 2 and 4, one bit each, so status 3 reads as 2 here and in
    // type_status below.
    EXPECT_EQ(key_text(k, 9, 1), "2");
    // The 38 bytes are 20 for the surname and 18 for the first name, each filled up with blanks.
    EXPECT_EQ(key_text(k, 10, 38), "Müller              Anna              "_cp437.view());
    EXPECT_EQ(key_text(k, 48, 6), "      ");
    EXPECT_EQ(key_text(k, 54, 4), std::string(4, '\0'));
    // A newly built key is linked to no other record yet.
    EXPECT_EQ(k.next(), zor04::no_record);
    EXPECT_EQ(k.position(), 0);
    EXPECT_TRUE(k.early_detection());
    EXPECT_EQ(k.kasse_key(), 1234501);
    EXPECT_EQ(k.number(), 0);
    EXPECT_EQ(k.birth_date(), (57 * 12 + 2) * 32 + 29);
    EXPECT_EQ(k.type_status(), 101 * 16 + 2);
    EXPECT_EQ(k.family(), 0x80);
    EXPECT_EQ(k.quarter_offset(), -1);
    EXPECT_EQ(k.case_subtype(), 0);
}

TEST(CaseKey, QuarterCodesStatusBitsAndKindBits) {
    const auto lines = record_lines("0102", {{"4101", "493"},
                                             {"4104", "777"},
                                             {"3101", "Schulz"},
                                             {"3103", "011399"},
                                             {"3108", "5"},
                                             {"4239", "26"}});
    // Kind byte 0x82: bit 1 ('a' = 97, 97 mod 32 = 1) and bit 7 ('H' = 72, bit 8 counts as 7) set,
    // bit 2 ('b') clear.
    const SortChoice c = choose(definition(
        {{'d', 1}, {'e', 1}, {'f', 1}, {'g', 1}, {'a', 1}, {'b', 1}, {'H', 1}, {'|', 1}, {'}', 38}}, true,
        0x82));
    ASSERT_TRUE(c.valid);
    kvkey_record k;
    zor04::build_case_key(*lines, 102, zor04::billing_quarter_of("194"), c, k);
    // Quarter offset -1: 'd' '@' - 1, 'e' blank - 1, 'f' blank + 1, 'g' the byte 1.
    const std::string quarter_bytes{'@' - 1, ' ' - 1, ' ' + 1, 1};
    // After the four quarter bytes come 1, 0 and 1 for the kind bits 'a', 'b' and 'H', then 4 for
    // status 5.
    EXPECT_EQ(key_text(k, 0, 8), quarter_bytes + "1014");
    EXPECT_EQ(key_text(k, 8, 20), "Schulz              ");
    EXPECT_EQ(k.type_status(), 102 * 16 + 4);
    EXPECT_EQ(k.family(), 0);
    // Without field 4106 the KTUG counts as 0: 777 × 100 + 0.
    EXPECT_EQ(k.kasse_key(), 77700);
    EXPECT_EQ(k.case_subtype(), 2);
    EXPECT_FALSE(k.early_detection());
    // Month 13: no birth date.
    EXPECT_EQ(k.birth_date(), 0);
}

TEST(CaseKey, CaseOfTheBillingQuarterHasBlankQuarterLetters) {
    const auto lines = record_lines("0101", {{"4101", "194"}, {"3101", "A"}, {"3108", "1"}});
    const SortChoice c = choose(definition({{'d', 1}, {'g', 1}, {'e', 1}, {'|', 1}, {'}', 38}}));
    kvkey_record k;
    zor04::build_case_key(*lines, 101, zor04::billing_quarter_of("194"), c, k);
    // At offset 0 each of the three quarter codes writes a blank, not '@' or a zero byte. Status 1
    // follows as 1, and the name starts at byte 4.
    EXPECT_EQ(key_text(k, 0, 5), "   1A");
    EXPECT_EQ(k.quarter_offset(), 0);
}

}  // namespace
}  // namespace zor04_test
