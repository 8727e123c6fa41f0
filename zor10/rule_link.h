// Where the checker meets its rule interpreter: binding section "BV", the reset of a data set's
// fee-number table, the rule check of one record, and the permitted fee-number suffix letters.
#pragma once

namespace zor10 {

struct checker;

// Binds section "BV" and hands its message table to the reporter; -1 when it is missing or unusable.
int rules_bind(checker& c);
// At the start of every data set.
void rules_reset_dataset(checker& c);
// Runs the rules of the record type on the current record.
void rules_check_record(checker& c, int record_type);
// Adds a permitted suffix letter (0 empties the list).
void rules_add_suffix_letter(checker& c, char letter);

}  // namespace zor10
