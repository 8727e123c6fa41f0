// Writes a large clean practice for the benchmark: `bench_make_sets zor10|zor04 CASES FOLDER`. The
// folder receives the configuration, the tables and the data; the data files lie below FOLDER/data
// (ZOR10) or FOLDER/A (ZOR04, the drive A:).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tests/support/sample_sets.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: bench_make_sets zor10|zor04 CASES FOLDER\n", stderr);
        return 2;
    }
    const std::string_view program = argv[1];
    const int cases = std::atoi(argv[2]);
    const std::filesystem::path folder = argv[3];
    if (cases <= 0 || (program != "zor10" && program != "zor04")) {
        std::fputs("bench_make_sets: give zor10 or zor04 and a positive number of cases\n", stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const auto sample =
        program == "zor10" ? test_support::zor10_sample(cases) : test_support::zor04_sample(cases);
    test_support::write_sample(folder, sample);
    std::uintmax_t bytes = 0;
    for (const auto& [path, content] : sample.files) bytes += content.size();
    std::printf("%s: %d cases, %ju bytes in %zu files\n", argv[1], cases, bytes, sample.files.size());
    return 0;
}
