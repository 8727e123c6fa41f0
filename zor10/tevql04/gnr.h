// Fee numbers (GNR, field 5001): their signed 32-bit code, the data set's table of the fee numbers met
// with its sorted index, and the permitted suffix letters collected from the practice record.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zor10/tevql04/rule_file.h"

namespace zor10 {

// Bits 15-31 the number 1-9999, bits 10-14 a leading letter, bits 5-9 and 0-4 up to two trailing
// letters. Codes compare as signed numbers: by number, then leading letter, then trailing letters.
using gnr_code = std::int32_t;
inline constexpr gnr_code invalid_gnr = -1;

// The code of a fee-number text, or invalid_gnr. Letters a-z count as A-Z.
gnr_code encode_gnr(std::string_view text);
// The text of a code: empty for 0, else leading letter, number, trailing letters. At most 8 bytes of it
// are kept in a table row.
struct gnr_text {
    std::array<char, 16> bytes{};
    std::string_view view() const;
};
gnr_text decode_gnr(gnr_code code);

// One fee number of the data set. The counters and point values are never filled, so they stay 0.
struct gnr_slot {
    std::array<char, 8> text{};  // as registered, at most 8 bytes, zero-padded
    gnr_code code = 0;
    std::int16_t word = 0;
    std::array<std::uint8_t, 5> counters{};
    std::int32_t points = 0;      // for case classes 0-7 and 10-14
    std::int32_t points_8_9 = 0;  // for case classes 8 and 9
    std::array<std::uint8_t, 3> extra{};
};

// The point value of a fee number that applies in case class `case_class`: case classes 8 and 9 take
// the second.
inline std::int32_t points_of(const gnr_slot& slot, int case_class) {
    return case_class == 8 || case_class == 9 ? slot.points_8_9 : slot.points;
}

// The fee numbers of one data set, rows in the order they were added; index positions in ascending code
// order, each holding row * 2 plus the seen bit (met in a record's services). It grows as needed.
struct gnr_register {
    std::vector<gnr_slot> rows;
    std::vector<std::uint32_t> gnr_index;
    // Fee-number texts of up to 8 bytes met in the data set's services, with their rows: a text met
    // again needs neither encoding nor a search, as its row exists and its seen bit is set.
    struct known_text {
        std::uint64_t key = 0;  // the text's bytes; 0 for an empty slot
        int row = -1;
    };
    std::array<known_text, 256> known{};

    gnr_register();
    int count() const { return static_cast<int>(rows.size()); }
    bool seen(int position) const { return (gnr_index[static_cast<std::size_t>(position)] & 1u) != 0; }
    int row_at(int position) const {
        return static_cast<int>(gnr_index[static_cast<std::size_t>(position)] >> 1);
    }
};

// Empties the table; the start of a data set.
void reset_gnr_register(gnr_register& reg);
// The index position of the code, or the complement of where it belongs (negative).
int search_gnr(const gnr_register& reg, gnr_code code);
// The row of the code, added when it is new (its text from decode_gnr when `text` is empty and not
// given). A non-zero mark sets the seen bit.
int add_gnr(gnr_register& reg, gnr_code code, const std::string_view* text, int mark);
// A fee-number text longer than this is cut before it is read.
inline constexpr std::size_t gnr_work_limit = 119;

// A fee-number text of a record's services, without its suffix and without a zero byte: its row, added
// and marked seen as add_gnr (code, text, 1) does with the text upper-cased, or -1 when the text is no
// valid fee number.
int register_gnr_text(gnr_register& reg, std::string_view text);

// The permitted suffix letters: up to 33, a blank standing for a fee number without suffix.
struct suffix_list {
    std::array<char, 34> letters{};
    std::int16_t count = 0;
};

// c = 0 empties the list. Any other c is added, after message 51 (label of field 207, the letter) for
// every equal letter already there; a 34th letter replaces the 33rd.
int add_suffix_letter(suffix_list& list, const reporter& out, char c);
// 0 when c is permitted (a blank always is while the list is empty), else message 52 (label of field
// 5001, the character) and -1.
int check_suffix_letter(const suffix_list& list, const reporter& out, char c);
// The same, asked for every fee number of a record: most have no suffix while the list is empty.
inline int check_suffix(const suffix_list& list, const reporter& out, char c) {
    return c == ' ' && list.count == 0 ? 0 : check_suffix_letter(list, out, c);
}

// Messages the fee-number bookkeeping raises.
namespace msg {
inline constexpr int suffix_twice = 51;
inline constexpr int suffix_not_permitted = 52;
}  // namespace msg

}  // namespace zor10
