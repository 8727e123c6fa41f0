// Whole runs of both programs inside a fuzz target: a private working directory that holds a small
// clean practice, one of whose files the fuzzer has damaged, and the program started on it as from
// its command line, with keys as from a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/sample_sets.h"

namespace fuzz_support {

// The practices the targets start from (built once) and which their seeds are made of.
const test_support::sample_files& zor10_practice();
const test_support::sample_files& zor04_practice();

// Empties the process's private working directory (made on the first call, and changed into), writes
// the practice into it with the file `damaged` replaced by `bytes`, and resets the host layer.
void prepare(const test_support::sample_files& practice, const std::string& damaged, std::string_view bytes);

// ZOR10 as "zor10 -c ZOR.CFG"; returns its exit code.
int run_zor10();
// ZOR04 as "zor04 ZOR.CFG" with the keys given; returns its exit code.
int run_zor04(std::string_view keys);

// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz_support
