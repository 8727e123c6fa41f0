// The lists after a check run: the prompt, and on F2 a second pass over the diskette set into three
// work files, their sorts, the linking of one patient's cases, and the Sortierliste, the Klammerliste
// and the case summaries printed through the form file.
#pragma once

#include "zor04/program.h"

namespace zor04 {

// The lists prompt and, on F2, a whole list run; its work files are gone afterwards. Returns 0.
int run_lists(Program& program);

}  // namespace zor04
