// ZOR04 with a damaged printer translation table, loaded at start-up and used by every output.
#include "fuzz/whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::prepare(fuzz_support::zor04_practice(), "DRUCK.TAB", fuzz_support::as_text(data, size));
    fuzz_support::run_zor04("\eOQ\eOQ\e");
    return 0;
}
