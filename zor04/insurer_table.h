// The insurer table of a check run: one row per insurer that record 0012 announces, with the announced
// cases per insured status and the cases counted into it, and the renumbering of insurer numbers that
// have more than five digits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zor04 {

inline constexpr int max_insurers = 1300;
inline constexpr std::int32_t largest_insurer_number = 99999;

// Insured status M, F, R.
inline constexpr int status_count = 3;

struct InsurerCounts {
    std::int16_t ist_ambulant = 0;
    std::int16_t ist_stationary = 0;
    std::int16_t soll = 0;
};

struct insurer_row {
    std::int32_t kasse_key = 0;  // insurer number * 100 + Kostenträgeruntergruppe
    std::array<InsurerCounts, status_count> counts{};
    std::int16_t insurer_group = 0;  // 0-3 once the 0012 record has ended
};

// An entry of the table's key index.
struct KeyedRow {
    std::int32_t kasse_key = 0;
    std::int16_t row = 0;
};

struct InsurerTable {
    std::array<insurer_row, max_insurers> rows{};
    int count = 0;
    // Rows 0 to indexed - 1 ordered by key, and by row for equal keys, so that a case finds its insurer
    // without a walk over every row; rows added since are looked at one by one.
    std::array<KeyedRow, max_insurers> by_key{};
    int indexed = 0;
    int current = -1;  // the row the 0012 fields fill; during a case, the case's insurer (-1 none)
    // Insurer numbers above 99,999 in the order the 0012 record brought them; the k-th becomes k.
    std::array<std::int32_t, max_insurers> renumber_table{};
    int renumber_count = 0;
    bool ktug_seen = true;  // the current insurer has its field 2008
    bool full = false;      // an insurer beyond the last row came: its fields and all later ones are refused
};

// The key of an insurer: its number × 100 + its subgroup, in 32 bits that wrap as the data's home
// machine computes them, so that no content of a data file makes the sum overflow.
constexpr std::int32_t make_kasse_key(std::int32_t insurer_number, std::int32_t subgroup) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(insurer_number) * 100u +
                                     static_cast<std::uint32_t>(subgroup));
}

// The row that the 0012 fields fill, or during a case the case's insurer; none when there is no such row.
inline insurer_row* current_row(InsurerTable& table) {
    return table.current >= 0 ? &table.rows[static_cast<std::size_t>(table.current)] : nullptr;
}

// Empties the table.
void clear_insurers(InsurerTable& table);

// Gives a row its key. A row that the index holds leaves it with all others, until the next
// index_insurers.
void set_kasse_key(InsurerTable& table, int row, std::int32_t kasse_key);

// Orders the rows by key for the look-ups; called when a record 0012 has ended.
void index_insurers(InsurerTable& table);

// The first row with that key, or -1.
int find_insurer(const InsurerTable& table, std::int32_t kasse_key);

// The insurer group of the first row with that key: 0 when there is none, and 0 for a group that
// lies outside 0-3.
int get_insurer_group(const InsurerTable& table, std::int32_t kasse_key);

// The position (from 1) of an insurer number in the renumbering, or 0 when it is not there.
int renumbered_position(const InsurerTable& table, std::int32_t insurer_number);

// Writes "%05ld/%02ld": the insurer number and the Kostenträgeruntergruppe of a key (12345/01).
std::string_view format_insurer_number(std::span<char> dest, std::int32_t kasse_key);

// -1, 0 or 1 as a is below, equal to or above b.
int compare_table_key(std::int32_t a, std::int32_t b);

}  // namespace zor04
