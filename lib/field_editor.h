// The form-input editor: a line editor over one edit buffer, run field after field of a form, with
// per-field allowed characters and per-key handlers that steer it through edit_command().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lib/field.h"

struct field_editor;
// A key handler: called with the running editor and the key code.
using edit_handler = void (*)(field_editor& editor, int key);
// A row of a field's key table; a row with key 0 ends it. Key codes: an extended key by its scan code;
// a control character not in the allowed set by its own code; any other character not in the allowed
// set as code + 256; key_field_full when the field's last position has just been filled; key_refused
// for a key refused by the numeric rules or typed into a full field (and for every key without a row).
struct edit_key {
    int key = 0;
    edit_handler handler = nullptr;
};
inline constexpr int key_field_full = 254;
inline constexpr int key_refused = 255;

// The set of character codes that may be typed: 256 bits.
using char_set = std::array<std::uint8_t, 32>;

// One input field: its field, its place in the viewport (1-based), its attributes when not being
// edited and while being edited, the characters that may be typed and its key table.
struct edit_field {
    const fld_desc* fld = nullptr;
    std::int16_t row = 0;
    std::int16_t col = 0;
    std::uint16_t normal_attr = 0;
    std::uint16_t active_attr = 0;
    const char_set* allowed = nullptr;
    const edit_key* keys = nullptr;
};

// A form: its input fields in order.
struct input_form {
    std::span<const edit_field* const> fields;
};

// The edit buffer's size: a field edited or shown holds at most 80 characters on the screen.
inline constexpr std::size_t edit_buffer_size = 82;

// The editor: the form running and its current field with its index, the edit buffer, and what a key
// handler's commands tell the line editor. Its owner passes it to every operation; forms nest in one
// editor.
struct field_editor {
    const input_form* form = nullptr;
    const edit_field* field = nullptr;
    int index = 0;
    bool running = false;
    bool must_return = false;  // a command was given: the line editor returns
    int end_code = 0;
    int position = 0;  // the cursor position in the edit buffer when a handler is called
    std::array<char, edit_buffer_size> buffer{};
};

// Shows the field's bytes (at most 80) in its normal attribute. Reads only fld, row, col and
// normal_attr, and no editor's edit buffer.
void show_field_text(const edit_field& f);
// Prints the edit buffer at the field's place in `attribute`, padded to the smaller of flen and 80.
void edit_show_field(const field_editor& editor, const edit_field& f, int attribute);
// Shows every field in its normal attribute.
void edit_show_all(const input_form& form);
// The field's bytes into the edit buffer, terminated / the edit buffer's first flen bytes into it.
void edit_load_field(field_editor& editor, const edit_field& f);
void edit_store_field(const field_editor& editor, const edit_field& f);
// The field's index in the current form; a field not in it ends the program with "getfldnr".
int getfldnr(const field_editor& editor, const edit_field& f);

// Commands of key handlers; every command makes the line editor return.
inline constexpr int edit_run_form = 0;  // form, start field: a nested edit_form; returns its end code
inline constexpr int edit_goto = 1;      // field: makes it current
inline constexpr int edit_move = 2;      // value: the field value places further, clamped to the form
inline constexpr int edit_store = 3;     // stores the edit buffer into the current field and shows it
inline constexpr int edit_end = 4;       // value: ends the form with this code
struct edit_args {
    const input_form* form = nullptr;
    const edit_field* field = nullptr;
    int value = 0;
};
int edit_command(field_editor& editor, int command, const edit_args& args = {});

// Runs the form from `start` (null: its first field) until a handler ends it; returns the end code.
// Forms nest: the previous form, field and edit buffer are restored afterwards.
int edit_form(field_editor& editor, const input_form& form, const edit_field* start);
// The line editor over the edit buffer at viewport row/col, from position `start`, for a field of
// `type`. Without a current field it takes the width from the type and has no key rows.
void edit_line(field_editor& editor, int row, int col, int start, fld_type type);
// Returns the opposite mode (true = insert) and sets its cursor shape.
bool edit_toggle_insert(bool insert);
// The row of the current field's key table for `key`, or -1.
int edit_find_key(const field_editor& editor, int key);
// 1 for a numeric field with a sign column (the first position the cursor may take), else 0.
int edit_sign_start(field_editor& editor);
// The edit buffer's number normalised: leading blanks from the second character become '0', then read
// and written back with format_number.
void edit_normalise_number(field_editor& editor, fld_type type);
