// Where the check stands in a data set: the volume counter and mode of the run, and the volume number
// that the checks compare and the messages name.
#pragma once

namespace zor10 {

// run_state: 0 before a data set's first volume, 1-99 the open volume, single_file_base and above in
// single-file mode.
inline constexpr int single_file_base = 100;

constexpr bool single_file_mode(int run_state) {
    return run_state >= single_file_base;
}

// The volume number that the checks compare: single-file mode counts as volume 1.
constexpr int volume_number(int run_state) {
    return single_file_mode(run_state) ? 1 : run_state;
}

}  // namespace zor10
