// Writes a large practice for the benchmark: `bench_make_sets zor10|zor04 CASES FOLDER [--shape
// SHAPE]`. The folder receives the configuration, the tables and the data; the data files lie below
// FOLDER/data (ZOR10) or FOLDER/A (ZOR04, the drive A:). The shape varies what real quarters vary; the
// default is the plain clean practice.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "tests/support/sample_sets.h"

namespace {

// Which programs' data can take a shape.
enum class taken_by : std::uint8_t { both, zor10, zor04 };

struct shape_row {
    std::string_view name;
    taken_by programs;
    test_support::sample_shape shape;
};

test_support::sample_shape make_shape(void (*set)(test_support::sample_shape&)) {
    test_support::sample_shape s;
    set(s);
    return s;
}

const std::array<shape_row, 9> shapes = {{
    {"plain", taken_by::both, {}},
    // Only ZOR04 reads 7-bit texts; ZOR10's data have no such form.
    {"7bit", taken_by::zor04, make_shape([](test_support::sample_shape& s) { s.seven_bit = true; })},
    {"volumes", taken_by::both, make_shape([](test_support::sample_shape& s) { s.volumes = 4; })},
    {"insurers-many", taken_by::both, make_shape([](test_support::sample_shape& s) { s.insurers = 500; })},
    {"insurers-few", taken_by::both, make_shape([](test_support::sample_shape& s) { s.insurers = 2; })},
    {"linked", taken_by::both, make_shape([](test_support::sample_shape& s) { s.quarters = 3; })},
    {"long", taken_by::both, make_shape([](test_support::sample_shape& s) {
         s.long_names = true;
         s.days = 10;
         s.fees_per_day = 4;
     })},
    {"faults", taken_by::both, make_shape([](test_support::sample_shape& s) { s.faulty_every = 10; })},
    // The plain data, one case in eight with its optional lines, under ZOR10's rule table of other
    // shapes; ZOR04's rules are built in.
    {"rules-other", taken_by::zor10, make_shape([](test_support::sample_shape& s) {
         s.rules = test_support::sample_shape::zor10_rules::varied;
         s.optional_every = 8;
     })},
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
    const taken_by other = program == "zor10" ? taken_by::zor04 : taken_by::zor10;
    if (shape->programs == other) {
        std::fprintf(stderr, "bench_make_sets: %s has no shape %s\n", program == "zor10" ? "ZOR10" : "ZOR04",
                     argv[5]);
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
