// ZOR04 with a damaged sort-order file: the lists choose their sort definition from it.
#include "fuzz/whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::prepare(fuzz_support::zor04_practice(), "SORT.CFG", fuzz_support::as_text(data, size));
    fuzz_support::run_zor04("\eOQ\eOQ\e");
    return 0;
}
