// Turns an open volume into records: reads the lines of one record into the field table, builds its
// title, does the bookkeeping that its record type asks for as soon as it is known, and hands it to the
// record check; and reads a whole volume.
#pragma once

#include <string_view>

namespace zor10 {

struct checker;

// What load_record found.
enum class load_result {
    record,      // a record was read; its type is in the record
    volume_end,  // the volume ended properly after a volume trailer
    failed,      // no field-8000 line first, an improper end, or a record beyond the table's capacity
};

load_result load_record(checker& c);
// Reads and checks one record; -1 when the data set must end, 0 at the end of the volume, 1 otherwise.
int process_record(checker& c);
// Opens the next volume, reads and checks all its records, closes it; 0, or -1.
int check_volume(checker& c);

// The field number of a line (characters 4-7 when its first seven are digits), else 0.
int get_field_code(std::string_view line);
// The content length: up to the first CR within the first 1000 characters, else everything behind
// character 7.
int get_content_len(std::string_view line);

}  // namespace zor10
