// Lays out the sample practice: reads the readable sources of this folder and writes the files that
// zor10 and zor04 read, each program in a folder of its own that serves as its working directory.
//
//   zor_examples SOURCE_FOLDER TARGET_FOLDER
//
// TARGET/zor10: QLM.TAB, the configurations, the clean data set in A/ and the faulty one in B/.
// TARGET/zor04: FORMULAR.FRM, SORTFOLG.DAT, DRUCKER.TAB, the configuration, A/ and B/ likewise.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "examples/sources.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw examples::source_error(path.string() + ": cannot be written");
}

// The volumes of a data set in the order of their source names, written into `drive`.
void data_set(const fs::path& sources, const fs::path& drive) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(sources)) {
        if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<examples::volume_source> volumes;
    for (const fs::path& f : files) volumes.push_back(examples::read_volume(f));
    const auto bytes = examples::volume_bytes(volumes);
    fs::remove_all(drive);
    for (std::size_t v = 0; v < volumes.size(); ++v) write(drive / volumes[v].file_name, bytes[v]);
}

// The configuration files of a program folder, copied as they stand.
void configurations(const fs::path& sources, const fs::path& target) {
    for (const auto& e : fs::directory_iterator(sources)) {
        if (e.path().extension() == ".CFG")
            fs::copy_file(e.path(), target / e.path().filename(), fs::copy_options::overwrite_existing);
    }
}

void zor10(const fs::path& sources, const fs::path& target) {
    fs::create_directories(target);
    write(target / "QLM.TAB", test_support::build_rule_table(examples::read_rule_table(sources / "table")));
    configurations(sources, target);
    data_set(sources / "clean", target / "A");
    data_set(sources / "errors", target / "B");
}

void zor04(const fs::path& sources, const fs::path& target) {
    fs::create_directories(target);
    write(target / "FORMULAR.FRM", test_support::build_form(examples::read_form(sources / "form.txt")).bytes);
    write(target / "SORTFOLG.DAT",
          test_support::build_sort_order(examples::read_sort_order(sources / "sort_order.txt")));
    write(target / "DRUCKER.TAB",
          test_support::build_printer_table(examples::read_printer_table(sources / "printer.txt")));
    configurations(sources, target);
    data_set(sources / "clean", target / "A");
    data_set(sources / "errors", target / "B");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zor_examples SOURCE_FOLDER TARGET_FOLDER\n", stderr);
        return 2;
    }
    try {
        const fs::path sources = argv[1];
        const fs::path target = argv[2];
        zor10(sources / "zor10", target / "zor10");
        zor04(sources / "zor04", target / "zor04");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zor_examples: %s\n", e.what());
        return 1;
    }
    return 0;
}
