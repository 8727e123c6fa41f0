// The checker's run: start-up (options, configuration, the rule-table file and its four sections, the
// screen), then data set after data set until the operator leaves or a single named file has been
// checked. The status of the last data set is the exit code: 0 accepted, 1 rejected, 2 aborted; 1 also
// for any start-up failure.
#pragma once

#include "zor10/checker.h"
#include "zor10/data_set.h"

namespace zor10 {

// The whole program; returns its exit code.
int zor10_main(int argc, char** argv);

// Removes the insurer index's temporary files, closes the case summaries' hook and restores the screen.
void end_program(checker& c);

}  // namespace zor10
