/*
 * Runs either program inside the calling process, on a practice written to a temporary directory
 * that is also the current one. For each input prepare comes first, rewriting the directory and
 * resetting the host state; a run function then starts the program with ZOR.CFG as a relative
 * name. The directory and both practices are built on first use and kept for later inputs.
 */
#include "fuzz/whole_run.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/testing.h"
#include "zor04/lists/lists.h"
#include "zor04/program.h"
#include "zor10/run.h"

namespace fuzz_support {

namespace {

// The private working directory; it is removed, with all a run left in it, when the process ends.
class WorkDir {
  public:
    WorkDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorfuzzXXXXXX").string();
        // mkdtemp replaces the six X in place, so the pattern holds the real name only after this
        // call.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

const std::filesystem::path& workdir() {
    static const WorkDir dir;
    return dir.path();
}

// Taking args by value gives argv writable strings that live until entry returns; the closing null
// is not counted in argc.
int run(std::vector<std::string> args, int (*entry)(int, char**)) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return entry(static_cast<int>(args.size()), argv.data());
}

int zor04_entry(int argc, char** argv) {
    return zor04::zor04_main(argc, argv, zor04::run_lists);
}

}  // namespace

const test_support::sample_files& zor10_practice() {
    static const test_support::sample_files practice = test_support::zor10_sample(3);
    return practice;
}

const test_support::sample_files& zor04_practice() {
    static const test_support::sample_files practice = test_support::zor04_sample(10);
    return practice;
}

void prepare(const test_support::sample_files& practice, const std::string& damaged, std::string_view bytes) {
    const auto& dir = workdir();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry, ec);
    // The copy keeps the damage out of the practice that later inputs share. When no path equals
    // the damaged name, the files are written unchanged.
    test_support::sample_files files = practice;
    for (auto& [path, content] : files.files) {
        if (path == damaged) content.assign(bytes.data(), bytes.size());
    }
    test_support::write_sample(dir, files);
    unsetenv("TEVCFG");
    host::testing::reset();
    host::testing::set_now({1994, 4, 5, 9, 41, 0, 0});
}

int run_zor10() {
    return run({"zor10", "-c", "ZOR.CFG"}, zor10::zor10_main);
}

int run_zor04(std::string_view keys) {
    // The keys are set here, after the host reset in prepare.
    host::testing::set_keys(keys);
    return run({"zor04", "ZOR.CFG"}, zor04_entry);
}

}  // namespace fuzz_support
