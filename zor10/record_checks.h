// The check of one record: its type against the grammar, each line against the field order and its
// field's format and checks, its end and mandatory fields, the checks of particular record types
// (package header, insurer record, case order and multi-part cases), and then its rules; and the
// bookkeeping that a record's type asks for as soon as it is read.
#pragma once

#include <cstdint>

#include "zor10/check_context.h"

namespace zor10 {

// As soon as a record of type t is read, before its check: a case is counted, closes an open
// multi-part case and makes its insurer current; a package trailer reports the insurers without an
// insurer record; an insurer record may write back the insurer in memory and ends a multi-part case; a
// practice record empties the permitted suffix letters.
void record_bookkeeping(check_context& c, int t);
// 0 to go on, -1 to end the data set.
int verify_record(check_context& c, int record_type);
// Redraws the counters; `count_before` is the error count at the record's start, -1 for the final
// redraw of a volume.
void update_counters(dataset_state& ds, std::int32_t err_count, std::int32_t count_before);
// For every case record while a multi-part case is open, before the record is checked.
void check_multipart(check_context& c);
// Called after each record's checks; does nothing and returns 0.
int hook_record(std::int16_t record_type);

}  // namespace zor10
