// Builds rule-table files from readable descriptions: the messages of section "ER" with their texts
// and flags, the grammar of section "SF" (record types with their successors, field rules and field
// descriptors), the four case-key blocks of section "74", and section "BV" taken from the rule
// assembler's source. Lengths and offsets are computed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// One message row; flags as the file holds them (1 window, 2 protocol, 4 position, 8 title, 10h the
// previous record's title).
struct message_def {
    int number = 0;
    int flags = 0;
    int err_class = 0;
    int bits = 0;
    std::string text;  // UTF-8, stored as code page 437
};

// A field descriptor.
struct field_def {
    int field = 0;
    int min = -1;
    int max = -1;
    int type = 1;
    std::string name;  // UTF-8
    std::vector<int> checks;
};

// A field rule of a record type. `next` names rules of the same record type by their position in
// record_def::rules; `may_end` lets the record end after this field.
struct field_rule_def {
    int field = 0;
    bool mandatory = false;
    bool once = false;
    std::vector<int> next;
    bool may_end = false;
};

// A record-type row: its field rules and which rows may follow (positions in rule_table_def::rows; row
// 0 is the start state), and whether the data set may end after it.
struct record_def {
    int type = 0;
    std::vector<field_rule_def> rules;
    std::vector<int> start;  // the rules that may come first; empty: the first rule
    std::vector<int> next;
    bool may_end = false;
};

// A case-key block.
struct block74_def {
    std::vector<std::pair<char, int>> layout;  // {letter, width}
    std::array<std::uint8_t, 15> class_bytes{};
    std::string class_chars = std::string(30, ' ');
    std::vector<std::pair<int, int>> list_4107, list_4121, list_4122, list_4106;
    int name_pos = 0;
    int compare_len = 0;
    int flags = 0;
};

struct rule_table_def {
    std::vector<message_def> messages;
    std::vector<field_def> fields;
    std::vector<record_def> rows;  // rows[0] is the start state
    std::array<block74_def, 4> blocks;
    std::string bv_source;  // rule-assembler source of section "BV"
    // Sections are written in this order; a tag left out is not written.
    std::vector<std::string> order{"ER", "BV", "SF", "74"};
};

std::string build_er(const rule_table_def& def);
std::string build_sf(const rule_table_def& def);
std::string build_74(const rule_table_def& def);
// The whole file.
std::string build_rule_table(const rule_table_def& def);

// A section with a tag and body, its length computed.
std::string section(std::string_view tag, std::string_view body);

// The table that the whole-run tests share: messages 0-60 with protocol, window and position flags and
// the texts "M<n> %s" (message 0 the prefix "%02d %6ld:\n" ... see the source), and a grammar of
// 0020 0022 0010 (0012 | 0101-0104)* 0023 0021 with the fields the tests use.
rule_table_def standard_table();

}  // namespace test_support
