// A fresh screen for each test of the screen modules, and small readers of the cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/keyboard.h"
#include "lib/screen.h"
#include "lib/window.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace screen_test {

// Row r (1-based) from column c (1-based), n characters.
inline std::string chars_at(int r, int c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(host::cell(r - 1, c - 1 + i).ch);
    return s;
}

inline int attr_at(int r, int c) {
    return host::cell(r - 1, c - 1).attr;
}

// Fills every cell with ch in attribute a.
inline void fill_screen(char ch, std::uint8_t a) {
    for (auto& cell : host::cells()) cell = {static_cast<std::uint8_t>(ch), a};
}

// Every cell shows a letter of its own: 'A' + (row + col) % 26, attribute row + 1.
inline void pattern_screen() {
    for (int r = 0; r < host::screen_rows; ++r) {
        for (int c = 0; c < host::screen_cols; ++c) {
            host::cell(r, c) = {static_cast<std::uint8_t>('A' + (r + c) % 26),
                                static_cast<std::uint8_t>(r + 1)};
        }
    }
}

inline std::vector<host::Cell> snapshot() {
    auto cells = host::cells();
    return {cells.begin(), cells.end()};
}

inline bool same(const std::vector<host::Cell>& a, const std::vector<host::Cell>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    }
    return a.size() == b.size();
}

class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        host::testing::reset();
        while (window_depth() > 0) pop_window();
        init_screen();
        set_cursor_type(cursor_normal);
        host::set_cursor({0, 0});
    }
    void TearDown() override {
        while (window_depth() > 0) pop_window();
        host::testing::reset();
    }
};

}  // namespace screen_test
