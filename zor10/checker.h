// The state of a run of the checker, grouped by lifetime: what the program loaded at start-up, what a
// data set accumulates, the open volume, and the record being checked. One run owns one of these.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "zor10/case_keys.h"
#include "zor10/grammar.h"
#include "zor10/insurers.h"
#include "zor10/reports.h"
#include "zor10/settings.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rule_file.h"
#include "zor10/tevql04/rules.h"

namespace zor10 {

// run_state: 0 before a data set's first volume, 1-99 the open volume, single_file_base and above in
// single-file mode.
inline constexpr int single_file_base = 100;

// Longest line the line reader returns (a longer one arrives in pieces), and the push-back buffer.
inline constexpr std::size_t data_line_size = 1024;
inline constexpr std::size_t pushback_size = 2048;

struct volume_state {
    host::File input;
    std::int32_t line_count = 0;
    std::array<char, pushback_size> pushback{};
    std::size_t pushback_length = 0;
    bool pushed = false;
    std::array<char, input_name_length + 1> input_name{};
    std::string input_path;
    bool end_of_volume = false;
    int billing_kind = 0;
    bool charset_check = false;
    std::array<char, data_line_size> line{};

    std::string_view name() const { return {input_name.data(), std::string_view(input_name.data()).size()}; }
};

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
    // A report file failed to be written or closed: the data set counts as aborted.
    bool report_failed = false;
    // The protocol (0) and the case-summary file (1) once their failure was reported.
    std::array<bool, 2> failed_files{};
    // The volumes of the data set, which no output of the run may touch until the data set ends.
    std::vector<host::InputGuard> volume_guards;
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
    std::uint8_t kept_8110 = 0;
    std::uint8_t kept_8111 = 0;
};

struct checker {
    settings cfg;
    // The configuration and the rule-table file, which no output of the run may touch.
    host::InputGuard config_guard;
    host::InputGuard table_guard;
    rule_file file;
    msg_table er;
    msg_table bv;
    grammar sf;
    block74_table keys;
    rule_engine rules;
    reporter rule_reporter;

    int run_state = 0;
    int dataset_status = 2;
    error_counts errors;
    dataset_state ds;
    carried_state carried;
    reports out;
    volume_state vol;
    insurer_index kas;
    record rec;
    // Set while a message is being reported, so that a failure it causes is reported after it.
    bool reporting = false;

    // The volume number that the checks compare: single-file mode counts as volume 1.
    int volume_number() const { return run_state < single_file_base ? run_state : 1; }
};

}  // namespace zor10
