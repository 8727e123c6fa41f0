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
#include "platform/screen.h"

namespace {

// The widest field the editor shows.
constexpr std::size_t edit_width = 80;

// Scan code of Ctrl-End, which clears the field from the cursor on.
constexpr int scan_ctrl_end = 0x75;
// The byte that some terminals send for Backspace.
constexpr int key_delete_char = 0x7F;
// A character that is not allowed reaches the handlers as its code plus this; control codes do not.
constexpr int refused_character_offset = 256;

std::size_t buffer_length(const field_editor& ed) {
    return up_to_zero(ed.buffer).size();
}

const fld_desc& current_fld(const field_editor& ed) {
    return *ed.field->fld;
}

// The line editor also runs without a form, from its type alone: then no field gives attributes,
// allowed characters or key rows.
void set_active_attr(const field_editor& ed) {
    if (ed.field != nullptr) set_attr(ed.field->active_attr);
}

bool may_be_typed(const field_editor& ed, std::uint8_t ch) {
    const edit_field* f = ed.field;
    return f != nullptr && f->allowed != nullptr && bit_test(*f->allowed, ch) != 0;
}

bool is_numeric(fld_type type) {
    return (type & fld::number) != 0;
}

bool has_sign_column(fld_type type) {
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
bool call_handler(field_editor& ed, int key, int start, fld_type type) {
    int row = edit_find_key(ed, key);
    if (row < 0 && key != key_field_full && key != key_refused) row = edit_find_key(ed, key_refused);
    if (row < 0) return false;
    hide_cursor();
    const std::array<char, edit_buffer_size> saved = ed.buffer;
    std::size_t length = buffer_length(ed);
    if (is_numeric(type)) {
        if (ed.position > start && static_cast<std::size_t>(ed.position) < length) {
            length = static_cast<std::size_t>(ed.position);
            ed.buffer[length] = '\0';
        }
        // A text of nothing but its sign column is no number.
        if (length <= (has_sign_column(type) ? 1U : 0U)) {
            length = 0;
            ed.buffer[0] = '\0';
        } else {
            edit_normalise_number(ed, type);
            length = buffer_length(ed);
        }
    } else {
        while (length > 0 && ed.buffer[length - 1] == ' ') --length;
    }
    std::fill(ed.buffer.begin() + static_cast<std::ptrdiff_t>(length), ed.buffer.end(), '\0');
    const edit_handler handler = ed.field->keys[row].handler;
    ed.must_return = false;
    if (handler != nullptr) handler(ed, key);
    if (!ed.must_return) ed.buffer = saved;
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
    field_editor& ed;
    int row = 0;
    int col = 0;
    int start = 0;  // the first position the cursor may take
    fld_type type = 0;
    int width = 0;  // the positions shown
    unsigned dec = 0;
    bool insert = false;
    int pos = 0;

    int length() const { return static_cast<int>(buffer_length(ed)); }

    void redraw_from(int from) const {
        set_active_attr(ed);
        print_at(col + from, row,
                 std::string_view(ed.buffer.data() + from, static_cast<std::size_t>(length() - from)));
    }

    // Hands a key to the field's handlers and restores the editor's look unless a command was given.
    void handle(int key) {
        ed.position = pos;
        if (!call_handler(ed, key, start, type) && key_input_ended()) {
            // Nothing takes the keys that the end of input brings: the form ends rather than waits.
            ed.end_code = -1;
            ed.running = false;
            ed.must_return = true;
        }
        if (!ed.must_return) {
            set_active_attr(ed);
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
        delete_chars(ed.buffer, static_cast<std::size_t>(pos), 1);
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
            std::fill(e.ed.buffer.begin() + e.pos, e.ed.buffer.end(), '\0');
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
        e.ed.buffer[0] = '0';
        e.ed.buffer[1] = '\0';
    } else if (e.pos < e.length()) {
        e.ed.buffer[static_cast<std::size_t>(e.pos)] = '\0';
    }
    // A lone '-' reads as zero, which has no sign of its own: the sign typed stays for the decimals.
    const char sign = has_sign_column(e.type) ? e.ed.buffer[0] : '\0';
    edit_normalise_number(e.ed, e.type);
    if (sign == '-') e.ed.buffer[0] = sign;
    set_active_attr(e.ed);
    goto_xy(e.col, e.row);
    window_printf("%*s", {e.width, std::string_view(e.ed.buffer.data(), buffer_length(e.ed))});
    e.pos = std::max(e.start, e.width - static_cast<int>(e.dec));
}

// A sign goes into the sign column wherever the cursor stands; the cursor stays.
void on_sign(LineEditor& e, char c) {
    if (!has_sign_column(e.type)) {
        e.handle(key_refused);
        return;
    }
    if (c == '+' && (e.type & fld::sign_shown) == 0) c = ' ';
    if (e.ed.buffer[0] == '\0') e.ed.buffer[1] = '\0';
    e.ed.buffer[0] = c;
    set_active_attr(e.ed);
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
            e.ed.buffer[static_cast<std::size_t>(i)] = e.ed.buffer[static_cast<std::size_t>(i - 1)];
        e.ed.buffer[at] = c;
        e.ed.buffer[static_cast<std::size_t>(std::min(len + 1, e.width))] = '\0';
        e.redraw_from(e.pos);
    } else {
        e.ed.buffer[at] = c;
        if (e.pos == len) e.ed.buffer[at + 1] = '\0';
        set_active_attr(e.ed);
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
    if (!may_be_typed(e.ed, ch)) {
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

void edit_load_field(field_editor& ed, const edit_field& f) {
    const std::size_t n = shown_width(*f.fld);
    ed.buffer.fill('\0');
    std::copy_n(f.fld->data, n, ed.buffer.begin());
    // The text ends at the field's first zero byte, or at the width shown.
    ed.buffer[up_to_zero(std::span<const char>(ed.buffer).first(n)).size()] = '\0';
}

void edit_store_field(const field_editor& ed, const edit_field& f) {
    const std::size_t length = flen(*f.fld);
    const std::size_t n = std::min(length, ed.buffer.size());
    std::copy_n(ed.buffer.begin(), n, f.fld->data);
    // A field wider than the buffer gets zero bytes for the rest.
    std::fill(f.fld->data + n, f.fld->data + length, '\0');
}

void edit_show_field(const field_editor& ed, const edit_field& f, int attribute) {
    set_attr(attribute);
    goto_xy(f.col, f.row);
    window_printf("%-*s", {static_cast<int>(shown_width(*f.fld)),
                           std::string_view(ed.buffer.data(), buffer_length(ed))});
}

void show_field_text(const edit_field& f) {
    field_editor shown;
    edit_load_field(shown, f);
    edit_show_field(shown, f, f.normal_attr);
}

void edit_show_all(const input_form& form) {
    const host::PictureHold picture;  // the form's fields appear together
    for (const edit_field* f : form.fields) {
        if (f == nullptr) break;
        show_field_text(*f);
    }
}

int getfldnr(const field_editor& ed, const edit_field& f) {
    if (ed.form != nullptr) {
        const auto& fields = ed.form->fields;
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

int edit_find_key(const field_editor& ed, int key) {
    if (ed.field == nullptr || ed.field->keys == nullptr) return -1;
    for (int i = 0; ed.field->keys[i].key != 0; ++i) {
        if (ed.field->keys[i].key == key) return i;
    }
    return -1;
}

int edit_sign_start(field_editor& ed) {
    if (ed.field == nullptr || !has_sign_column(current_fld(ed).type)) return 0;
    if (ed.buffer[0] == '\0') {
        ed.buffer[0] = ' ';
        ed.buffer[1] = '\0';
    }
    return 1;
}

void edit_normalise_number(field_editor& ed, fld_type type) {
    const std::size_t length = buffer_length(ed);
    for (std::size_t i = 1; i < length && ed.buffer[i] == ' '; ++i) ed.buffer[i] = '0';
    // The whole text is read, its sign column with it: "-0012.5" is -12.5, a lone "-" plus zero.
    const double value = leading_real({ed.buffer.data(), length});
    std::array<char, 64> text{};
    const std::string_view formatted = format_number(value, text, type);
    const std::size_t n = std::min(formatted.size(), ed.buffer.size() - 1);
    ed.buffer.fill('\0');
    std::copy_n(formatted.begin(), n, ed.buffer.begin());
}

namespace {

// The current field, shown as it is stored, gives way to another: the one named (edit_goto) or the
// one `value` places further, clamped to the form's fields (edit_move).
void change_field(field_editor& ed, int command, const edit_args& args) {
    if (ed.form == nullptr || ed.field == nullptr) return;
    show_field_text(*ed.field);
    const auto& fields = ed.form->fields;
    int count = 0;
    while (static_cast<std::size_t>(count) < fields.size() &&
           fields[static_cast<std::size_t>(count)] != nullptr)
        ++count;
    if (command == edit_goto) {
        if (args.field != nullptr) {
            ed.index = getfldnr(ed, *args.field);
            ed.field = args.field;
        }
    } else if (count > 0) {
        ed.index = std::clamp(ed.index + args.value, 0, count - 1);
        ed.field = fields[static_cast<std::size_t>(ed.index)];
    }
}

}  // namespace

int edit_command(field_editor& ed, int command, const edit_args& args) {
    int result = 0;
    switch (command) {
        case edit_run_form:
            if (args.form != nullptr) result = edit_form(ed, *args.form, args.field);
            break;
        case edit_goto:
        case edit_move:
            change_field(ed, command, args);
            break;
        case edit_store:
            if (ed.field != nullptr) {
                edit_store_field(ed, *ed.field);
                edit_show_field(ed, *ed.field, ed.field->normal_attr);
            }
            break;
        case edit_end:
            ed.end_code = args.value;
            ed.running = false;
            break;
        default:
            break;
    }
    ed.must_return = true;
    return result;
}

int edit_form(field_editor& ed, const input_form& form, const edit_field* start) {
    const field_editor previous = ed;
    ed = field_editor{};
    ed.form = &form;
    if (form.fields.empty() || form.fields[0] == nullptr) {
        ed = previous;
        return 0;
    }
    ed.field = start != nullptr ? start : form.fields[0];
    ed.index = getfldnr(ed, *ed.field);
    ed.running = true;
    while (ed.running) {
        const edit_field& f = *ed.field;
        edit_load_field(ed, f);
        edit_show_field(ed, f, f.active_attr);
        ed.must_return = false;
        edit_line(ed, f.row, f.col, edit_sign_start(ed), f.fld->type);
    }
    const int code = ed.end_code;
    ed = previous;
    ed.must_return = false;
    if (previous.form != nullptr) ed.running = true;
    return code;
}

void edit_line(field_editor& ed, int row, int col, int start, fld_type type) {
    LineEditor e{.ed = ed,
                 .row = row,
                 .col = col,
                 .start = start,
                 .type = type,
                 .width = static_cast<int>(shown_width(fld_desc{nullptr, type})),
                 .dec = fld::decimals(type),
                 .pos = start};
    set_cursor_type(cursor_normal);
    while (!ed.must_return) {
        goto_xy(col + e.pos, row);
        const int k = get_key();
        if (k == key::extended)
            on_extended_key(e, get_key());
        else
            on_key(e, k);
    }
}
