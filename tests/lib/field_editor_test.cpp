#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/cp437.h"
#include "lib/field.h"
#include "lib/keyboard.h"
#include "lib/screen.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace {

std::vector<int> g_keys;

void record_key(int key) {
    g_keys.push_back(key);
}
void store_and_end(int key) {
    g_keys.push_back(key);
    edit_command(edit_store);
    edit_command(edit_end, {.value = 7});
}
void store_and_next(int key) {
    g_keys.push_back(key);
    edit_command(edit_store);
    edit_command(edit_move, {.value = 1});
}

char_set chars(std::string_view allowed) {
    char_set set{};
    for (const char c : allowed) bit_set(set, static_cast<std::uint8_t>(c), true);
    return set;
}

const edit_key end_keys[] = {
    {key::enter, store_and_end}, {key_field_full, record_key}, {key_refused, record_key}, {0, nullptr}};
const edit_key move_keys[] = {{key::enter, store_and_end}, {scan::right, store_and_next}, {0, nullptr}};

class Editor : public testing::Test {
  protected:
    void SetUp() override {
        host::testing::reset();
        init_screen();
        g_keys.clear();
    }
    void TearDown() override { host::testing::reset(); }

    int run(const edit_field& f, std::string_view keys) {
        host::testing::set_keys(keys);
        const edit_field* fields[] = {&f, nullptr};
        return edit_form(input_form{fields}, nullptr);
    }

    const char_set letters = chars("abcdefghijklmnopqrstuvwxyzE\x84\x94\x81 ");
    const char_set digits = chars("0123456789.,+-");
};

TEST_F(Editor, TypesAndStoresAText) {
    std::array<char, 5> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(5)};
    const edit_field f{&d, 2, 3, 0x07, 0x70, &letters, end_keys};
    EXPECT_EQ(run(f, "ab\n"), 7);
    EXPECT_EQ(std::string(bytes.data(), 5), std::string("ab\0\0\0", 5));
    EXPECT_EQ(g_keys, std::vector<int>{key::enter});
    EXPECT_EQ(host::cell(1, 2).ch, 'a');  // row 2, column 3
    EXPECT_EQ(host::cell(1, 3).ch, 'b');
}

TEST_F(Editor, TheLastPositionAndAFullFieldReachTheHandlers) {
    std::array<char, 3> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(3)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    // "Z" is not allowed: code + 256 goes to the row for 255.
    EXPECT_EQ(run(f, "abcdZ\n"), 7);
    EXPECT_EQ(g_keys, (std::vector<int>{key_field_full, key_refused, 'Z' + 256, key::enter}));
    EXPECT_EQ(std::string(bytes.data(), 3), "abc");
}

TEST_F(Editor, KeysThatCannotActReachTheHandlersByScanCode) {
    std::array<char, 6> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(6)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    // Left at the first position, then Right, End and Del at the end of the text.
    EXPECT_EQ(run(f, "\x1b[Dab\x1b[C\x1b[F\x1b[3~\n"), 7);
    // They have no rows of their own and go to the row for 255 with their scan codes.
    EXPECT_EQ(g_keys, (std::vector<int>{scan::left, scan::right, scan::end, scan::del, key::enter}));
}

TEST_F(Editor, EditsInPlace) {
    std::array<char, 8> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(8)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    // Home, overwrite, insert mode, Del and Backspace.
    EXPECT_EQ(run(f, "abcd\x1b[Hx\x1b[2~yz\x1b[3~\x1b[F\x7f\n"), 7);
    EXPECT_EQ(std::string(bytes.data()), "xyzc");
}

TEST_F(Editor, UpperCasesAndSpellsUmlauts) {
    std::array<char, 8> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(8, fld::upper | fld::umlaut)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    EXPECT_EQ(run(f, "müller\n"), 7);
    EXPECT_EQ(std::string(bytes.data()), "MUELLER");
    bytes.fill('\0');
    const fld_desc upper{bytes.data(), fld::text_type(8, fld::upper)};
    const edit_field g{&upper, 1, 1, 0x07, 0x70, &letters, end_keys};
    EXPECT_EQ(run(g, "mü\n"), 7);
    EXPECT_EQ(std::string(bytes.data()), std::string("M") + "\x9A");
}

TEST_F(Editor, NumbersGetTheirSignAndDecimals) {
    std::array<char, 8> bytes{};
    const fld_desc d{bytes.data(), fld::number_type(8, 2, fld::sign_shown)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &digits, end_keys};
    EXPECT_EQ(run(f, "-12.5\n"), 7);
    EXPECT_EQ(std::string(bytes.data(), 8), "-  12.50");
    EXPECT_DOUBLE_EQ(loadf(d), -12.5);

    const fld_desc no_sign{bytes.data(), fld::number_type(6, 0)};
    const edit_field g{&no_sign, 1, 1, 0x07, 0x70, &digits, end_keys};
    g_keys.clear();
    EXPECT_EQ(run(g, "-.\n"), 7);  // no sign column and no decimals: both refused
    EXPECT_EQ(g_keys, (std::vector<int>{key_refused, key_refused, key::enter}));
}

TEST_F(Editor, HandlersMoveBetweenFields) {
    std::array<char, 4> first{};
    std::array<char, 4> second{};
    const fld_desc d1{first.data(), fld::text_type(4)};
    const fld_desc d2{second.data(), fld::text_type(4)};
    const edit_field f1{&d1, 1, 1, 0x07, 0x70, &letters, move_keys};
    const edit_field f2{&d2, 2, 1, 0x07, 0x70, &letters, move_keys};
    const edit_field* fields[] = {&f1, &f2, nullptr};
    host::testing::set_keys(
        "ab\x1b[Ccd\x1b[C"
        "e\n");
    EXPECT_EQ(edit_form(input_form{fields}, nullptr), 7);
    EXPECT_EQ(std::string(first.data()), "ab");
    // Right at the end of the last field stays in it, and editing starts again at its first position.
    EXPECT_EQ(std::string(second.data()), "ed");
}

TEST_F(Editor, EndOfInputEndsTheForm) {
    std::array<char, 4> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(4)};
    const edit_key none[] = {{0, nullptr}};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, none};
    EXPECT_EQ(run(f, "ab"), -1);
}

}  // namespace
