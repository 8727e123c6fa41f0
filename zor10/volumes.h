// Finding the first volume of a data set by its name pattern, opening volume after volume (with the
// insert prompt when one is missing) and starting the data set at its first volume, and the line
// reader with one line of push-back through which the record reader reads a volume.
#pragma once

#include <string_view>

namespace zor10 {

struct checker;

// 0 when the first volume of a data set was found (name, character check and billing kind set); -1
// when none was found or a disk error was answered with abort.
int find_input_file(checker& c);
// The billing kind of a data file name's extension: GES 0, PKA 1, EKK 2, SKT 3, any other 0.
int group_of_name(std::string_view name);
// Opens the next volume and, at the first, starts the data set; 0, or -1.
int open_volume(checker& c);
void close_volume(checker& c);

// The next line (the pushed-back one first), at most data_line_size - 1 characters; false at the end.
bool read_data_line(checker& c, std::string_view& line);
// Pushes a line back; false when one is already pushed back.
bool push_back_line(checker& c, std::string_view line);

}  // namespace zor10
