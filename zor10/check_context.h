// What the record and field checks work on: the state that a data set accumulates and the state that
// lives from one data set to the next, and the check context, which hands a check those and the parts
// of the run that it reads or reports to.
#pragma once

#include <array>
#include <cstdint>

#include "zor10/case_keys.h"
#include "zor10/grammar.h"
#include "zor10/insurer_ops.h"
#include "zor10/reporter.h"
#include "zor10/settings.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rules.h"
#include "zor10/volumes.h"

namespace zor10 {

// What a data set accumulates; reset at its start.
struct dataset_state {
    std::int32_t checked_cases = 0;
    std::int32_t faulty_cases = 0;
    std::int32_t ambulant_cases = 0;
    std::int32_t stationary_cases = 0;
    std::int16_t package_quarter = 0;
    std::int16_t parts_expected = 0;
    std::int16_t parts_seen = 0;
    case_key prev_case_key{};
    case_key current_key{};
    case_line current_case_line{};
    case_line first_part_line{};
    std::array<std::int16_t, 3> collected_values{-1, -1, -1};
    std::int32_t package_length_sum = 0;
    std::int32_t package_length_declared = 0;
    case_rec current_case;
};

// What lives from one data set to the next.
struct carried_state {
    std::int32_t case_group_count = 1;
    std::int32_t physician_ref = 0;
    std::int32_t part_count_kept = 0;
    // Set by a practice record, cleared by the next insurer record, whichever data set it is in.
    bool insurer_flush_pending = false;
    // What the empty hooks keep; nothing reads it.
    std::int32_t kept_long = 0;
    std::uint8_t kept_parts_count = 0;  // low byte of 8110
    std::uint8_t kept_part_number = 0;  // low byte of 8111
};

// The empty hooks' storage: keeps a 32-bit value, and the low byte of a value of field 8110 or 8111
// (any other field is ignored).
inline void keep_long_value(carried_state& kept, std::int32_t value) {
    kept.kept_long = value;
}
inline void keep_part_value(carried_state& kept, int field_number, int value) {
    if (field_number == field::parts_count) kept.kept_parts_count = static_cast<std::uint8_t>(value);
    if (field_number == field::part_number) kept.kept_part_number = static_cast<std::uint8_t>(value);
}

// Everything the check of a record reads and writes, owned by the run.
struct check_context {
    const settings& config;
    message_context& messages;
    const volume_state& volume;
    record& current_record;
    const grammar& record_grammar;
    grammar_state& grammar_position;
    block74_table& case_layouts;
    dataset_state& data_set;
    carried_state& carried;
    insurer_context& insurers;
    rule_engine& rule_machine;
    const reporter& rule_reporter;
};

}  // namespace zor10
