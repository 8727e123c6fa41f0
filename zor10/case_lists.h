// The case summaries: per insurer the ambulant and then the stationary cases by status M, F and R, the
// cases of other quarters and the insurer's total, one list after the other in the one file named by
// "Fallzusammenstellung", each with its totals at the end.
#pragma once

namespace zor10 {

struct checker;

// Writes both lists; 0, or -1 when a list file could not be opened.
int write_case_lists(checker& c);

}  // namespace zor10
