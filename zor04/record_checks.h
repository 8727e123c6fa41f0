// The checks of one record as a whole and line by line: its type's field list, its declared record
// length, every line's declared length and content, every field through its handler and its format
// and rule checks, and at its end the mandatory, repeated and incomplete fields.
#pragma once

#include <cstdint>

#include "zor04/check_state.h"

namespace zor04 {

// Checks the current record (ctx.record.lines) of the given type. -1 when the type has no field list
// (message 2 has been reported), else 0.
int check_one_record(CheckContext& ctx, std::int16_t record_type);

// Makes the type's field list current with all counts 0; -1 with message 2 when there is none (the
// previous list stays current).
int select_record_type(CheckContext& ctx, int record_type);

// One field line: looked up in the current list (message 9 when it is not there), handled, checked
// and counted.
void dispatch_field(CheckContext& ctx, int field, int line);

// Messages 16 and 10 for missing mandatory fields, 33 for fields that occur too often.
void check_field_presence(CheckContext& ctx);

}  // namespace zor04
