// Where the checker meets its rule interpreter: binding section "BV", the reset of a data set's
// fee-number table, the rule check of one record, and the permitted fee-number suffix letters.
#pragma once

#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rule_file.h"
#include "zor10/tevql04/rules.h"

namespace zor10 {

// Binds section "BV" and hands its message table to the reporter; -1 when it is missing or unusable.
int rules_bind(const rule_file& file, rule_engine& engine, msg_table& rule_messages);
// At the start of every data set.
void rules_reset_dataset(rule_engine& engine);
// Runs the rules of the record type on the record.
void rules_check_record(rule_engine& engine, record& rec, const reporter& out, int record_type);
// Adds a permitted suffix letter (0 empties the list).
void rules_add_suffix_letter(rule_engine& engine, const reporter& out, char letter);

}  // namespace zor10
