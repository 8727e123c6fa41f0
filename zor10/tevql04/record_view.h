// The record as the rules see it: its three parts (header, services, diagnoses), the case class of a
// case record, which fee-number row each fee-number line refers to, and services given with a
// multiplier expanded into as many fee-number lines.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zor10/tevql04/gnr.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rule_file.h"

namespace zor10 {

// Entry indexes of the record's parts: the header runs from `header` to services - 1, the services to
// diagnoses - 1, the diagnoses to `count`. A part that is absent starts at count + 1.
struct part_bounds {
    std::int16_t header = 2;
    std::int16_t services = 2;
    std::int16_t diagnoses = 2;
    std::int16_t count = 0;
};

// The view prepared before a record's rules run. The case class holds from one case record to the
// next; the fee-number rows belong to the current record.
struct record_view {
    part_bounds parts;
    std::int16_t case_class = 0;
    // Per field-table entry: the fee-number row of a registered 5001 line, or -1.
    std::array<std::int16_t, field_table_entries> gnr_of_field{};
    int gnr_written_end = 0;  // entries below this may hold something other than -1
    // Per field-table entry: the length of its content as a text (up to a zero byte inside it), measured
    // once per record so that the rules read contents without scanning them; 0 behind the count.
    std::array<std::uint16_t, field_table_entries> text_length{};
    int text_written_end = 0;

    record_view() { gnr_of_field.fill(-1); }
};

// No fee number: every word of gnr_of_field that the last record wrote goes back to -1.
void clear_gnr_of_field(record_view& view);

// Contents are read as texts: up to their length or a zero byte inside them, whichever comes first.
// The content of the first entry with field number `code`, or the empty text.
std::string_view get_value_by_code(const record& rec, int code);
// The content of entry i (1 <= i < field_table_entries; entries behind the count are empty).
std::string_view get_field_value(const record& rec, int i);

// Measures the texts of the record's entries, before anything reads them; the multiplier expansion
// copies the lengths along with the entries.
void measure_texts(const record& rec, record_view& view);
// The content of entry i as measured (0 <= i < field_table_entries): get_field_value without the scan.
inline std::string_view field_text(const record& rec, const record_view& view, int i) {
    return {rec.content.bytes.data() + rec.at(i).offset, view.text_length[static_cast<std::size_t>(i)]};
}

void compute_part_bounds(const record& rec, record_view& view);
// The class 0-14 from the record type and the first field 4239; case types 105-199 are class 0.
void set_case_class(const record& rec, record_view& view, int record_type);

// Registers the fee numbers of the current case record's services (its texts measured): checks each
// suffix letter, enters each valid fee number into the data set's table and notes its row. Leaves
// current_field at the last fee-number line, so that rule messages name it.
void register_gnrs(record& rec, record_view& view, gnr_register& reg, const suffix_list& suffixes,
                   const reporter& out);

// The 5001 entry that entry i belongs to, or 0.
int find_owner_gnr(const record& rec, int i);
// Expands the multiplier entry i: n - 1 copies of its fee-number line, cut to what the field table
// still holds. Returns the number inserted; `position` moves up with them when it lies behind the owner.
int expand_multiplier(record& rec, record_view& view, int i, int& position);
// Expands every multiplier of the record; returns the position after the expansions.
int expand_multipliers(record& rec, record_view& view, int position);

}  // namespace zor10
