// Writes a large practice for the benchmark: `bench_make_sets zor10|zor04 CASES FOLDER [--shape
// SHAPE]`. The folder receives the configuration, the tables and the data; the data files lie below
// FOLDER/data (ZOR10) or FOLDER/A (ZOR04, the drive A:). The shape varies what real quarters vary; the
// default is the plain clean practice.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tests/support/sample_sets.h"

namespace {

struct shape_row {
    std::string_view name;
    bool zor10;  // whether ZOR10's data can take it
    test_support::sample_shape shape;
};

test_support::sample_shape make_shape(void (*set)(test_support::sample_shape&)) {
    test_support::sample_shape s;
    set(s);
    return s;
}

const std::array<shape_row, 8> shapes = {{
    {"plain", true, {}},
    // Only ZOR04 reads 7-bit texts; ZOR10's data have no such form.
    {"7bit", false, make_shape([](test_support::sample_shape& s) { s.seven_bit = true; })},
    {"volumes", true, make_shape([](test_support::sample_shape& s) { s.volumes = 4; })},
    {"insurers-many", true, make_shape([](test_support::sample_shape& s) { s.insurers = 500; })},
    {"insurers-few", true, make_shape([](test_support::sample_shape& s) { s.insurers = 2; })},
    {"linked", true, make_shape([](test_support::sample_shape& s) { s.quarters = 3; })},
    {"long", true, make_shape([](test_support::sample_shape& s) {
         s.long_names = true;
         s.days = 10;
         s.fees_per_day = 4;
     })},
    {"faults", true, make_shape([](test_support::sample_shape& s) { s.faulty_every = 10; })},
}};

int usage() {
    std::fputs("usage: bench_make_sets zor10|zor04 CASES FOLDER [--shape SHAPE]\nshapes:", stderr);
    for (const shape_row& row : shapes)
        std::fprintf(stderr, " %.*s", static_cast<int>(row.name.size()), row.name.data());
    std::fputs("\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::string_view(argv[4]) == "--shape")) return usage();
    const std::string_view program = argv[1];
    const int cases = std::atoi(argv[2]);
    const std::filesystem::path folder = argv[3];
    if (cases <= 0 || (program != "zor10" && program != "zor04")) {
        std::fputs("bench_make_sets: give zor10 or zor04 and a positive number of cases\n", stderr);
        return 2;
    }
    const std::string_view shape_name = argc == 6 ? argv[5] : "plain";
    const shape_row* shape = nullptr;
    for (const shape_row& row : shapes) {
        if (row.name == shape_name) shape = &row;
    }
    if (!shape) return usage();
    if (program == "zor10" && !shape->zor10) {
        std::fprintf(stderr, "bench_make_sets: ZOR10 has no shape %s\n", argv[5]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const auto sample = program == "zor10" ? test_support::zor10_sample(cases, shape->shape)
                                           : test_support::zor04_sample(cases, shape->shape);
    test_support::write_sample(folder, sample);
    std::uintmax_t bytes = 0;
    for (const auto& [path, content] : sample.files) bytes += content.size();
    std::printf("%s: %d cases, %ju bytes in %zu files\n", argv[1], cases, bytes, sample.files.size());
    return 0;
}
