#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/cp437.h"
#include "lib/field_editor.h"
#include "lib/keyboard.h"
#include "lib/screen.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace {

// What the handlers saw: the key, the edit buffer's text, the published position, and whether the
// cursor was hidden.
struct Seen {
    int key;
    std::string text;
    int position;
    bool cursor_hidden;
    bool operator==(const Seen&) const = default;
};
std::vector<int> g_keys;
std::vector<Seen> g_seen;
int g_inner_code = -99;
std::string g_after_inner;

std::string buffer_text(const field_editor& ed) {
    const auto& b = ed.buffer;
    return std::string(b.data());
}

void record_key(field_editor& ed, int key) {
    g_keys.push_back(key);
    g_seen.push_back({key, buffer_text(ed), ed.position, (host::cursor_shape().first & 0x20) != 0});
}
void store_and_end(field_editor& ed, int key) {
    g_keys.push_back(key);
    edit_command(ed, edit_store);
    edit_command(ed, edit_end, {.value = 7});
}
void store_and_end_3(field_editor& ed, int key) {
    g_keys.push_back(key);
    edit_command(ed, edit_store);
    edit_command(ed, edit_end, {.value = 3});
}
void store_and_next(field_editor& ed, int key) {
    g_keys.push_back(key);
    edit_command(ed, edit_store);
    edit_command(ed, edit_move, {.value = 1});
}

char_set chars(std::string_view allowed) {
    char_set set{};
    for (const char c : allowed) bit_set(set, static_cast<std::uint8_t>(c), true);
    return set;
}

const edit_key end_keys[] = {{key::enter, store_and_end},
                             {scan::f1, record_key},
                             {key_field_full, record_key},
                             {key_refused, record_key},
                             {0, nullptr}};
const edit_key move_keys[] = {{key::enter, store_and_end}, {scan::right, store_and_next}, {0, nullptr}};

class Editor : public testing::Test {
  protected:
    void SetUp() override {
        host::testing::reset();
        init_screen();
        g_keys.clear();
        g_seen.clear();
    }
    void TearDown() override { host::testing::reset(); }

    field_editor editor;

    int run(const edit_field& f, std::string_view keys) {
        host::testing::set_keys(keys);
        const edit_field* fields[] = {&f, nullptr};
        return edit_form(editor, input_form{fields}, nullptr);
    }

    // Screen row r (1-based), columns 1..n.
    static std::string shown(int r, int n) {
        std::string s;
        for (int c = 0; c < n; ++c) s += static_cast<char>(host::cell(r - 1, c).ch);
        return s;
    }

    const char_set letters = chars("abcdefghijklmnopqrstuvwxyzEäöü "_cp437);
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
    // Key 254 comes after the character is placed.
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0], (Seen{key_field_full, "abc", 3, true}));
    EXPECT_EQ(std::string(bytes.data(), 3), "abc");
}

TEST_F(Editor, KeysThatCannotActReachTheHandlersByScanCode) {
    std::array<char, 6> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(6)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    // Left at the first position, then Right, End and Del at the end of the text, Home at the start.
    EXPECT_EQ(run(f, "\x1b[Dab\x1b[C\x1b[F\x1b[3~\x1b[H\x1b[H\x7f\n"), 7);
    // They have no rows of their own and go to the row for 255 with their scan codes; Backspace at the
    // first position with its character code.
    EXPECT_EQ(g_keys, (std::vector<int>{scan::left, scan::right, scan::end, scan::del, scan::home,
                                        key::backspace, key::enter}));
}

TEST_F(Editor, EditsInPlace) {
    std::array<char, 8> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(8)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    // Home, overwrite, insert mode, Del and Backspace.
    EXPECT_EQ(run(f, "abcd\x1b[Hx\x1b[2~yz\x1b[3~\x1b[F\x7f\n"), 7);
    EXPECT_EQ(std::string(bytes.data()), "xyzc");
    EXPECT_EQ(shown(1, 8), "xyzc    ");
}

// Makes the next key an extended one, so that the character typed after it arrives as a scan code
// (as the BIOS delivers Ctrl-End: 0, then 75h).
void extended_next(field_editor&, int) {
    unget_key(0);
}

TEST_F(Editor, CtrlEndCutsTheTextAtTheCursor) {
    static const edit_key keys[] = {{key::enter, store_and_end}, {scan::f1, extended_next}, {0, nullptr}};
    std::array<char, 8> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(8)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, keys};
    host::testing::set_keys("abcdef\x1b[H\x1b[C\x1b[C\x1bOPu");
    const edit_field* fields[] = {&f, nullptr};
    // The form ends at the end of the input; what Ctrl-End left is on the screen.
    EXPECT_EQ(edit_form(editor, input_form{fields}, nullptr), -1);
    EXPECT_EQ(shown(1, 8), "ab      ");
    EXPECT_EQ(run(f, "abcdef\x1b[H\x1b[C\x1b[C\x1bOPux\n"), 7);
    EXPECT_EQ(std::string(bytes.data(), 8), std::string("abx\0\0\0\0\0", 8));
}

TEST_F(Editor, InsertingIntoAFullFieldDropsItsLastCharacter) {
    std::array<char, 4> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(4)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    EXPECT_EQ(run(f, "abcd\x1b[H\x1b[2~x\n"), 7);
    EXPECT_EQ(std::string(bytes.data(), 4), "xabc");
    EXPECT_EQ(shown(1, 4), "xabc");
    EXPECT_EQ(g_keys, (std::vector<int>{key_field_full, key::enter}));
}

TEST_F(Editor, AHandlerWithoutACommandSeesTheCleanedTextAndEditingGoesOn) {
    std::array<char, 8> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(8)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, end_keys};
    // F1 sees the text without its trailing blanks and the cursor hidden; the blanks come back.
    EXPECT_EQ(run(f, "ab  \x1bOPc\n"), 7);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], (Seen{scan::f1, "ab", 4, true}));
    EXPECT_EQ(std::string(bytes.data(), 8), std::string("ab  c\0\0\0", 8));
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
    EXPECT_EQ(std::string(bytes.data()), std::string("MÜ"_cp437));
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

TEST_F(Editor, SignKeysAndTheDecimalPoint) {
    struct Case {
        std::uint16_t type;
        const char* keys;
        const char* stored;
    };
    const Case cases[] = {
        // '+' is a blank unless the sign is shown.
        {fld::number_type(8, 2, fld::sign_blank), "+7\n", "    7.00"},
        {fld::number_type(8, 2, fld::sign_shown), "+7\n", "+   7.00"},
        {fld::number_type(8, 2, fld::sign_shown), "7-\n", "-   7.00"},
        // A lone sign reads as zero; a '-' stays, as it does for "-0".
        {fld::number_type(8, 2, fld::sign_shown), "+.\n", "+   0.00"},
        {fld::number_type(8, 2, fld::sign_shown), "-.\n", "-   0.00"},
        {fld::number_type(8, 2, fld::sign_shown), "-0.\n", "-   0.00"},
        // A lone '-' before the point stays for the decimals typed after it.
        {fld::number_type(8, 2, fld::sign_shown), "-.5\n", "-   0.50"},
        {fld::number_type(8, 2, fld::sign_blank), "-.25\n", "-   0.25"},
        {fld::number_type(8, 2, fld::sign_shown), "-0.5\n", "-   0.50"},
        // Without a sign column a single digit is a number.
        {fld::number_type(8, 2), "5\n", "    5.00"},
        {fld::number_type(6, 0, fld::zero_fill), "7\n", "000007"},
        // The point cuts the text at the cursor and the cursor goes to the first decimal.
        {fld::number_type(6, 2), "1234\x1b[D\x1b[D.5\n", " 12.50"},
        {fld::number_type(6, 2, fld::zero_fill), ".25\n", "000.25"},
        // Enter with the cursor inside a number keeps what lies before it.
        {fld::number_type(6, 0), "1234\x1b[H\x1b[C\x1b[C\n", "    12"},
    };
    for (const auto& c : cases) {
        std::array<char, 8> bytes{};
        const fld_desc d{bytes.data(), c.type};
        const edit_field f{&d, 1, 1, 0x07, 0x70, &digits, end_keys};
        EXPECT_EQ(run(f, c.keys), 7) << c.keys;
        EXPECT_EQ(std::string(bytes.data(), flen(d)), c.stored) << c.keys;
        EXPECT_EQ(shown(1, flen(d)), c.stored) << c.keys;
    }
}

TEST_F(Editor, NumericTextForTheHandlers) {
    std::array<char, 6> bytes{};
    const fld_desc d{bytes.data(), fld::number_type(6, 0)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &digits, end_keys};
    // Cut at the cursor and normalised for the handler, restored afterwards.
    EXPECT_EQ(run(f, "1234\x1b[H\x1b[C\x1b[C\x1bOP\x1b[F5\n"), 7);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], (Seen{scan::f1, "    12", 2, true}));
    EXPECT_EQ(std::string(bytes.data(), 6), " 12345");
    // Cut to one digit, the text is still that number.
    bytes.fill('#');
    EXPECT_EQ(run(f, "1234\x1b[H\x1b[C\n"), 7);
    EXPECT_EQ(std::string(bytes.data(), 6), "     1");
    // A text of nothing but its sign is emptied.
    const fld_desc signed_field{bytes.data(), fld::number_type(6, 0, fld::sign_shown)};
    const edit_field g{&signed_field, 1, 1, 0x07, 0x70, &digits, end_keys};
    bytes.fill('\0');
    EXPECT_EQ(run(g, "-\n"), 7);
    EXPECT_EQ(std::string(bytes.data(), 6), std::string(6, '\0'));
}

TEST_F(Editor, TheLineEditorRunsWithoutAFormFromItsTypeAlone) {
    // No field: nothing can be typed and no key has a row, so only the editing keys act, over the width
    // that the type gives; at the end of input the editor returns.
    for (int c = 0; c < 8; ++c) host::cell(0, c).ch = '#';
    unget_key(0);  // Ctrl-End arrives as 0 and then 75h
    host::testing::set_keys("uab\n");
    edit_line(editor, 1, 1, 0, fld::text_type(5));
    EXPECT_EQ(shown(1, 8), "     ###");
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
    EXPECT_EQ(edit_form(editor, input_form{fields}, nullptr), 7);
    EXPECT_EQ(std::string(first.data()), "ab");
    // Right at the end of the last field stays in it, and editing starts again at its first position.
    EXPECT_EQ(std::string(second.data()), "ed");
}

// The fields of the nesting test.
struct Nest {
    std::array<char, 4> a{}, b{}, c{}, z{};
    fld_desc da{a.data(), fld::text_type(4)}, db{b.data(), fld::text_type(4)},
        dc{c.data(), fld::text_type(4)}, dz{z.data(), fld::text_type(4)};
};
const edit_field* g_jump_to = nullptr;
const input_form* g_inner = nullptr;

void run_inner(field_editor& ed, int) {
    g_inner_code = edit_command(ed, edit_run_form, {.form = g_inner});
    g_after_inner = buffer_text(ed);
}
void jump(field_editor& ed, int) {
    edit_command(ed, edit_goto, {.field = g_jump_to});
}

TEST_F(Editor, FormsNestAndHandlersJump) {
    static const edit_key outer_keys[] = {{key::enter, store_and_next},
                                          {scan::f2, run_inner},
                                          {scan::f3, jump},
                                          {scan::f4, store_and_end},
                                          {0, nullptr}};
    static const edit_key inner_keys[] = {{key::enter, store_and_end_3}, {0, nullptr}};
    Nest n;
    const edit_field fa{&n.da, 1, 1, 0x1E, 0x70, &letters, outer_keys};
    const edit_field fb{&n.db, 2, 1, 0x1E, 0x70, &letters, outer_keys};
    const edit_field fc{&n.dc, 3, 1, 0x1E, 0x70, &letters, outer_keys};
    const edit_field fz{&n.dz, 5, 1, 0x07, 0x70, &letters, inner_keys};
    const edit_field* outer_fields[] = {&fa, &fb, &fc, nullptr};
    const edit_field* inner_fields[] = {&fz, nullptr};
    const input_form inner{inner_fields};
    g_inner = &inner;
    g_jump_to = &fc;
    g_inner_code = -99;
    // In the first field "a" and F2: the inner form takes "z" and ends with 3; the outer field starts
    // again from its stored bytes, takes "b" and Enter; in the second field F3 jumps to the third,
    // where "c" and F4 end the form.
    host::testing::set_keys("a\x1bOQz\nb\n\x1bORc\x1bOS");
    EXPECT_EQ(edit_form(editor, input_form{outer_fields}, nullptr), 7);
    EXPECT_EQ(g_inner_code, 3);
    EXPECT_EQ(g_after_inner, "a");  // the outer edit buffer is back after the inner form
    EXPECT_EQ(std::string(n.a.data()), "b");
    EXPECT_EQ(std::string(n.b.data()), "");
    EXPECT_EQ(std::string(n.c.data()), "c");
    EXPECT_EQ(std::string(n.z.data()), "z");
    // The field left by the jump is shown again in its normal attribute.
    EXPECT_EQ(host::cell(1, 0).attr, 0x1E);
}

TEST_F(Editor, AJumpOutOfTheFormEndsTheProgram) {
    static const edit_key keys[] = {{scan::f3, jump}, {0, nullptr}};
    std::array<char, 4> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(4)};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, keys};
    const edit_field stranger{&d, 2, 1, 0x07, 0x70, &letters, keys};
    g_jump_to = &stranger;
    EXPECT_EXIT(run(f, "\x1bOR"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(getfldnr(editor, f), testing::ExitedWithCode(1), "");  // no form is running
}

TEST_F(Editor, ShowingFieldsKeepsTheEditBuffer) {
    std::array<char, 8> one{'H', 'a', 'l', 'l', 'o', 0, 'x', 'x'};
    std::array<char, 3> two{'a', 'b', 'c'};
    const fld_desc d1{one.data(), fld::text_type(8)};
    const fld_desc d2{two.data(), fld::text_type(3)};
    const edit_field f1{&d1, 1, 2, 0x1E, 0x70, &letters, end_keys};
    const edit_field f2{&d2, 2, 2, 0x4F, 0x70, &letters, end_keys};
    auto& buffer = editor.buffer;
    std::fill(buffer.begin(), buffer.end(), '\0');
    buffer[0] = 'q';
    for (auto& cell : host::cells()) cell.ch = '.';
    show_field_text(f1);
    EXPECT_EQ(shown(1, 10), ".Hallo   .");  // padded to the field's length
    EXPECT_EQ(host::cell(0, 8).attr, 0x1E);
    const edit_field* fields[] = {&f1, &f2, nullptr};
    edit_show_all(input_form{fields});
    EXPECT_EQ(shown(2, 5), ".abc.");
    EXPECT_EQ(host::cell(1, 1).attr, 0x4F);
    EXPECT_EQ(buffer_text(editor), "q");
}

TEST_F(Editor, EndOfInputEndsTheForm) {
    std::array<char, 4> bytes{};
    const fld_desc d{bytes.data(), fld::text_type(4)};
    const edit_key none[] = {{0, nullptr}};
    const edit_field f{&d, 1, 1, 0x07, 0x70, &letters, none};
    EXPECT_EQ(run(f, "ab"), -1);
}

}  // namespace
