#include "lib/field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/keyboard.h"
#include "lib/screen.h"
#include "lib/services.h"
#include "lib/video.h"
#include "platform/keyboard.h"

namespace {

// How many columns loadf reads.
constexpr std::size_t loadf_columns = 23;
// The widest field the editor shows.
constexpr std::size_t edit_width = 80;

std::size_t zero_end(std::span<const char> s) {
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), '\0') - s.begin());
}

// Reads a number as the C library's atof does, whatever the locale: leading white space, an optional
// sign, digits with a point and an exponent. A text without such a number (a lone sign included) reads
// as plus zero.
double read_decimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0.0;
    const char* begin = text.data() + i;
    const auto [end, ec] =
        std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end == begin) return 0.0;
    return negative ? -value : value;
}

std::string format_signed(double value, std::size_t width, unsigned dec) {
    return format_text("%+*.*f", {static_cast<int>(width), static_cast<int>(dec), value}, 1024);
}

}  // namespace

std::uint16_t flen(const fld_desc& f) {
    switch (f.type & fld::class_mask) {
        case fld::text:
            return static_cast<std::uint16_t>(f.type & 0x3FFu);
        case fld::number:
            return static_cast<std::uint16_t>(f.type & 0x3Fu);
        case fld::real:
            return 8;
        default:
            fatal_exit("flen");
    }
}

std::size_t field_copy_out(std::span<char> out, const fld_desc& f) {
    const std::size_t n = std::min<std::size_t>(flen(f), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (f.data[i] == '\0') {
            out[i] = ' ';
            return i + 1;
        }
        out[i] = f.data[i];
    }
    return n;
}

void field_to_string(std::span<char> out, const fld_desc& f) {
    if (out.empty()) return;
    const std::size_t length = flen(f);
    const std::size_t n = std::min(length, out.size() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = f.data[i];
        if (f.data[i] == '\0') return;
    }
    out[n] = '\0';
}

void string_to_field(const fld_desc& f, std::string_view text) {
    std::fill_n(f.data, flen(f), '\0');
    string_into_field(f, text);
}

void string_into_field(const fld_desc& f, std::string_view text) {
    const std::size_t length = flen(f);
    const std::size_t n = std::min(zero_end(text), length);
    std::copy_n(text.data(), n, f.data);
    if (n < length) f.data[n] = '\0';
}

std::uint16_t field_fill(const fld_desc& f, char c) {
    const std::uint16_t n = flen(f);
    std::fill_n(f.data, n, c);
    return n;
}

std::uint16_t field_set_bytes(const fld_desc& dest, const fld_desc& source) {
    const std::uint16_t n = flen(dest);
    std::copy_n(source.data, n, dest.data);
    return n;
}

std::string_view format_number(double value, std::span<char> out, std::uint16_t type) {
    const std::size_t cols = type & 0x3Fu;
    unsigned dec = (type & 0x3C0u) >> 6;
    const bool sign_column = (type & (fld::sign_blank | fld::sign_shown)) != 0;
    const std::size_t width = sign_column ? cols : cols + 1;

    std::string text;
    if (!std::isfinite(value)) {
        // Infinity and NaN have no digits to show.
        text.assign(cols, '*');
    } else {
        // A field too narrow for its decimals shows as many as fit beside a sign, a digit and the point.
        while (dec > 0 && dec + 3 > width) --dec;
        text = format_signed(value, width, dec);
        // A value too large for the field loses its last digits, a tenth at a time. Every finite double
        // shrinks below 1 within about 330 rounds, and then fits.
        for (int round = 0; text.size() > width && round < 400; ++round) {
            text.back() = '0';
            text = format_signed(read_decimal(text) * 0.1, width, dec);
        }
        if (text.size() > width) text.resize(width);  // a field with no room for a digit

        const auto first = text.find_first_not_of(' ');
        if (first != std::string::npos) {
            const char sign = text[first];
            text[first] = ' ';
            if (sign_column && !text.empty()) {
                text[0] = sign == '+' && (type & fld::sign_blank) != 0 ? ' ' : sign;
            }
        }
        if ((type & fld::zero_fill) != 0) {
            for (std::size_t i = 1; i < text.size() && text[i] == ' '; ++i) text[i] = '0';
        }
        if (!sign_column && !text.empty()) text.erase(0, 1);
    }
    if (out.empty()) return {};
    const std::size_t n = std::min(text.size(), out.size() - 1);
    std::copy_n(text.begin(), n, out.begin());
    out[n] = '\0';
    return {out.data(), n};
}

void storef(const fld_desc& f, double value) {
    if ((f.type & fld::number) == 0) fatal_exit("storef");
    std::array<char, 64> scratch{};  // 63 columns and the terminator
    const std::string_view text = format_number(value, scratch, f.type);
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), f.type & 0x3Fu), f.data);
}

double loadf(const fld_desc& f) {
    if ((f.type & fld::number) == 0) fatal_exit("loadf");
    std::array<char, loadf_columns + 1> scratch{};
    std::copy_n(f.data, std::min<std::size_t>(f.type & 0x3Fu, loadf_columns), scratch.begin());
    double sign = 1.0;
    if (scratch[0] == '-') sign = -1.0;
    if (scratch[0] == '-' || scratch[0] == '+') scratch[0] = ' ';
    return read_decimal({scratch.data(), zero_end(scratch)}) * sign;
}

int bit_test(std::span<const std::uint8_t> set, unsigned n) {
    return (set[n >> 3] >> (n & 7)) & 1;
}

void bit_set(std::span<std::uint8_t> set, unsigned n, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << (n & 7));
    if (on)
        set[n >> 3] |= mask;
    else
        set[n >> 3] = static_cast<std::uint8_t>(set[n >> 3] & ~mask);
}

std::uint32_t bit_field(std::uint32_t value, unsigned p, unsigned w) {
    if (w == 0) return 0;
    const std::uint32_t mask = w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1u;
    return (value >> (p - w + 1)) & mask;
}

void clear_bytes(std::span<char> bytes) {
    std::fill(bytes.begin(), bytes.end(), '\0');
}

char* delete_chars(std::span<char> text, std::size_t pos, std::size_t n) {
    const std::size_t length = zero_end(text);
    if (pos >= length) return text.data();
    n = std::min(n, length - pos);
    // The rest moves left with its terminator (when the text has one inside the span).
    const std::size_t tail_end = length < text.size() ? length + 1 : length;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(pos + n),
              text.begin() + static_cast<std::ptrdiff_t>(tail_end),
              text.begin() + static_cast<std::ptrdiff_t>(pos));
    if (tail_end == length)
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(length - n), text.end(), '\0');
    return text.data();
}

// The editor.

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

std::size_t buffer_length() {
    return zero_end(g_buffer);
}

const fld_desc& current_fld() {
    return *g_edit.field->fld;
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
        if (length <= 1) {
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
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    auto k = lower.find(c);
    if (k == std::string_view::npos) k = upper.find(c);
    if (k == std::string_view::npos) return c;
    if (umlaut_pairs) {
        push_e = true;
        return "AOU"[k];
    }
    return upper[k];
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
    g_buffer[zero_end(std::span<const char>(g_buffer).first(n))] = '\0';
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
    const double value = read_decimal({g_buffer.data(), length});
    std::array<char, 64> text{};
    const std::string_view formatted = format_number(value, text, type);
    const std::size_t n = std::min(formatted.size(), g_buffer.size() - 1);
    g_buffer.fill('\0');
    std::copy_n(formatted.begin(), n, g_buffer.begin());
}

int edit_command(int command, const edit_args& args) {
    int result = 0;
    switch (command) {
        case edit_run_form:
            if (args.form != nullptr) result = edit_form(*args.form, args.field);
            break;
        case edit_goto:
        case edit_move: {
            if (g_edit.form == nullptr || g_edit.field == nullptr) break;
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
            break;
        }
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
    const fld_desc& f = current_fld();
    const auto width = static_cast<int>(shown_width(f));
    const unsigned dec = (type & 0x3C0u) >> 6;
    bool insert = false;
    set_cursor_type(cursor_normal);
    int pos = start;
    auto length = [] { return static_cast<int>(buffer_length()); };
    auto redraw_from = [&](int from) {
        set_attr(g_edit.field->active_attr);
        print_at(col + from, row,
                 std::string_view(g_buffer.data() + from, static_cast<std::size_t>(length() - from)));
    };
    auto handle = [&](int key) {
        g_edit.position = pos;
        if (!call_handler(key, start, type) && host::input_ended()) {
            // Nothing takes the keys that the end of input brings: the form ends rather than waits.
            g_edit.end_code = -1;
            g_edit.running = false;
            g_edit.must_return = true;
        }
        if (!g_edit.must_return) {
            set_attr(g_edit.field->active_attr);
            set_cursor_type(insert ? cursor_half : cursor_normal);
        }
    };
    while (!g_edit.must_return) {
        goto_xy(col + pos, row);
        const int k = get_key();
        if (k == key::extended) {
            const int code = get_key();
            switch (code) {
                case scan::home:
                    if (pos != start)
                        pos = start;
                    else
                        handle(code);
                    break;
                case scan::end:
                    if (pos != length())
                        pos = length();
                    else
                        handle(code);
                    break;
                case scan::left:
                    if (pos > start)
                        --pos;
                    else
                        handle(code);
                    break;
                case scan::right:
                    if (pos < length())
                        ++pos;
                    else
                        handle(code);
                    break;
                case scan::insert:
                    insert = edit_toggle_insert(insert);
                    break;
                case scan::del:
                    if (pos < length()) {
                        delete_chars(g_buffer, static_cast<std::size_t>(pos), 1);
                        redraw_from(pos);
                        put_string(" ");
                    } else {
                        handle(code);
                    }
                    break;
                case 0x75: {  // Ctrl-End
                    const int old = length();
                    std::fill(g_buffer.begin() + pos, g_buffer.end(), '\0');
                    goto_xy(col + pos, row);
                    put_string(
                        std::string(static_cast<std::size_t>(std::max(0, std::max(old, width) - pos)), ' '));
                    break;
                }
                default:
                    handle(code);
                    break;
            }
            continue;
        }
        if (k == key::backspace || k == 0x7F) {
            if (pos > start) {
                --pos;
                delete_chars(g_buffer, static_cast<std::size_t>(pos), 1);
                redraw_from(pos);
                put_string(" ");
            } else {
                handle(k);
            }
            continue;
        }
        const auto ch = static_cast<std::uint8_t>(k);
        const bool allowed = g_edit.field->allowed != nullptr && bit_test(*g_edit.field->allowed, ch) != 0;
        if (!allowed) {
            handle(k < 0x20 ? k : k + 256);
            continue;
        }
        char c = static_cast<char>(ch);
        if (is_numeric(type) && (c == '.' || c == ',')) {
            if (dec == 0 || pos >= width) {
                handle(key_refused);
                continue;
            }
            if (length() == 0) {
                g_buffer[0] = '0';
                g_buffer[1] = '\0';
            } else if (pos < length()) {
                g_buffer[static_cast<std::size_t>(pos)] = '\0';
            }
            edit_normalise_number(type);
            set_attr(g_edit.field->active_attr);
            goto_xy(col, row);
            window_printf("%*s", {width, std::string_view(g_buffer.data(), buffer_length())});
            pos = std::max(start, width - static_cast<int>(dec));
            continue;
        }
        if (is_numeric(type) && (c == '-' || c == '+')) {
            if (!has_sign_column(type)) {
                handle(key_refused);
                continue;
            }
            if (c == '+' && (type & fld::sign_shown) == 0) c = ' ';
            if (g_buffer[0] == '\0') g_buffer[1] = '\0';
            g_buffer[0] = c;
            set_attr(g_edit.field->active_attr);
            print_at(col, row, std::string_view(&c, 1));
            continue;
        }
        if (pos >= width) {
            handle(key_refused);
            continue;
        }
        if ((type & fld::class_mask) == fld::text && (type & fld::upper) != 0) {
            bool push_e = false;
            c = upper_letter(c, push_e, (type & fld::umlaut) != 0);
            if (push_e) unget_key('E');
        }
        const int len = length();
        if (insert) {
            const int last = std::min(len, width - 1);
            for (int i = last; i > pos; --i)
                g_buffer[static_cast<std::size_t>(i)] = g_buffer[static_cast<std::size_t>(i - 1)];
            g_buffer[static_cast<std::size_t>(pos)] = c;
            g_buffer[static_cast<std::size_t>(std::min(len + 1, width))] = '\0';
            redraw_from(pos);
        } else {
            g_buffer[static_cast<std::size_t>(pos)] = c;
            if (pos == len) g_buffer[static_cast<std::size_t>(pos) + 1] = '\0';
            set_attr(g_edit.field->active_attr);
            print_at(col + pos, row, std::string_view(&c, 1));
        }
        ++pos;
        if (pos == width) handle(key_field_full);
    }
}
