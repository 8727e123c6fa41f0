// ZOR10 with a damaged rule-table file: start-up binds the sections, the rules run over a clean data set.
#include "fuzz/whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::prepare(fuzz_support::zor10_practice(), "QLM.TAB", fuzz_support::as_text(data, size));
    fuzz_support::run_zor10();
    return 0;
}
