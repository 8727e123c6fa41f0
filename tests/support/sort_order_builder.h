// Builds sort-order files: records of 1192 bytes, each serving a set of codes and holding four sort
// definitions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct sort_def_source {
    std::string text;                         // display text, at most 59 characters
    std::vector<std::pair<char, int>> codes;  // {code character, width}, at most 15
    std::array<std::uint8_t, 13> kinds{};     // one kind byte per case subtype
    std::string link;                         // two characters per case subtype (26 at most)
    int compare_length = 0;                   // stored as a signed byte
    std::uint8_t flags = 0;                   // bit 0: status takes part in the linking
};

struct sort_order_source {
    std::vector<int> codes;  // the codes served (at most 16, each -128..127); the rest serve none
    std::string name;        // at most 31 characters
    std::array<sort_def_source, 4> defs;
};

// The 286 bytes of one definition.
std::string build_sort_def(const sort_def_source& def);
// The 1192 bytes of each record, one after the other.
std::string build_sort_order(const std::vector<sort_order_source>& records);

}  // namespace test_support
