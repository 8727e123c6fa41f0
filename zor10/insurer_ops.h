// The operations on the insurer index during a check: starting and removing its temporary files,
// making the insurer of a record current, counting its cases and IK numbers, and comparing the insurer
// records with what the cases added up to.
#pragma once

#include <cstdint>

#include "zor10/insurers.h"

namespace zor10 {

struct checker;

// Empties the index and creates both temporary files; -1 after message 28.
int open_insurer_temp(checker& c);
// Closes and deletes both files.
void remove_insurer_temp(checker& c);
// Makes the insurer named by the first fields a and b of the current record current; -1 when a field
// is missing or the switch failed.
int select_insurer(checker& c, int field_a, int field_b);
// Writes back the insurer held in memory.
void flush_insurer(checker& c);
// The index position of the insurer of fields a and b, or -1.
int lookup_insurer(checker& c, int field_a, int field_b);
int mark_insurer_seen(checker& c);
void count_insurer_case(checker& c, int record_type);
int add_insurer_ik(checker& c, std::int32_t ik);
int check_listed_value(checker& c, std::int16_t v);
int check_insurer_value(checker& c, std::int16_t v);
void compare_insurer_totals(checker& c);
void compare_insurer_ik(checker& c);
void check_unlisted_insurers(checker& c);
// 0 starts at the first insurer, any other value steps on; loads it into memory; -1 at the end or after
// a read error.
int next_insurer(checker& c, int step);
// The current insurer's key as text.
std::int32_t make_insurer_key(checker& c, int field_a, int field_b);

}  // namespace zor10
