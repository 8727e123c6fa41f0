/*
 * Keeps insurers in order of arrival and finds them by key through a sorted index beside the rows.
 * A look-up searches the indexed part by halving and then walks the rows added since, so it is
 * right before, between and after calls that rebuild the index.
 */
#include "zor04/insurer_table.h"

#include <algorithm>

#include "lib/format.h"

namespace zor04 {

void clear_insurers(InsurerTable& table) {
    table.rows.fill(insurer_row{});
    table.count = 0;
    // With no row indexed and a count of 0, nothing in by_key is read, so its old entries can
    // stay.
    table.indexed = 0;
    table.current = -1;
    table.renumber_table.fill(0);
    table.renumber_count = 0;
    table.ktug_seen = true;
    table.full = false;
}

void set_kasse_key(InsurerTable& table, int row, std::int32_t kasse_key) {
    table.rows[static_cast<std::size_t>(row)].kasse_key = kasse_key;
    // The sorted copy still has the old key, so the whole index is dropped; look-ups walk the rows
    // until it is rebuilt.
    if (row < table.indexed) table.indexed = 0;
}

void index_insurers(InsurerTable& table) {
    const auto n = static_cast<std::size_t>(table.count);
    for (std::size_t i = 0; i < n; ++i)
        table.by_key[i] = {table.rows[i].kasse_key, static_cast<std::int16_t>(i)};
    std::sort(table.by_key.begin(), table.by_key.begin() + static_cast<std::ptrdiff_t>(n),
              [](const KeyedRow& a, const KeyedRow& b) {
                  // Equal keys are ordered by row, so that the lower bound in find_insurer lands
                  // on the earliest one: with key 500 in rows 2 and 7, it gives 2.
                  return a.kasse_key != b.kasse_key ? a.kasse_key < b.kasse_key : a.row < b.row;
              });
    table.indexed = table.count;
}

int find_insurer(const InsurerTable& table, std::int32_t kasse_key) {
    // Every row of the index comes before the rows added since, so a row found there is the first.
    const auto indexed = table.by_key.begin() + table.indexed;
    const auto it = std::lower_bound(table.by_key.begin(), indexed, kasse_key,
                                     [](const KeyedRow& e, std::int32_t key) { return e.kasse_key < key; });
    if (it != indexed && it->kasse_key == kasse_key) return it->row;
    for (int i = table.indexed; i < table.count; ++i) {
        if (table.rows[static_cast<std::size_t>(i)].kasse_key == kasse_key) return i;
    }
    return -1;
}

int get_insurer_group(const InsurerTable& table, std::int32_t kasse_key) {
    const int row = find_insurer(table, kasse_key);
    if (row < 0) return 0;
    const int group = table.rows[static_cast<std::size_t>(row)].insurer_group;
    // A 2006 above 3 without a 2007 of 1-3 would point outside the context masks.
    return group >= 0 && group <= 3 ? group : 0;
}

int renumbered_position(const InsurerTable& table, std::int32_t insurer_number) {
    for (int i = 0; i < table.renumber_count; ++i) {
        // Positions start at 1, which leaves 0 free to mean not found.
        if (table.renumber_table[static_cast<std::size_t>(i)] == insurer_number) return i + 1;
    }
    return 0;
}

std::string_view format_insurer_number(std::span<char> dest, std::int32_t kasse_key) {
    // Key 10705 splits into 107 and 5 and prints as "00107/05".
    const std::size_t n = format_to(dest, "%05ld/%02ld", {kasse_key / 100, kasse_key % 100});
    return {dest.data(), n};
}

int compare_table_key(std::int32_t a, std::int32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace zor04
