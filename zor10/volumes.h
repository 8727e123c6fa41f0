// Finding the first volume of a data set by its name pattern, naming and opening volume after volume,
// and the line reader with one line of push-back through which the record reader reads a volume.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "zor10/settings.h"

namespace zor10 {

// Longest line the line reader returns (a longer one arrives in pieces).
inline constexpr std::size_t data_line_size = 1024;

// The volume in hand: its name and file, the line reader's count and push-back, and what its name says
// about the data set (billing kind, whether the character set is checked). Lives for one volume, except
// the name, whose volume digits the next volume overwrites.
struct volume_state {
    host::File input;
    std::int32_t line_count = 0;
    // The line read last stays in `line` until the next read; pushing it back only marks it.
    std::size_t line_length = 0;
    bool pushed = false;
    std::array<char, input_name_length + 1> input_name{};
    std::string input_path;
    bool end_of_volume = false;
    int billing_kind = 0;
    bool charset_check = false;
    std::array<char, data_line_size> line{};

    std::string_view name() const { return {input_name.data(), std::string_view(input_name.data()).size()}; }
};

// Empties the push-back buffer.
inline void clear_pushback(volume_state& v) {
    v.pushed = false;
}

// What the search asks after each name it did not find: 0 to go on, 1 after a disk error (the search
// starts over), -1 when one was answered with abort.
using disk_poll = int (*)();

// 0 when the first volume of a data set was found under the drive of `config` (name, character check
// and billing kind set); -1 when none was found or `poll_disk_error` answered abort.
int find_input_file(const settings& config, volume_state& v, disk_poll poll_disk_error);
// The billing kind of a data file name's extension: GES 0, PKA 1, EKK 2, SKT 3, any other 0.
int get_group_of_name(std::string_view name);
// Counts the next volume in `run_state` and sets its name and its path below `drive`, with the line
// reader emptied.
void next_volume(volume_state& v, int& run_state, std::string_view drive);
// Opens the file of the volume named last; false when it is not there.
bool open_volume_file(volume_state& v);
void close_volume(volume_state& v);

// The next line (the pushed-back one first), at most data_line_size - 1 characters; false at the end.
bool read_data_line(volume_state& v, std::string_view& line);
// Pushes back the line read last; false when one is already pushed back.
bool push_back_line(volume_state& v);

}  // namespace zor10
