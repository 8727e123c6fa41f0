/*
 * Gives a test a fresh folder as its working directory and removes it afterwards, with helpers to
 * fill, read and list it. The constructor keeps the old working directory, which the destructor
 * restores before it deletes the folder. The working directory belongs to the whole process, so
 * nested objects must end in reverse order of their creation.
 */
#include "tests/support/scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace test_support {

ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
    const char* base = std::getenv("ZOR_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
    std::random_device rd;
    // create_directory returns false for a name already taken, so the loop ends only with a folder
    // that this call made, and parallel runs never share one.
    for (;;) {
        path_ = root / ("t" + std::to_string(rd()));
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (std::filesystem::create_directory(path_, ec)) break;
    }
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Some systems refuse to delete a working directory, so it is left first.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> left_behind(const ScratchDir& dir, const std::set<std::string>& known) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        const std::string name = std::filesystem::relative(entry.path(), dir.path()).generic_string();
        if (!known.contains(name)) left.push_back(name);
    }
    return left;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += n + " ";
    return s;
}

}  // namespace test_support
