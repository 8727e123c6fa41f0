/*
 * Tests the loading of the binary table block and the look-ups on it. The first tests pin the
 * contents of the shipped block: its size, the number of rows in each table, sample rows, and for
 * every rule number its slot, mask, text and fields. The text tests then fix what a look-up
 * returns for an unknown number. The last tests start from the raw bytes of the shipped block, use
 * layout() to find places in it, damage a copy and check which TableLoad value the parser returns.
 */
#include "zor04/table_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/bytes.h"
#include "lib/cp437.h"
#include "zor04/tables/rule_slots.h"

namespace zor04 {
namespace {

// Binary mode keeps bytes that look like line ends as they are; a translated byte would shift
// every offset after it. A file that cannot be opened gives an empty vector, which the parser
// refuses as damaged.
std::vector<std::uint8_t> shipped_bytes() {
    std::ifstream in(ZOR04_TABLE_BLOCK_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parsed once and shared by the tests that only read.
const table_block& shipped() {
    static const table_block block = [] {
        table_block b;
        // Runs on the first call alone, so a block that fails to load is reported in whichever
        // test asks for it first.
        EXPECT_EQ(parse_table_block(shipped_bytes(), b), TableLoad::ok);
        return b;
    }();
    return block;
}

// The tables add up to a fixed size and fixed offsets: nearly every slip in the tables moves them.
TEST(table_block, ShippedBlockHasItsSizeAndHeaderWords) {
    const auto bytes = shipped_bytes();
    // Stops the test on a wrong size, as the header words below would then say little.
    ASSERT_EQ(bytes.size(), 27954u);
    bool ok = true;
    // The first word is the offset of the masks, which layout() builds on, and the second that of
    // the message index, which a later test pushes past the end.
    EXPECT_EQ(le16_at(bytes, 0, ok), 17861);
    EXPECT_EQ(le16_at(bytes, 2, ok), 16955);
    EXPECT_EQ(le16_at(bytes, 4, ok), 17157);
    EXPECT_EQ(le16_at(bytes, 6, ok), 17659);
}

TEST(table_block, ShippedBlockHoldsEveryTable) {
    const table_block& b = shipped();
    EXPECT_EQ(b.messages.size(), 50u);
    EXPECT_EQ(b.field_names.size(), 125u);
    EXPECT_EQ(b.rule_texts.size(), 48u);
    EXPECT_EQ(b.field_format_table.size(), 118u);
    EXPECT_EQ(b.gnr_table.size(), 76u);
    ASSERT_EQ(b.field_lists.size(), 11u);
    // The order in which the lists are chained in the block, not a sorted one. Looking up a record
    // type therefore means comparing the type of each list, not computing a position.
    const std::array<int, 11> chain{104, 103, 102, 101, 12, 11, 10, 23, 22, 21, 20};
    for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(b.field_lists[i].record_type, chain[i]);

    EXPECT_EQ(b.masks[0], 4288u);
    EXPECT_EQ(b.masks[1], 0x618Au);
    EXPECT_EQ(b.masks[416], 0x1FFC0u);
    EXPECT_EQ(b.masks[8], 0u);
    // Rule masks and context masks share one array. A context mask stands at 1005 + 18 * insurer
    // group + subtype, so group 3 with subtype 0 is entry 1059 and group 1 with subtype 9 is entry
    // 1032.
    EXPECT_EQ(b.masks[1005 + 18 * 3], 0x1000u);     // subtype 0, insurer group 3
    EXPECT_EQ(b.masks[1005 + 18 * 1 + 9], 0x401u);  // subtype 9, insurer group 1

    EXPECT_EQ(b.field_format_table[0].field, 8000);
    EXPECT_EQ(b.field_format_table[1].field, 8100);
    EXPECT_EQ(b.field_format_table[75].field, 4239);
    // A row has room for five slots, and unused places hold -1. Field 4239 runs four checks, in
    // slots 28, 49, 59 and 61.
    EXPECT_EQ(b.field_format_table[75].rule_slots, (std::array<std::int16_t, 5>{28, 49, 59, 61, -1}));

    // Iterator and pointer are asserted before use, since a missing list or row would otherwise be
    // dereferenced.
    const record_field_list* cases = find_field_list(b, 102);
    ASSERT_NE(cases, nullptr);
    const auto it =
        std::find_if(cases->rows.begin(), cases->rows.end(), [](auto& e) { return e.field == 4203; });
    ASSERT_NE(it, cases->rows.end());
    EXPECT_EQ(it->max_count, 3);
    EXPECT_EQ(it->presence, 'm');
    // An entry of a field list refers to its format by index, not by field number. If rows of the
    // format table moved without the lists following, 4203 would be checked against another
    // field's format.
    EXPECT_EQ(b.field_format_table[static_cast<std::size_t>(it->format)].field, 4203);
    // A record type without a list gives a null pointer, which callers have to test for.
    EXPECT_EQ(find_field_list(b, 105), nullptr);

    ASSERT_NE(find_gnr(b, 19), nullptr);
    // The required conditions are bits that can be combined: 0x11 sets two of them, 0x4 one.
    EXPECT_EQ(find_gnr(b, 19)->required, 0x11u);
    EXPECT_EQ(find_gnr(b, 4503)->required, 0x4u);
    EXPECT_EQ(find_gnr(b, 21), nullptr);
}

// Every rule that the block or the rule-check table knows, one row each: the slot that checks it (-1:
// none), its mask, whether it has a text, and the fields whose format rows run its slot. A rule fires
// only on those fields and where its mask and a record's context meet, so a mask or a slot lost here is
// a rule that fires elsewhere or never.
TEST(table_block, ShippedBlockHoldsEachRuleToItsSlotMaskTextAndFields) {
    // Filled by position in the list below, with the fields in ascending order, because the fields
    // found in the block are sorted before the comparison.
    struct Rule {
        int number;
        int slot;
        std::uint32_t mask;
        bool text;
        std::vector<int> fields;
    };
    const std::vector<Rule> rules{
        {1, 1, 0x0618a, true, {}},
        {2, 2, 0x1ffc8, true, {}},
        {3, 3, 0x1ffc2, true, {3203, 4102, 4103, 4109, 4203, 4205, 4206, 4224, 4269, 5000, 9103}},
        {4, 4, 0x1ffc4, true, {4101, 9204}},
        {5, 5, 0x1ffc0, true, {5006}},
        {6, 6, 0x1ffc0, true, {5007}},
        {7, 7, 0x00008, true, {101}},
        {8, 8, 0x00000, true, {}},
        {9, 9, 0x00000, false, {}},
        {10, 10, 0x08200, true, {4233}},
        {11, 11, 0x08200, true, {4238}},
        {12, 12, 0x00000, false, {}},
        {13, 13, 0x00008, true, {207}},
        {14, 14, 0x1ffc0, true, {4110}},
        {101, 15, 0x06180, true, {4210, 4211, 4212, 4213, 4221, 4222, 4223}},
        {102, 16, 0x00008, true, {202}},
        {103, 17, 0x00000, false, {}},
        {104, 18, 0x00000, false, {}},
        {105, 19, 0x00000, false, {}},
        {106, 20, 0x1fff4, true, {1101, 2006, 2007, 3206, 4107, 4201, 9206}},
        {107, -1, 0x1fffe, true, {}},
        {108, 22, 0x00004, true, {9210}},
        {109, 23, 0x00004, true, {9211}},
        {110, 24, 0x00004, true, {9212}},
        {111, 25, 0x17dc0, true, {5018}},
        {112, 26, 0x1ffc0, true, {3110, 3210}},
        {113, 27, 0x00004, true, {9205}},
        {114, 28, 0x1ffc0, true, {4239}},
        {115, 29, 0x1ffc0, true, {2008, 4106}},
        {116, 30, 0x1ffc0, true, {3108}},
        {117, 31, 0x08200, true, {4240}},
        {203, -1, 0x00004, false, {}},
        {302, 37, 0x00002, true, {9105, 9199}},
        {304, 38, 0x1ffc0, true, {5000}},
        {306, 39, 0x00000, false, {}},
        {307, 40, 0x007c0, true, {}},
        {308, 41, 0x00180, true, {4210}},
        {309, 42, 0x00180, true, {4211}},
        {310, 43, 0x00180, true, {4212}},
        {311, 44, 0x00180, true, {4213}},
        {312, 45, 0x00000, false, {}},
        {313, 46, 0x00000, false, {}},
        {314, 47, 0x071c0, true, {4103}},
        {315, 48, 0x00000, false, {}},
        {316, 49, 0x00800, true, {4239}},
        {317, 50, 0x007c0, true, {4203}},
        {318, 51, 0x00034, true, {1101, 2007, 9206}},
        {319, 52, 0x1ffc0, true, {4107}},
        {320, 53, 0x00006, true, {9203}},
        {400, 54, 0x00008, true, {202}},
        {401, 55, 0x00000, true, {}},
        {402, 56, 0x00000, true, {}},
        {403, 57, 0x00000, true, {}},
        {404, 58, 0x00000, false, {}},
        {405, 59, 0x02080, true, {4239}},
        {406, 60, 0x08200, true, {8000}},
        {407, 61, 0x02080, true, {4239}},
        {408, 62, 0x00000, true, {}},
        {409, 63, 0x00000, false, {}},
        {410, 64, 0x00000, false, {}},
        {411, 65, 0x00000, false, {}},
        {412, 66, 0x00000, false, {}},
        {413, 67, 0x00000, false, {}},
        {414, 68, 0x00000, false, {}},
        {415, 69, 0x00000, false, {}},
        {416, 70, 0x1ffc0, true, {3108}},
    };
    const table_block& b = shipped();
    std::size_t with_text = 0;
    // Goes through all numbers from 1 to 999, not just the listed ones, so that a mask, slot or
    // text which turns up for an unlisted number fails as well.
    for (int number = 1; number < 1000; ++number) {
        const auto row =
            std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.number == number; });
        // A number without a row is expected to have no slot, no mask, no text and no fields.
        const Rule expected = row == rules.end() ? Rule{number, -1, 0, false, {}} : *row;
        EXPECT_EQ(slot_of_rule(number), expected.slot) << "rule " << number;
        EXPECT_EQ(b.masks[static_cast<std::size_t>(number)], expected.mask) << "rule " << number;
        // Without a text the look-up returns the bare number, such as "012", which is three
        // characters long. A real text starts with the number, a colon and a bar, as in "004:|",
        // and so is longer than four.
        const bool has_text = get_rule_text(b, number).size() > 4;
        EXPECT_EQ(has_text, expected.text) << "rule " << number;
        with_text += has_text ? 1 : 0;
        std::vector<int> fields;
        for (const auto& f : b.field_format_table) {
            // The test for a positive slot is needed because -1 also fills the unused places of a
            // format row. Without it rule 107, which has no slot, would seem to belong to every
            // field with a free place.
            if (expected.slot > 0 && std::count(f.rule_slots.begin(), f.rule_slots.end(), expected.slot) > 0)
                fields.push_back(f.field);
        }
        // The format table is not in ascending order of field: it begins with 8000 and 8100, while
        // lower numbers follow.
        std::sort(fields.begin(), fields.end());
        EXPECT_EQ(fields, expected.fields) << "rule " << number;
    }
    // Catches texts that the loop cannot see, such as a second text for the same number or one for
    // a number outside 1 to 999.
    EXPECT_EQ(with_text, b.rule_texts.size());
}

TEST(table_block, TextLookUpsFallBackToTheNumber) {
    const table_block& b = shipped();
    EXPECT_EQ(get_field_name(b, 4101), "4101: Quartal");
    EXPECT_EQ(get_field_name(b, 9105), "9105: Ordnungsnr. Datenträger"_cp437.view());
    EXPECT_EQ(get_field_name(b, 9199), "9199: Ordnungsnr. Datenträger"_cp437.view());
    // Kept as a view, not copied, to show below what happens to it.
    const std::string_view unknown = get_field_name(b, 4299);
    EXPECT_EQ(unknown, "4299");
    // Called for its effect on the buffer. A caller that needs the name of an unknown field beyond
    // the next such call must copy it first; the number is padded to four digits.
    get_field_name(b, 17);
    EXPECT_EQ(unknown, "0017");  // the same buffer, overwritten

    EXPECT_EQ(get_rule_text(b, 12), "012");
    EXPECT_EQ(get_rule_text(b, 4).substr(0, 5), "004:|");

    // A message without a text gives its number in three digits and the severity flag 1, so a gap
    // in the messages is not taken for a harmless note with flag 0.
    const MessageFormat eleven = get_message_format(b, 11);
    EXPECT_EQ(eleven.format, "011");
    EXPECT_EQ(eleven.severity_flag, 1);
    EXPECT_EQ(get_message_format(b, 25).format, "(25) Daten ohne Fehler geprüft"_cp437.view());
    EXPECT_EQ(get_message_format(b, 25).severity_flag, 0);
    EXPECT_EQ(get_message_format(b, 7).severity_flag, 1);
    EXPECT_EQ(get_message_format(b, 58).severity_flag, 2);
    for (const int missing : {12, 14, 26, 28, 29, 30, 35, 36}) {
        EXPECT_EQ(get_message_format(b, missing).severity_flag, 1) << missing;
    }
}

TEST(table_block, AppendFieldNameJoinsNamesAndNumbers) {
    const table_block& b = shipped();
    std::array<char, 80> list{};
    // Returns whether the field has a name. An unknown one is still appended, as its four-digit
    // number, so field 0 adds "0000" and returns false.
    EXPECT_TRUE(append_field_name(b, list, 5006));
    EXPECT_FALSE(append_field_name(b, list, 0));
    std::string joined = list.data();
    EXPECT_EQ(joined, "5006: Um-Uhrzeit0000");

    list.fill('\0');
    append_field_name(b, list, 5006);
    // The function adds no separator, so the caller writes the comma over the terminating zero.
    // The text stays terminated because the array was filled with zeros before, which is why the
    // fill above must come first.
    list[std::string_view(list.data()).size()] = ',';
    EXPECT_TRUE(append_field_name(b, list, 5005));
    EXPECT_EQ(std::string(list.data()), "5006: Um-Uhrzeit,5005: Anzahl/GNR-Multiplikator");

    list.fill('\0');
    append_field_name(b, list, 5006);
    list[std::string_view(list.data()).size()] = ',';
    EXPECT_FALSE(append_field_name(b, list, 5004));
    EXPECT_EQ(std::string(list.data()), "5006: Um-Uhrzeit,5004");

    // Eight bytes hold seven characters and the terminating zero, so "5006: Um-Uhrzeit" ends after
    // "5006: U".
    std::array<char, 8> tiny{};
    append_field_name(b, tiny, 5006);
    EXPECT_EQ(std::string(tiny.data()), "5006: U");  // cut to the buffer
}

// Offsets of the shipped block that damaged copies are made from.
struct Layout {
    // Where the chain of sections starts, counted from the beginning of the block. The links
    // inside the chain count from here.
    std::size_t chain;
    // Also counted from the beginning of the block, so that it can be used directly as a position
    // for put_le16.
    std::size_t gnr_section;
};

// Follows the chain to the fee-number section. It has no stop for a chain that lacks this section
// or loops, so it must be given the undamaged shipped bytes.
Layout layout(const std::vector<std::uint8_t>& bytes) {
    bool ok = true;
    const std::size_t mask = le16_at(bytes, 0, ok);
    // The chain follows the masks directly, and these take up 4288 bytes.
    const std::size_t chain = mask + 4288;
    std::size_t at = 0;
    for (;;) {
        // A section begins with two words: the link to the next section and the number that tells
        // what it holds.
        const std::uint16_t next = le16_at(bytes, chain + at, ok);
        if (static_cast<std::int16_t>(le16_at(bytes, chain + at + 2, ok)) == 10002)
            return {chain, chain + at};
        at = next;
    }
}

TEST(table_block, DamagedBlocksAreRefused) {
    const auto good = shipped_bytes();
    const Layout l = layout(good);
    table_block b;

    EXPECT_EQ(parse_table_block({}, b), TableLoad::damaged);
    // One byte short of the four header words, which take up eight.
    EXPECT_EQ(parse_table_block({good.begin(), good.begin() + 7}, b), TableLoad::damaged);
    EXPECT_EQ(parse_table_block({good.begin(), good.end() - 1}, b), TableLoad::damaged);  // last row cut

    auto bad = good;
    // 0xFFF0 is 65520, far beyond the 27954 bytes of the block.
    put_le16(bad, 2, 0xFFF0);  // message index beyond the end
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::damaged);

    // Each slip starts from a whole copy, so that a refusal cannot come from the slip before.
    bad = good;
    // A link of 0 means the first section, as links count from the start of the chain.
    put_le16(bad, l.gnr_section, 0);  // the chain points back at its start: it would never end
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::damaged);

    bad = good;
    bad.push_back(0);
    // 0x10000 bytes are one more than a 16-bit word can express. The added zeros change none of
    // the tables, so the size alone causes the refusal.
    bad.resize(0x10000);  // a 16-bit size no longer holds it
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::damaged);
}

TEST(table_block, MissingSectionsAreNamedFormatsFirst) {
    const auto good = shipped_bytes();
    const Layout l = layout(good);
    table_block b;

    auto bad = good;
    // 0xFFFF marks the end of the chain. The field formats come after the fee-number section, so
    // ending the chain here cuts them off while the fee numbers are still found.
    put_le16(bad, l.gnr_section, 0xFFFF);  // the chain ends before the field formats
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::no_formats);

    bad = good;
    // The link stays whole, so the parser goes on to the field formats and misses nothing but the
    // fee numbers.
    put_le16(bad, l.gnr_section + 2, 9999);  // no section is the fee-number table any more:
    put_le16(bad, l.gnr_section + 4, 0);     // an empty field list of record type 9999
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::no_gnr);

    // Builds on the copy changed above and does not start afresh, as both sections have to be
    // missing to show which one is named.
    put_le16(bad, l.gnr_section, 0xFFFF);  // neither: the field formats are named
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::no_formats);
}

}  // namespace
}  // namespace zor04
