// The check of one record: its type against the grammar, each line against the field order and its
// field's format and checks, its end and mandatory fields, the checks of particular record types
// (package header, insurer record, case order and multi-part cases), and then its rules.
#pragma once

#include <cstdint>

namespace zor10 {

struct checker;

// 0 to go on, -1 to end the data set.
int verify_record(checker& c, int record_type);
// Redraws the counters; `count_before` is the error count at the record's start, -1 for the final
// redraw of a volume.
void update_counters(checker& c, std::int32_t count_before);
// For every case record while a multi-part case is open, before the record is checked.
void check_multipart(checker& c);
// Called after each record's checks; does nothing and returns 0.
int hook_record(std::int16_t record_type);

}  // namespace zor10
