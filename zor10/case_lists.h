// The case summaries: per insurer the ambulant and then the stationary cases by status M, F and R, the
// cases of other quarters and the insurer's total, one list after the other in the one file named by
// "Fallzusammenstellung", each with its totals at the end.
#pragma once

#include <string>
#include <string_view>

#include "zor10/case_keys.h"
#include "zor10/insurer_ops.h"
#include "zor10/insurers.h"

namespace zor10 {

// One insurer's line of a list: key, name, the M, F and R counts and the other-quarter count (blank for
// 0), and the total. A count too wide for its column is printed whole, taking blanks from its left.
std::string format_insurer_line(std::string_view key, std::string_view name, const side_counts& s);

// Writes both lists of the insurers in the index into the file `file_name` (none when it is empty),
// each only when the data set had cases of its side; 0, or -1 when the file could not be opened.
int write_case_lists(insurer_context& c, std::string_view file_name, std::int32_t ambulant_cases,
                     std::int32_t stationary_cases);

// Hooks of the case summaries, which keep nothing of their own yet: each does nothing and returns 0.
// hook_case sees every keyed case with its key and line, hook_open the first volume of a data set
// opened, hook_close each end of a data set, whole or abandoned, and the end of the program.
int hook_case(const case_key& key, const case_line& line);
int hook_open();
int hook_close();

}  // namespace zor10
