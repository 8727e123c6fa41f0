// The form-input editor: the edit buffer, the fields of the running form, and the line editor.
#include "lib/field_editor.h"

#include <algorithm>
#include <string>

#include "lib/cp437.h"
#include "lib/keyboard.h"
#include "lib/numbers.h"
#include "lib/screen.h"
#include "lib/services.h"
#include "lib/text.h"
#include "lib/video.h"

namespace {

struct EditorState {
    const input_form* form = nullptr;
    const edit_field* field = nullptr;
    int index = 0;
    bool running = false;
    bool must_return = false;  // a command was given: the line editor returns
    int end_code = 0;
    int position = 0;
};

EditorState g_edit;
std::array<char, edit_buffer_size> g_buffer{};

// The widest field the editor shows.
constexpr std::size_t edit_width = 80;

// Scan code of Ctrl-End, which clears the field from the cursor on.
constexpr int scan_ctrl_end = 0x75;
// The byte that some terminals send for Backspace.
constexpr int key_delete_char = 0x7F;
// A character that is not allowed reaches the handlers as its code plus this; control codes do not.
constexpr int refused_character_offset = 256;

std::size_t buffer_length() {
    return up_to_zero(g_buffer).size();
}

const fld_desc& current_fld() {
    return *g_edit.field->fld;
}

// The line editor also runs without a form, from its type alone: then no field gives attributes,
// allowed characters or key rows.
void set_active_attr() {
    if (g_edit.field != nullptr) set_attr(g_edit.field->active_attr);
}

bool may_be_typed(std::uint8_t ch) {
    const edit_field* f = g_edit.field;
    return f != nullptr && f->allowed != nullptr && bit_test(*f->allowed, ch) != 0;
}

bool is_numeric(std::uint16_t type) {
    return (type & fld::number) != 0;
}

bool has_sign_column(std::uint16_t type) {
    return is_numeric(type) && (type & (fld::sign_blank | fld::sign_shown)) != 0;
}

std::size_t shown_width(const fld_desc& f) {
    return std::min<std::size_t>(flen(f), edit_width);
}

void print_at(int col, int row, std::string_view text) {
    goto_xy(col, row);
    put_string(text);
}

// Hands a key to the current field's handlers; false when no row took it.
bool call_handler(int key, int start, std::uint16_t type) {
    int row = edit_find_key(key);
    if (row < 0 && key != key_field_full && key != key_refused) row = edit_find_key(key_refused);
    if (row < 0) return false;
    hide_cursor();
    const std::array<char, edit_buffer_size> saved = g_buffer;
    std::size_t length = buffer_length();
    if (is_numeric(type)) {
        if (g_edit.position > start && static_cast<std::size_t>(g_edit.position) < length) {
            length = static_cast<std::size_t>(g_edit.position);
            g_buffer[length] = '\0';
        }
        // A text of nothing but its sign column is no number.
        if (length <= (has_sign_column(type) ? 1U : 0U)) {
            length = 0;
            g_buffer[0] = '\0';
        } else {
            edit_normalise_number(type);
            length = buffer_length();
        }
    } else {
        while (length > 0 && g_buffer[length - 1] == ' ') --length;
    }
    std::fill(g_buffer.begin() + static_cast<std::ptrdiff_t>(length), g_buffer.end(), '\0');
    const edit_handler handler = g_edit.field->keys[row].handler;
    g_edit.must_return = false;
    if (handler != nullptr) handler(key);
    if (!g_edit.must_return) g_buffer = saved;
    return true;
}

char upper_letter(char c, bool& push_e, bool umlaut_pairs) {
    static constexpr std::string_view lower = "äöü"_cp437;
    static constexpr std::string_view upper = "ÄÖÜ"_cp437;
    if (c >= 'a' && c <= 'z') return upper_ascii(c);
    auto k = lower.find(c);
    if (k == std::string_view::npos) k = upper.find(c);
    if (k == std::string_view::npos) return c;
    if (umlaut_pairs) {
        push_e = true;
        return "AOU"[k];
    }
    return upper[k];
}

// The line editor's state while it runs over the current field.
struct LineEditor {
    int row = 0;
    int col = 0;
    int start = 0;  // the first position the cursor may take
    std::uint16_t type = 0;
    int width = 0;  // the positions shown
    unsigned dec = 0;
    bool insert = false;
    int pos = 0;

    int length() const { return static_cast<int>(buffer_length()); }

    void redraw_from(int from) const {
        set_active_attr();
        print_at(col + from, row,
                 std::string_view(g_buffer.data() + from, static_cast<std::size_t>(length() - from)));
    }

    // Hands a key to the field's handlers and restores the editor's look unless a command was given.
    void handle(int key) {
        g_edit.position = pos;
        if (!call_handler(key, start, type) && key_input_ended()) {
            // Nothing takes the keys that the end of input brings: the form ends rather than waits.
            g_edit.end_code = -1;
            g_edit.running = false;
            g_edit.must_return = true;
        }
        if (!g_edit.must_return) {
            set_active_attr();
            set_cursor_type(insert ? cursor_half : cursor_normal);
        }
    }

    // Moves the cursor to `to` when `possible`; at the edge the key goes to the handlers.
    void move_or_handle(bool possible, int to, int key) {
        if (possible)
            pos = to;
        else
            handle(key);
    }

    // Removes the character at the cursor and shows the rest moved left.
    void delete_at_cursor() {
        delete_chars(g_buffer, static_cast<std::size_t>(pos), 1);
        redraw_from(pos);
        put_string(" ");
    }
};

void on_extended_key(LineEditor& e, int code) {
    switch (code) {
        case scan::home:
            e.move_or_handle(e.pos != e.start, e.start, code);
            break;
        case scan::end:
            e.move_or_handle(e.pos != e.length(), e.length(), code);
            break;
        case scan::left:
            e.move_or_handle(e.pos > e.start, e.pos - 1, code);
            break;
        case scan::right:
            e.move_or_handle(e.pos < e.length(), e.pos + 1, code);
            break;
        case scan::insert:
            e.insert = edit_toggle_insert(e.insert);
            break;
        case scan::del:
            if (e.pos < e.length())
                e.delete_at_cursor();
            else
                e.handle(code);
            break;
        case scan_ctrl_end: {
            const int old = e.length();
            std::fill(g_buffer.begin() + e.pos, g_buffer.end(), '\0');
            goto_xy(e.col + e.pos, e.row);
            put_string(
                std::string(static_cast<std::size_t>(std::max(0, std::max(old, e.width) - e.pos)), ' '));
            break;
        }
        default:
            e.handle(code);
            break;
    }
}

void on_backspace(LineEditor& e, int key) {
    if (e.pos > e.start) {
        --e.pos;
        e.delete_at_cursor();
    } else {
        e.handle(key);
    }
}

// A decimal point cuts the number at the cursor, normalises it, and puts the cursor on the decimals.
void on_decimal_point(LineEditor& e) {
    if (e.dec == 0 || e.pos >= e.width) {
        e.handle(key_refused);
        return;
    }
    if (e.length() == 0) {
        g_buffer[0] = '0';
        g_buffer[1] = '\0';
    } else if (e.pos < e.length()) {
        g_buffer[static_cast<std::size_t>(e.pos)] = '\0';
    }
    // A lone '-' reads as zero, which has no sign of its own: the sign typed stays for the decimals.
    const char sign = has_sign_column(e.type) ? g_buffer[0] : '\0';
    edit_normalise_number(e.type);
    if (sign == '-') g_buffer[0] = sign;
    set_active_attr();
    goto_xy(e.col, e.row);
    window_printf("%*s", {e.width, std::string_view(g_buffer.data(), buffer_length())});
    e.pos = std::max(e.start, e.width - static_cast<int>(e.dec));
}

// A sign goes into the sign column wherever the cursor stands; the cursor stays.
void on_sign(LineEditor& e, char c) {
    if (!has_sign_column(e.type)) {
        e.handle(key_refused);
        return;
    }
    if (c == '+' && (e.type & fld::sign_shown) == 0) c = ' ';
    if (g_buffer[0] == '\0') g_buffer[1] = '\0';
    g_buffer[0] = c;
    set_active_attr();
    print_at(e.col, e.row, std::string_view(&c, 1));
}

// An allowed character is inserted or overwrites at the cursor; filling the last position tells the
// handlers.
void on_character(LineEditor& e, char c) {
    if (e.pos >= e.width) {
        e.handle(key_refused);
        return;
    }
    if ((e.type & fld::class_mask) == fld::text && (e.type & fld::upper) != 0) {
        bool push_e = false;
        c = upper_letter(c, push_e, (e.type & fld::umlaut) != 0);
        if (push_e) unget_key('E');
    }
    const int len = e.length();
    const auto at = static_cast<std::size_t>(e.pos);
    if (e.insert) {
        const int last = std::min(len, e.width - 1);
        for (int i = last; i > e.pos; --i)
            g_buffer[static_cast<std::size_t>(i)] = g_buffer[static_cast<std::size_t>(i - 1)];
        g_buffer[at] = c;
        g_buffer[static_cast<std::size_t>(std::min(len + 1, e.width))] = '\0';
        e.redraw_from(e.pos);
    } else {
        g_buffer[at] = c;
        if (e.pos == len) g_buffer[at + 1] = '\0';
        set_active_attr();
        print_at(e.col + e.pos, e.row, std::string_view(&c, 1));
    }
    ++e.pos;
    if (e.pos == e.width) e.handle(key_field_full);
}

// One key byte that is not an extended key.
void on_key(LineEditor& e, int k) {
    if (k == key::backspace || k == key_delete_char) {
        on_backspace(e, k);
        return;
    }
    const auto ch = static_cast<std::uint8_t>(k);
    if (!may_be_typed(ch)) {
        e.handle(k < 0x20 ? k : k + refused_character_offset);
        return;
    }
    const char c = static_cast<char>(ch);
    if (is_numeric(e.type) && (c == '.' || c == ',')) {
        on_decimal_point(e);
    } else if (is_numeric(e.type) && (c == '-' || c == '+')) {
        on_sign(e, c);
    } else {
        on_character(e, c);
    }
}

}  // namespace

std::span<char, edit_buffer_size> edit_buffer() {
    return g_buffer;
}

int edit_position() {
    return g_edit.position;
}

void edit_load_field(const edit_field& f) {
    const std::size_t n = shown_width(*f.fld);
    g_buffer.fill('\0');
    std::copy_n(f.fld->data, n, g_buffer.begin());
    // The text ends at the field's first zero byte, or at the width shown.
    g_buffer[up_to_zero(std::span<const char>(g_buffer).first(n)).size()] = '\0';
}

void edit_store_field(const edit_field& f) {
    const std::size_t length = flen(*f.fld);
    const std::size_t n = std::min(length, g_buffer.size());
    std::copy_n(g_buffer.begin(), n, f.fld->data);
    // A field wider than the buffer gets zero bytes for the rest.
    std::fill(f.fld->data + n, f.fld->data + length, '\0');
}

void edit_show_field(const edit_field& f, int attribute) {
    set_attr(attribute);
    goto_xy(f.col, f.row);
    window_printf(
        "%-*s", {static_cast<int>(shown_width(*f.fld)), std::string_view(g_buffer.data(), buffer_length())});
}

void show_field_text(const edit_field& f) {
    const auto saved = g_buffer;
    edit_load_field(f);
    edit_show_field(f, f.normal_attr);
    g_buffer = saved;
}

void edit_show_all(const input_form& form) {
    const auto saved = g_buffer;
    for (const edit_field* f : form.fields) {
        if (f == nullptr) break;
        edit_load_field(*f);
        edit_show_field(*f, f->normal_attr);
    }
    g_buffer = saved;
}

int getfldnr(const edit_field& f) {
    if (g_edit.form != nullptr) {
        const auto& fields = g_edit.form->fields;
        for (std::size_t i = 0; i < fields.size() && fields[i] != nullptr; ++i) {
            if (fields[i] == &f) return static_cast<int>(i);
        }
    }
    fatal_exit("getfldnr");
}

bool edit_toggle_insert(bool insert) {
    set_cursor_type(insert ? cursor_normal : cursor_half);
    return !insert;
}

int edit_find_key(int key) {
    if (g_edit.field == nullptr || g_edit.field->keys == nullptr) return -1;
    for (int i = 0; g_edit.field->keys[i].key != 0; ++i) {
        if (g_edit.field->keys[i].key == key) return i;
    }
    return -1;
}

int edit_sign_start() {
    if (g_edit.field == nullptr || !has_sign_column(current_fld().type)) return 0;
    if (g_buffer[0] == '\0') {
        g_buffer[0] = ' ';
        g_buffer[1] = '\0';
    }
    return 1;
}

void edit_normalise_number(std::uint16_t type) {
    const std::size_t length = buffer_length();
    for (std::size_t i = 1; i < length && g_buffer[i] == ' '; ++i) g_buffer[i] = '0';
    // The whole text is read, its sign column with it: "-0012.5" is -12.5, a lone "-" plus zero.
    const double value = leading_real({g_buffer.data(), length});
    std::array<char, 64> text{};
    const std::string_view formatted = format_number(value, text, type);
    const std::size_t n = std::min(formatted.size(), g_buffer.size() - 1);
    g_buffer.fill('\0');
    std::copy_n(formatted.begin(), n, g_buffer.begin());
}

namespace {

// The current field, shown as it is stored, gives way to another: the one named (edit_goto) or the
// one `value` places further, clamped to the form's fields (edit_move).
void change_field(int command, const edit_args& args) {
    if (g_edit.form == nullptr || g_edit.field == nullptr) return;
    show_field_text(*g_edit.field);
    const auto& fields = g_edit.form->fields;
    int count = 0;
    while (static_cast<std::size_t>(count) < fields.size() &&
           fields[static_cast<std::size_t>(count)] != nullptr)
        ++count;
    if (command == edit_goto) {
        if (args.field != nullptr) {
            g_edit.index = getfldnr(*args.field);
            g_edit.field = args.field;
        }
    } else if (count > 0) {
        g_edit.index = std::clamp(g_edit.index + args.value, 0, count - 1);
        g_edit.field = fields[static_cast<std::size_t>(g_edit.index)];
    }
}

}  // namespace

int edit_command(int command, const edit_args& args) {
    int result = 0;
    switch (command) {
        case edit_run_form:
            if (args.form != nullptr) result = edit_form(*args.form, args.field);
            break;
        case edit_goto:
        case edit_move:
            change_field(command, args);
            break;
        case edit_store:
            if (g_edit.field != nullptr) {
                edit_store_field(*g_edit.field);
                edit_show_field(*g_edit.field, g_edit.field->normal_attr);
            }
            break;
        case edit_end:
            g_edit.end_code = args.value;
            g_edit.running = false;
            break;
        default:
            break;
    }
    g_edit.must_return = true;
    return result;
}

int edit_form(const input_form& form, const edit_field* start) {
    const EditorState previous = g_edit;
    const auto previous_buffer = g_buffer;
    g_edit = EditorState{};
    g_edit.form = &form;
    if (form.fields.empty() || form.fields[0] == nullptr) {
        g_edit = previous;
        return 0;
    }
    g_edit.field = start != nullptr ? start : form.fields[0];
    g_edit.index = getfldnr(*g_edit.field);
    g_edit.running = true;
    while (g_edit.running) {
        const edit_field& f = *g_edit.field;
        edit_load_field(f);
        edit_show_field(f, f.active_attr);
        g_edit.must_return = false;
        edit_line(f.row, f.col, edit_sign_start(), f.fld->type);
    }
    const int code = g_edit.end_code;
    g_edit = previous;
    g_edit.must_return = false;
    if (previous.form != nullptr) g_edit.running = true;
    g_buffer = previous_buffer;
    return code;
}

void edit_line(int row, int col, int start, std::uint16_t type) {
    LineEditor e{.row = row,
                 .col = col,
                 .start = start,
                 .type = type,
                 .width = static_cast<int>(shown_width(fld_desc{nullptr, type})),
                 .dec = fld::decimals(type),
                 .pos = start};
    set_cursor_type(cursor_normal);
    while (!g_edit.must_return) {
        goto_xy(col + e.pos, row);
        const int k = get_key();
        if (k == key::extended)
            on_extended_key(e, get_key());
        else
            on_key(e, k);
    }
}
