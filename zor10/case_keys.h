// Case keys: the layouts of section "74" that say, per billing kind, how a case is keyed for the case
// order and which characters are compared; the current case as its fields are checked, its key and its
// 72-byte line; and the small date and quarter numbers that several checks share.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zor10 {

// Section "74" holds four blocks of this size, for the billing kinds 0-3, from its offset 8 on.
inline constexpr std::size_t block74_size = 479;
inline constexpr int block74_count = 4;
inline constexpr std::size_t sect74_size = block74_size * block74_count;
inline constexpr std::size_t sect74_offset = 8;

// Offsets inside a block of section "74".
namespace block74 {
inline constexpr std::size_t layout = 60;  // pairs {letter, width}, at most 16, ended by FFh
inline constexpr std::size_t layout_pairs = 16;
inline constexpr std::size_t class_bytes = 92;   // one flag byte per case class 0-14
inline constexpr std::size_t class_chars = 220;  // two characters per case class
inline constexpr std::size_t list_4107 = 316;    // lists of {value, code}, ended by FFh
inline constexpr std::size_t list_4121 = 336;
inline constexpr std::size_t list_4122 = 356;
inline constexpr std::size_t list_4106 = 416;
inline constexpr std::size_t name_pos = 476;
inline constexpr std::size_t compare_len = 477;
inline constexpr std::size_t flags = 478;
inline constexpr std::uint8_t flag_status_in_line = 0x01;
inline constexpr std::uint8_t flag_subgroup_first = 0x02;
}  // namespace block74

// The key text and the whole key.
inline constexpr std::size_t key_text_size = 75;
inline constexpr std::size_t case_key_size = 95;
inline constexpr std::size_t case_line_size = 72;
// The name and first name that the layout places at the name position.
inline constexpr std::size_t key_name_width = 20;
inline constexpr std::size_t key_first_name_width = 18;
inline constexpr std::size_t line_name_width = 38;
// Case keys are compared for the case order over this many characters.
inline constexpr std::size_t order_compare_length = 62;

using case_key = std::array<std::uint8_t, case_key_size>;
using case_line = std::array<char, case_line_size>;

// Columns of the case line: name and first name from column 0, then the birth date, the quarter
// distance, the status, insurer number and subgroup, the class's two characters, and from column 62
// the key's characters there.
namespace line_at {
inline constexpr std::size_t birth_date = 40;
inline constexpr std::size_t distance = 50;
inline constexpr std::size_t status = 51;
inline constexpr std::size_t insurer = 52;
inline constexpr std::size_t subgroup = 57;
inline constexpr std::size_t class_chars = 59;
inline constexpr std::size_t gap = 61;
inline constexpr std::size_t key_tail = 62;
}  // namespace line_at

// The current case, filled by the field checks while its record is checked.
struct case_rec {
    std::array<char, 22> name{};        // 3101, at most 20 characters
    std::array<char, 20> first_name{};  // 3102, at most 18 characters
    std::int16_t record_type = 0;
    std::int32_t birth_date = 0;   // JJJJMMTT
    std::int16_t status = 0;       // 3108
    std::int16_t quarter = 0;      // 4101 as a quarter number
    std::int32_t insurer = 0;      // 4104
    std::int16_t subgroup = 0;     // 4106
    std::int16_t case_list_j = 0;  // 4107, coded by list j of the 74 block
    std::int16_t case_list_k = 0;  // 4121, coded by list k
    std::int16_t case_list_l = 0;  // 4122, coded by list l
    std::int16_t case_kind = 0;    // 4239, which with the record type gives the case class
    std::int32_t unfilled = 0;
    std::int16_t package_quarter = 0;
    std::int16_t name_pos = 0;
    std::int16_t compare_len = 0;
};

// Empties the case at the start of its record.
void clear_case_rec(case_rec& c);

// The four blocks of section "74" and the one in force. Block 0 holds until a package header selects
// another.
struct block74_table {
    std::array<std::uint8_t, sect74_size> bytes{};
    int current = 0;

    std::span<const std::uint8_t, block74_size> block() const {
        return std::span<const std::uint8_t, block74_size>(bytes.data() + block74_size * current,
                                                           block74_size);
    }
};

// Checks the four blocks for layouts that stay within the key text and a name position and compare
// length that fit the key; false when one does not.
bool blocks74_fit(std::span<const std::uint8_t> sect74);
// Where load_block74 takes the four blocks from: a file named by `file_name`, or the bytes in `memory`.
inline constexpr int block74_from_file = 0;
inline constexpr int block74_from_memory = 1;
struct block74_source {
    std::string_view file_name;
    std::span<const std::uint8_t> memory;
};
// Copies the four blocks from the source that `mode` names and makes block 0 current. -1 (table
// unchanged) for another mode, a file that cannot be opened or holds fewer bytes, fewer bytes in memory,
// or blocks that blocks74_fit refuses.
int load_block74(block74_table& table, int mode, const block74_source& source);
// Makes block `group` current and returns its compare length, or -1 (block unchanged) outside 0-3.
int select_block74(block74_table& table, int group);
// Bit 1 of the current block's flags: the insurer key puts the subgroup first (2), else 0.
int get_block74_flag2(const block74_table& table);

// The code of a value in list j, k, l or y of the current block: '0' + its code, '0' when the value is
// not listed, 0 for another letter.
char lookup_block74_code(const block74_table& table, char letter, std::int16_t value);

// The case class 0-14 from the record type and field 4239, or -1 when the combination has none.
int case_class_of(std::int16_t record_type, std::int16_t case_kind);

// Fills the key's fields after its text and writes the block's name position and compare length into
// the case; -1 when the case has no class (the fields before the class are filled all the same).
int convert_case_rec(const block74_table& table, case_key& key, case_rec& c);
// Clears the key and builds it by the current block's layout; -1 (key text all zero) without a class.
int build_case_key(const block74_table& table, case_key& key, case_rec& c);
// The case line of a key.
void build_case_line(const block74_table& table, case_line& line, const case_key& key, const case_rec& c);
// Bytes 50-60 of the key's case line (distance, status, insurer, subgroup, class characters) and key
// bytes 62-69: a case's tail as the lists of a case take it.
inline constexpr std::size_t case_tail_size = 19;
using case_tail = std::array<char, case_tail_size>;
void build_case_tail(const block74_table& table, case_tail& tail, const case_key& key);
// The case of a key: what convert_case_rec took into it, the record type and field 4239 of its class,
// and the name and first name from its text; the quarter is not restored.
void unconvert_case_key(const block74_table& table, case_rec& c, const case_key& key);
// Folded comparison of two keys over the current block's compare length.
int compare_case_keys(const block74_table& table, const case_key& a, const case_key& b);

// Date number JJJJMMTT of a TTMMJJJJ text; 0 unless the text is all digits and at least eight long.
std::int32_t parse_date_long(std::string_view text);
// Quarter number year * 10 + quarter of a QJJJJ text; 0 unless all digits and at least five long.
std::int16_t parse_quarter(std::string_view text);
// The TTMMJJJJ text of a date number, and the QJJJJ text of a quarter number.
std::string format_date_long(std::int32_t n);
std::string format_quarter(std::int16_t n);
// The number of quarters from quarter number b to quarter number a.
int diff_quarters(int a, int b);

}  // namespace zor10
