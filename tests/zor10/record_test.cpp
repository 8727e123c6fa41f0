// The current record: each one read into cleared buffers, and its line search for the nth line of a
// field, counted in line order.
#include "zor10/tevql04/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "platform/testing.h"
#include "tests/support/adt.h"
#include "tests/support/scratch.h"
#include "zor10/grammar.h"
#include "zor10/record_reader.h"
#include "zor10/volumes.h"

namespace {

using namespace zor10;

// A record of the lines {field, content} in this order, laid out as the record reader lays it out.
std::unique_ptr<record> record_of(std::initializer_list<std::pair<int, std::string_view>> lines) {
    auto r = std::make_unique<record>();
    std::size_t used = 1;  // offset 0 is the shared empty text
    int i = 0;
    for (const auto& [field, content] : lines) {
        field_entry& e = r->at(++i);
        e.field = static_cast<std::int16_t>(field);
        e.offset = static_cast<std::uint16_t>(used);
        e.set_length(static_cast<int>(content.size()));
        std::memcpy(r->content.bytes.data() + used, content.data(), content.size());
        used += content.size() + 1;
    }
    r->table.set_count(i);
    r->at(0).offset = static_cast<std::uint16_t>(used);
    return r;
}

TEST(Record, FindContentGivesTheNthLineOfAFieldOrNullWhenThereAreFewer) {
    const auto r = record_of({{8000, "0101"}, {5001, "1"}, {5000, "01"}, {5001, "2"}, {5001, ""}});
    struct find_case {
        int field;
        int nth;
        const char* content;  // null: no such line
    };
    const find_case cases[] = {
        {5001, 1, "1"},    {5001, 2, "2"},     {5001, 3, ""},      {5001, 4, nullptr},
        {8000, 1, "0101"}, {8000, 2, nullptr}, {4711, 1, nullptr},
    };
    for (const find_case& c : cases) {
        const char* found = find_content(*r, c.field, c.nth);
        if (c.content == nullptr) {
            EXPECT_EQ(found, nullptr) << c.field << " " << c.nth;
        } else {
            ASSERT_NE(found, nullptr) << c.field << " " << c.nth;
            EXPECT_STREQ(found, c.content) << c.field << " " << c.nth;
        }
    }
    EXPECT_EQ(r->find(5001), 2);
}

// Contents are C texts as well: whatever an earlier record held at the same offsets is gone.
TEST(RecordReader, EachRecordFindsTheContentBufferCleared) {
    test_support::ScratchDir dir;
    host::testing::reset();
    test_support::write_file(dir / "VOL.GES", test_support::adt_record("0020", {{"9100", "1234567890"}}) +
                                                  test_support::adt_record("0020", {{"9100", "12"}}) +
                                                  test_support::adt_record("0020", {}) + "Notiz\r\n");
    volume_state volume;
    const auto r = std::make_unique<record>();
    const grammar g;
    const grammar_state s;
    volume.input = host::open_file("VOL.GES", host::Mode::read, false);
    ASSERT_TRUE(volume.input.is_open());
    ASSERT_EQ(read_record(volume, *r, g, s), load_result::record);
    ASSERT_EQ(read_record(volume, *r, g, s), load_result::record);
    EXPECT_STREQ(r->c_str(2), "12");
    // A line that is no field line has an empty content at its offset.
    ASSERT_EQ(read_record(volume, *r, g, s), load_result::record);
    ASSERT_EQ(r->at(2).field, 0);
    EXPECT_STREQ(r->c_str(2), "");
    EXPECT_EQ(r->content.bytes[7], '\0');
}

}  // namespace
