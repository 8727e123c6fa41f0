// The key decoder with any bytes from a pipe: terminal sequences, German letters, broken and unknown
// sequences, read key by key through the library as the programs read them, until the end of input.
#include "fuzz/whole_run.h"
#include "lib/keyboard.h"
#include "platform/keyboard.h"
#include "platform/testing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::testing::reset();
    host::testing::set_keys(fuzz_support::as_text(data, size));
    // Every key takes at least one byte and gives at most two key bytes, so this bounds a sound decoder.
    for (std::size_t n = 0; n <= 2 * size + 2 && !host::input_ended(); ++n) get_key();
    if (!host::input_ended()) __builtin_trap();
    return 0;
}
