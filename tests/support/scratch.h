// A scratch directory for one test, made the working directory while the test runs, and small helpers
// to write and read whole files in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace test_support
