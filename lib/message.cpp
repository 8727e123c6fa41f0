/*
 * Loads numbered message files into a fixed table of slots and paints their texts as screen
 * fields. lmess replaces a slot and indexes it by looking up number 0; from then on mess_find
 * searches from buf.start onward and mess_find_macro before it. pmess is the drawing path: it
 * resolves a field's reference, has mess_lookup expand the message into a local buffer and prints
 * it, with the screen state saved and put back around that.
 */
#include "lib/message.h"

#include <array>
#include <cstdlib>

#include "lib/format.h"
#include "lib/screen.h"
#include "lib/services.h"
#include "lib/video.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace {

constexpr std::uint8_t ref_marker = 0xFF;
constexpr std::size_t path_max = 69;
// Bytes a single expansion may visit: macros that multiply each other still end at once.
constexpr long expand_budget = 1L << 20;

// The message slots: the process's one table of loaded message files, which a message field's reference
// names by slot number wherever the field is shown.
std::array<mess_buf, mess_slot_count> mess_slots;

// An empty or oversized buffer counts as holding nothing, so both searches return 0 for it; the
// size cap also keeps each offset within the 16 bits of buf.start.
bool indexed(const mess_buf& buf) {
    return !buf.text.empty() && buf.text.size() <= mess_file_max;
}

// One expansion's state, passed by reference through the nested calls, so that budget and output
// limit hold for the whole tree of macros and not for each level.
struct Expansion {
    const mess_buf& buf;
    std::span<char> out;
    std::size_t limit;            // the last byte of out is kept for the terminator
    std::uint32_t active = 0;     // the macros being expanded, one bit per control byte
    long budget = expand_budget;  // bytes still to visit
};

// Copies until a CR, the end of the text, a full output or a spent budget. Example: with 01h
// defined as "A", 02h and 02h as "B", 01h, the message "x", 01h yields "xAB": the inner 01h finds
// its bit set and is dropped.
std::size_t expand(Expansion& e, std::size_t pos, std::size_t out_pos) {
    const auto& text = e.buf.text;
    for (; pos < text.size() && text[pos] != '\r'; ++pos) {
        if (out_pos >= e.limit || --e.budget < 0) return out_pos;
        const auto b = static_cast<std::uint8_t>(text[pos]);
        if (b >= 0x20) {
            e.out[out_pos++] = text[pos];
            continue;
        }
        const std::uint32_t bit = 1u << b;
        if ((e.active & bit) != 0) continue;  // a macro inside itself is dropped
        const std::size_t macro = mess_find_macro(e.buf, b);
        if (macro == 0) continue;
        e.active |= bit;
        out_pos = expand(e, macro, out_pos);
        // With the bit cleared, the macro expands again when it recurs later in the same line;
        // only nesting is barred.
        e.active &= ~bit;
    }
    return out_pos;
}

// The reference a field carries, if any: its `ref`, or a text that begins FFh, number, slot.
std::optional<MessRef> field_ref(const mess_field& field) {
    // An explicit ref wins over the text. The text bytes FFh, 05h, 02h name message 5 of slot 2.
    if (field.ref) return field.ref;
    if (field.text.size() >= 3 && static_cast<std::uint8_t>(field.text[0]) == ref_marker) {
        return MessRef{static_cast<std::uint8_t>(field.text[1]), static_cast<std::uint8_t>(field.text[2])};
    }
    return std::nullopt;
}

void check_slot(int slot, std::string_view who) {
    if (slot < 0 || slot >= mess_slot_count) fatal_exit(who);
}

}  // namespace

int lmess(int slot, std::string_view file_name, std::string_view env_var) {
    check_slot(slot, "lmess");
    std::string path(file_name);
    if (!env_var.empty()) {
        if (auto found = find_on_env_path(file_name, env_var)) path = std::move(*found);
    }
    mess_buf& buf = mess_slots[static_cast<std::size_t>(slot)];
    // Emptied before the load, so a failed load leaves no earlier messages behind.
    buf = mess_buf{};
    const loaded_file message_file = load_file(0, path);
    if (message_file.code != load_ok) return 0;
    const auto bytes = message_file.bytes();
    buf.text.assign(bytes.begin(), bytes.end());
    buf.start = 0;
    std::array<char, 1> none{};
    mess_lookup(0, buf, none);
    return 1;
}

void fmess(int slot) {
    check_slot(slot, "fmess");
    mess_slots[static_cast<std::size_t>(slot)] = mess_buf{};
}

// An index out of range gives the shared empty buffer here, not a fatal exit as in lmess.
const mess_buf& mess_slot(int slot) {
    static const mess_buf empty{};
    return slot >= 0 && slot < mess_slot_count ? mess_slots[static_cast<std::size_t>(slot)] : empty;
}

std::string_view mess_lookup(int number, mess_buf& buf, std::span<char> out) {
    // The cast picks the const overload; without it this call would recurse forever.
    if (number != 0) return mess_lookup(number, static_cast<const mess_buf&>(buf), out);
    if (indexed(buf)) {
        buf.start = 0;
        const std::size_t first = mess_find(buf, 1);
        // mess_find returns the position after the line feed and two digits, so a text at 43 gives
        // start 40. Without message 01 start stays 0: messages are then searched from the top, but
        // no macro is found.
        if (first != 0) buf.start = static_cast<std::int16_t>(first - 3);
    }
    return {};
}

std::string_view mess_lookup(int number, const mess_buf& buf, std::span<char> out) {
    if (number == 0 || out.empty()) return {};
    const std::size_t pos = mess_find(buf, number);
    std::size_t n = 0;
    if (pos == 0) {
        n = format_to(out, "Fehler - Nr. %02d", {number});
    } else {
        n = mess_expand(buf, pos, out, 0);
        out[n] = '\0';
    }
    return {out.data(), n};
}

std::size_t mess_find(const mess_buf& buf, int number) {
    if (!indexed(buf) || number < 0 || number > mess_max_number) return 0;
    const char d0 = static_cast<char>('0' + number / 10);
    const char d1 = static_cast<char>('0' + number % 10);
    const auto& t = buf.text;
    for (std::size_t i = buf.start > 0 ? static_cast<std::size_t>(buf.start) : 0; i + 2 < t.size(); ++i) {
        if (t[i] == '\n' && t[i + 1] == d0 && t[i + 2] == d1) return i + 3;
    }
    return 0;
}

std::size_t mess_expand(const mess_buf& buf, std::size_t pos, std::span<char> out, std::size_t out_pos) {
    if (pos == 0 || out.empty()) return out_pos;
    Expansion e{buf, out, out.size() - 1};
    return expand(e, pos, out_pos);
}

std::size_t mess_find_macro(const mess_buf& buf, std::uint8_t control) {
    if (!indexed(buf) || control == 0 || control >= 0x20) return 0;
    const auto& t = buf.text;
    const std::size_t end = buf.start > 0 ? static_cast<std::size_t>(buf.start) : 0;
    // The line feed is part of the match, so a control byte used inside a macro's text is not
    // taken for a definition.
    for (std::size_t i = 0; i < end && i + 1 < t.size(); ++i) {
        if (t[i] == '\n' && static_cast<std::uint8_t>(t[i + 1]) == control) return i + 2;
    }
    return 0;
}

void pmess(const mess_field& field) {
    hide_cursor();
    const host::CursorPos saved_pos = host::cursor();

    std::array<char, mess_text_max + 1> expanded{};
    std::string_view text = field.text;
    if (const auto ref = field_ref(field)) {
        check_slot(ref->slot, "pmess");
        text =
            ref->number == 0 ? std::string_view() : mess_lookup(ref->number, mess_slots[ref->slot], expanded);
    }

    const int saved_attr = get_attr();
    set_attr(field.attribute);
    if (field.row < host::screen_rows) {
        goto_xy(field.col, field.row);
        window_printf("%-*s", {static_cast<int>(field.width), text});
    } else {
        // Window output is relative to the viewport, so it becomes the whole screen for this print
        // and is put back afterwards.
        const WindowCorners saved = get_window();
        set_window(1, 1, host::screen_cols, host::screen_rows);
        goto_xy_abs(field.col, field.row);
        window_printf("%-*s", {static_cast<int>(field.width), text});
        set_window(saved);
    }
    set_attr(saved_attr);
    host::set_cursor(saved_pos);
    restore_cursor();
}

void pnmess(int number, const mess_field& field) {
    const auto ref = field_ref(field);
    if (number < 0 || number > mess_max_number || !ref) fatal_exit("pnmess");
    mess_field copy = field;
    copy.text = {};
    copy.ref = MessRef{static_cast<std::uint8_t>(number), ref->slot};
    pmess(copy);
}

void pmess_blank(const mess_field& field, std::uint8_t attribute) {
    mess_field copy = field;
    // Both sources are cleared, or a reference would still bring up its message; the empty text is
    // then padded to the width.
    copy.text = {};
    copy.ref.reset();
    copy.attribute = attribute;
    pmess(copy);
}

std::optional<std::string> find_on_env_path(std::string_view file_name, std::string_view env_var) {
    const char* value = std::getenv(std::string(env_var).c_str());
    if (value == nullptr) return std::nullopt;
    std::string_view dirs(value);
    for (;;) {
        const auto semi = dirs.find(';');
        // With no ';' left, semi is npos and substr takes the whole rest: "A;B" yields "A", then
        // "B".
        const std::string_view dir = dirs.substr(0, semi);
        // An empty piece (";;", or a ';' at either end) names no directory.
        if (!dir.empty()) {
            std::string path(dir);
            if (path.back() != '\\') path += '\\';
            path += file_name;
            if (path.size() <= path_max && host::file_exists(path)) return path;
        }
        if (semi == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(semi + 1);
    }
}
