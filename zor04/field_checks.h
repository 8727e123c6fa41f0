// The field check engine: one field line of the current record against its field format, through the
// rule checks that the format names or the plain format test; the fee-number justifications; repeated
// service dates; and the state the rules read: the record's context mask, its kind of case and the
// values remembered from the header records.
#pragma once

#include <cstdint>
#include <string_view>

#include "zor04/check_state.h"
#include "zor04/rule_checks.h"

namespace zor04 {

// The current field content as the format and rule checks read it: the field line from its 8th
// character on, blanks included.
std::string_view current_field_content(const CurrentRecord& record);

// What the rule checks of the current record may read.
RuleEnv rule_env(const CheckContext& ctx);

// The kind of case of the current record: 0101 is 0, 0103 is 7, else by field 4239.
int classify_case(const line_table& lines, int record_type);

// Sets the current record's context mask: by record type, for a case by its insurer's group and its
// kind of case. Called once per record before its first field is checked.
void set_rule_context(CheckContext& ctx, int record_type);

// Remembers fields 1101, 9104, 9205 and 9206 for the cross-field rules; other fields change nothing.
void remember_header_field(header_values& headers, int field, std::string_view content);

// All header values unseen (-1), as at the start of a run.
void reset_header_fields(header_values& headers);

// Reports message 47 for every pair of equal service dates (5000) of the current record.
void check_duplicate_dates(CheckContext& ctx);

// For the 5001 line at `line`: reports message 49 when the justifications that its fee number
// requires do not follow it.
void check_gnr_justification(CheckContext& ctx, std::string_view content, int line);

// Checks the current field content against field format `format_row`; `line` is the line's index
// (it matters for field 5001). Reports messages 44, 45 and 49.
void check_field(CheckContext& ctx, int format_row, int line);

}  // namespace zor04
