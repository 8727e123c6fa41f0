// ZOR04 with a damaged diskette: the check, then every list.
#include "fuzz/whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::prepare(fuzz_support::zor04_practice(), test_support::zor04_sample_data,
                          fuzz_support::as_text(data, size));
    fuzz_support::run_zor04("\eOQ\eOQ\e");
    return 0;
}
