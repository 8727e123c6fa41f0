// A check program's state for tests of whole runs and of the diskette walk: the shipped table block,
// a scratch directory with drive A: in it, a fresh screen, and the numbers of every message reported.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/screen.h"
#include "lib/window.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "tests/support/diskette_builder.h"
#include "tests/support/scratch.h"
#include "tests/support/terminal_keys.h"
#include "zor04/program.h"

namespace zor04_test {

namespace terminal_keys = test_support::terminal_keys;

inline std::vector<std::uint8_t> shipped_table_block() {
    std::ifstream in(ZOR04_TABLE_BLOCK_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A code-page-437 literal as a std::string, for expected file contents. Made by a function: clang 14
// breaks down on a std::string built from such a literal in place.
inline std::string cp437_string(std::string_view text) {
    return std::string(text);
}

// Row r (1-based) of the screen, its 80 characters.
inline std::string screen_row(int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(host::cell(r - 1, c).ch);
    return s;
}

// The whole screen, rows separated by line feeds.
inline std::string screen_text() {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += screen_row(r) + '\n';
    return s;
}

// How often `what` stands in `text`.
inline std::size_t count_of_text(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class RunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host::testing::reset();
        while (window_depth() > 0) pop_window();
        init_screen();
        program = std::make_unique<zor04::Program>();
        ASSERT_EQ(zor04::parse_table_block(shipped_table_block(), program->tables), zor04::TableLoad::ok);
        auto lookup = program->reporter.message_text;
        program->reporter.message_text = [this, lookup](int number) {
            reported.push_back(number);
            return lookup(number);
        };
        set("A", program->settings.drive);
        test_support::set_drive('A', drive_a());
    }
    void TearDown() override { test_support::set_drive('A', {}); }

    std::filesystem::path drive_a() const { return dir / "A"; }

    template <std::size_t N>
    static void set(std::string_view value, zor04::SettingText<N>& setting) {
        setting.bytes.fill('\0');
        for (std::size_t i = 0; i < value.size() && i < N; ++i) setting.bytes[i] = value[i];
    }

    test_support::ScratchDir dir;
    std::unique_ptr<zor04::Program> program;
    std::vector<int> reported;
};

}  // namespace zor04_test
