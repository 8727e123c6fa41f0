// ZOR10 with a damaged data set under a sound rule table.
#include "fuzz/whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::prepare(fuzz_support::zor10_practice(), test_support::zor10_sample_data,
                          fuzz_support::as_text(data, size));
    fuzz_support::run_zor10();
    return 0;
}
