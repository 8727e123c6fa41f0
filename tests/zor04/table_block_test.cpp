#include "zor04/table_block.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "lib/bytes.h"
#include "lib/cp437.h"

namespace zor04 {
namespace {

std::vector<std::uint8_t> shipped_bytes() {
    std::ifstream in(ZOR04_TABLE_BLOCK_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const table_block& shipped() {
    static const table_block block = [] {
        table_block b;
        EXPECT_EQ(parse_table_block(shipped_bytes(), b), TableLoad::ok);
        return b;
    }();
    return block;
}

// The tables add up to a fixed size and fixed offsets: nearly every slip in the tables moves them.
TEST(table_block, ShippedBlockHasItsSizeAndHeaderWords) {
    const auto bytes = shipped_bytes();
    ASSERT_EQ(bytes.size(), 27954u);
    bool ok = true;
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
    const std::array<int, 11> chain{104, 103, 102, 101, 12, 11, 10, 23, 22, 21, 20};
    for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(b.field_lists[i].record_type, chain[i]);

    EXPECT_EQ(b.masks[0], 4288u);
    EXPECT_EQ(b.masks[1], 0x618Au);
    EXPECT_EQ(b.masks[416], 0x1FFC0u);
    EXPECT_EQ(b.masks[8], 0u);
    EXPECT_EQ(b.masks[1005 + 18 * 3], 0x1000u);     // subtype 0, insurer group 3
    EXPECT_EQ(b.masks[1005 + 18 * 1 + 9], 0x401u);  // subtype 9, insurer group 1

    EXPECT_EQ(b.field_format_table[0].field, 8000);
    EXPECT_EQ(b.field_format_table[1].field, 8100);
    EXPECT_EQ(b.field_format_table[75].field, 4239);
    EXPECT_EQ(b.field_format_table[75].rule_slots, (std::array<std::int16_t, 5>{28, 49, 59, 61, -1}));

    const record_field_list* cases = find_field_list(b, 102);
    ASSERT_NE(cases, nullptr);
    const auto it =
        std::find_if(cases->rows.begin(), cases->rows.end(), [](auto& e) { return e.field == 4203; });
    ASSERT_NE(it, cases->rows.end());
    EXPECT_EQ(it->max_count, 3);
    EXPECT_EQ(it->presence, 'm');
    EXPECT_EQ(b.field_format_table[static_cast<std::size_t>(it->format)].field, 4203);
    EXPECT_EQ(find_field_list(b, 105), nullptr);

    ASSERT_NE(find_gnr(b, 19), nullptr);
    EXPECT_EQ(find_gnr(b, 19)->required, 0x11u);
    EXPECT_EQ(find_gnr(b, 4503)->required, 0x4u);
    EXPECT_EQ(find_gnr(b, 21), nullptr);
}

TEST(table_block, TextLookUpsFallBackToTheNumber) {
    const table_block& b = shipped();
    EXPECT_EQ(get_field_name(b, 4101), "4101: Quartal");
    EXPECT_EQ(get_field_name(b, 9105), "9105: Ordnungsnr. Datenträger"_cp437.view());
    EXPECT_EQ(get_field_name(b, 9199), "9199: Ordnungsnr. Datenträger"_cp437.view());
    const std::string_view unknown = get_field_name(b, 4299);
    EXPECT_EQ(unknown, "4299");
    get_field_name(b, 17);
    EXPECT_EQ(unknown, "0017");  // the same buffer, overwritten

    EXPECT_EQ(get_rule_text(b, 12), "012");
    EXPECT_EQ(get_rule_text(b, 4).substr(0, 5), "004:|");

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
    EXPECT_TRUE(append_field_name(b, list, 5006));
    EXPECT_FALSE(append_field_name(b, list, 0));
    std::string joined = list.data();
    EXPECT_EQ(joined, "5006: Um-Uhrzeit0000");

    list.fill('\0');
    append_field_name(b, list, 5006);
    list[std::string_view(list.data()).size()] = ',';
    EXPECT_TRUE(append_field_name(b, list, 5005));
    EXPECT_EQ(std::string(list.data()), "5006: Um-Uhrzeit,5005: Anzahl/GNR-Multiplikator");

    list.fill('\0');
    append_field_name(b, list, 5006);
    list[std::string_view(list.data()).size()] = ',';
    EXPECT_FALSE(append_field_name(b, list, 5004));
    EXPECT_EQ(std::string(list.data()), "5006: Um-Uhrzeit,5004");

    std::array<char, 8> tiny{};
    append_field_name(b, tiny, 5006);
    EXPECT_EQ(std::string(tiny.data()), "5006: U");  // cut to the buffer
}

// Offsets of the shipped block that damaged copies are made from.
struct Layout {
    std::size_t chain;
    std::size_t gnr_section;
};

Layout layout(const std::vector<std::uint8_t>& bytes) {
    bool ok = true;
    const std::size_t mask = le16_at(bytes, 0, ok);
    const std::size_t chain = mask + 4288;
    std::size_t at = 0;
    for (;;) {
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
    EXPECT_EQ(parse_table_block({good.begin(), good.begin() + 7}, b), TableLoad::damaged);
    EXPECT_EQ(parse_table_block({good.begin(), good.end() - 1}, b), TableLoad::damaged);  // last row cut

    auto bad = good;
    put_le16(bad, 2, 0xFFF0);  // message index beyond the end
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::damaged);

    bad = good;
    put_le16(bad, l.gnr_section, 0);  // the chain points back at its start: it would never end
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::damaged);

    bad = good;
    bad.push_back(0);
    bad.resize(0x10000);  // a 16-bit size no longer holds it
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::damaged);
}

TEST(table_block, MissingSectionsAreNamedFormatsFirst) {
    const auto good = shipped_bytes();
    const Layout l = layout(good);
    table_block b;

    auto bad = good;
    put_le16(bad, l.gnr_section, 0xFFFF);  // the chain ends before the field formats
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::no_formats);

    bad = good;
    put_le16(bad, l.gnr_section + 2, 9999);  // no section is the fee-number table any more:
    put_le16(bad, l.gnr_section + 4, 0);     // an empty field list of record type 9999
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::no_gnr);

    put_le16(bad, l.gnr_section, 0xFFFF);  // neither: the field formats are named
    EXPECT_EQ(parse_table_block(bad, b), TableLoad::no_formats);
}

}  // namespace
}  // namespace zor04
