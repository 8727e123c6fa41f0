// The operations on the insurer index during a check: starting and removing its temporary files,
// making the insurer of a record current, counting its cases and IK numbers, and comparing the insurer
// records with what the cases added up to.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "zor10/case_keys.h"
#include "zor10/insurers.h"
#include "zor10/reporter.h"
#include "zor10/tevql04/record.h"

namespace zor10 {

// The insurer index with where its failures are reported and the case-key block that lays out its keys.
struct insurer_context {
    insurer_index& index;
    message_context& messages;
    const block74_table& case_layouts;
};

// Empties the index and creates both temporary files in `tmp_dir`; -1 after message 28.
int open_insurer_temp(insurer_context& c, std::string_view tmp_dir);
// Closes and deletes both files.
void remove_insurer_temp(insurer_index& k);
// Makes the insurer named by the first fields a and b of the record current; -1 when a field is missing
// or the switch failed.
int select_insurer(insurer_context& c, const record& r, int field_a, int field_b);
// Writes back the insurer held in memory.
void flush_insurer(insurer_context& c);
// The index position of the insurer of fields a and b, or -1.
int lookup_insurer(insurer_context& c, const record& r, int field_a, int field_b);
// Marks the current insurer as having its insurer record and takes its name from field 2002.
int mark_insurer_seen(insurer_index& k, const record& r);
// Counts a case of the current insurer by its status and quarter (a later part of a multi-part case
// is not counted) and says on which side, for the data set's counts.
enum class case_side { none, ambulant, stationary };
case_side count_insurer_case(insurer_index& k, const record& r, int record_type,
                             std::int16_t package_quarter);
int add_insurer_ik(insurer_context& c, std::int32_t ik);
// The values that must be constant per insurer; `label` names the field in the messages. The listed
// value must also be one of those `collected` by field check 12.
int check_listed_value(insurer_context& c, std::span<const std::int16_t> collected, std::int16_t v,
                       std::string_view label);
int check_insurer_value(insurer_context& c, std::int16_t v, std::string_view label);
// The insurer record's fields 2006, 2007, 2011 and 2012 against what was kept and counted, and its IK
// lines against the IK numbers its cases used (which marks the lines it matched).
void compare_insurer_2006(insurer_context& c, const record& r);
void compare_insurer_2007(insurer_context& c, const record& r);
void compare_insurer_2011(insurer_context& c, const record& r);
void compare_insurer_2012(insurer_context& c, const record& r);
void compare_insurer_ik(insurer_context& c, record& r);
void check_unlisted_insurers(insurer_context& c);
// 0 starts at the first insurer, any other value steps on; loads it into memory; -1 at the end or after
// a read error.
int next_insurer(insurer_context& c, int step);
// The key of the insurer of fields a and b, or -1 when one is missing.
std::int32_t make_insurer_key(const insurer_context& c, const record& r, int field_a, int field_b);

}  // namespace zor10
