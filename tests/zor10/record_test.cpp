// The current record's line search: the nth line of a field, counted in line order.
#include "zor10/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>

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

}  // namespace
