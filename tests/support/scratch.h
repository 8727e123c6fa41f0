// A scratch directory for one test, made the working directory while the test runs, and small helpers
// to write and read whole files in it.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Writes bytes as they stand (no line-end translation), creating folders on the way.
void write_file(const std::filesystem::path& path, std::string_view bytes);
// The whole file, or an empty string when it does not exist.
std::string read_file(const std::filesystem::path& path);
// The files and folders below the scratch directory, as relative paths with '/', that `known` does not
// name: what a run left behind.
std::vector<std::string> left_behind(const ScratchDir& dir, const std::set<std::string>& known);
// The names one after the other, each followed by a blank, for a test's failure message.
std::string joined(const std::vector<std::string>& names);

}  // namespace test_support
