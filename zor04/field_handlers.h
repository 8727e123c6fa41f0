// The field handlers: small functions that take a field's value into the state of the check run (the
// practice data, the announced totals, the insurer table, the header values and the current case), and
// the end-of-record comparisons of what was announced (SOLL) with what was counted (IST).
#pragma once

#include <span>
#include <string_view>

#include "zor04/check_state.h"

namespace zor04 {

// A handler gets the field number, the trimmed content and the field's row; it may rewrite the field
// line that the format and rule checks read afterwards.
using FieldHandler = void (*)(CheckContext& ctx, int field, std::string_view content,
                              const RecordFieldEntry& row);

// The handlers by the slot that a field's row names.
std::span<const FieldHandler, field_handler_slots> field_handlers();

// Starts a check run with nothing of the run before: insurer table, totals, header values, case and
// practice data.
void reset_check_state(CheckContext& ctx);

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

// Shows the kept doctor name and number on the main screen and hands them to the practice data.
void show_practice_mask(CheckContext& ctx);

}  // namespace zor04
