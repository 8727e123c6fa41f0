// The numbers of the messages that the checker raises from section "ER" of the rule-table file.
#pragma once

namespace zor10::msg {

inline constexpr int aborted = 1;            // the data set was aborted
inline constexpr int no_data_file = 2;       // no first volume found
inline constexpr int insert_volume = 3;      // volume %s missing
inline constexpr int data_set_end = 4;       // end of the data set
inline constexpr int header_incomplete = 5;  // header data missing before the first case
inline constexpr int cannot_open_file = 7;   // file %s cannot be opened or written
inline constexpr int field_type = 8;
inline constexpr int declared_length = 9;
inline constexpr int too_short = 10;
inline constexpr int too_long = 11;
inline constexpr int foreign_char = 12;
inline constexpr int record_order = 13;
inline constexpr int unknown_field = 14;
inline constexpr int foreign_field = 15;
inline constexpr int field_order = 16;
inline constexpr int record_incomplete = 17;
inline constexpr int empty_field = 18;
inline constexpr int record_length = 19;
inline constexpr int package_length = 20;
inline constexpr int field_missing = 21;
inline constexpr int field_not_once = 22;
inline constexpr int partner_count = 23;
inline constexpr int billing_kind = 24;
inline constexpr int volume_counter = 25;
inline constexpr int not_a_field_line = 26;
inline constexpr int index_full = 27;
inline constexpr int temp_create = 28;
inline constexpr int temp_write = 29;
inline constexpr int temp_read = 30;
inline constexpr int insurer_value = 31;
inline constexpr int volume_number = 32;
inline constexpr int case_total = 33;
inline constexpr int insurer_unknown = 34;
inline constexpr int insurer_total = 35;
inline constexpr int insurer_unlisted = 36;
inline constexpr int ik_not_listed = 37;
inline constexpr int ik_not_used = 38;
inline constexpr int physician_changed = 39;
inline constexpr int physician_config = 40;
inline constexpr int value_not_collected = 41;
inline constexpr int parts_incomplete = 42;
inline constexpr int parts_count = 43;
inline constexpr int case_order = 44;
inline constexpr int part_too_many = 45;
inline constexpr int part_number = 46;
inline constexpr int part_person = 47;
inline constexpr int part_insurer = 48;
inline constexpr int part_class = 49;
inline constexpr int list_file = 50;
inline constexpr int part_total = 54;
inline constexpr int other_quarter_missing = 55;

}  // namespace zor10::msg
