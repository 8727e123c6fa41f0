// The steps of the check around a record's fields: a case begun and counted into its insurer's row,
// the announced totals (SOLL) compared with the counted ones (IST) at the end of records 0012 and 0023,
// the practice shown at the end of record 0010, and the clean check reported once the data has ended.
#pragma once

#include <array>
#include <cstddef>

#include "zor04/check_state.h"

namespace zor04 {

// The start of a case record: its quarter, status, stationary flag and insurer row are reset.
void begin_case(CheckContext& ctx, int record_type);

// End-of-record processing: the practice on the screen (0010), the insurer totals (0012), the case
// totals (0023), and for a case its repeated dates and its count into its insurer's row.
void end_record(CheckContext& ctx, int record_type);

// Counts the current case into its insurer's row (when it has one and a status).
void count_case(CheckContext& ctx);

// Reports "(25) Daten ohne Fehler geprüft" under the heading of the closing 0023 and with its last
// line number, when that record ended without any message and nothing was reported since. Called once
// the closing 0021 has been checked.
void report_clean_check(CheckContext& ctx);

// The practice fields of the main screen: the doctor name and number, blank-padded to their widths.
inline constexpr std::size_t practice_name_width = 35, practice_number_width = 9;
struct PracticeMask {
    std::array<char, practice_name_width> name{};
    std::array<char, practice_number_width> number{};
};

// Puts the kept doctor name and number into the practice fields, cut to their widths.
void fill_practice_mask(const CheckState& state, PracticeMask& mask);

// Shows the kept doctor name and number on the main screen and hands them to the practice data.
void show_practice_mask(CheckContext& ctx);

}  // namespace zor04
