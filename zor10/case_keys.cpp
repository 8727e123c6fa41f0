/*
 * Builds the sort key of a case as the selected block of a loaded table lays it out, and turns
 * keys back into print lines and case records. Loading checks the blocks, selecting a group makes
 * one current, and building a key writes the binary fields first and then the text items, some of
 * which read those fields. Comparing keys, printing them and taking them apart use the name
 * position and compare length of the current block, so the group a key was built with must still
 * be selected. Small converters for dates and quarters close the file.
 */
#include "zor10/case_keys.h"

#include <algorithm>
#include <cstring>

#include "lib/bytes.h"
#include "lib/format.h"
#include "lib/german.h"
#include "lib/numbers.h"
#include "lib/text.h"
#include "platform/files.h"
#include "zor10/tevql04/record.h"

namespace zor10 {

namespace {

// Byte offsets of the key's fields behind its text.
namespace key_at {
// The fields follow one another without gaps, numbers of several bytes low byte first, so they are
// read and written bytewise.
inline constexpr std::size_t distance = 75;
inline constexpr std::size_t insurer = 76;
inline constexpr std::size_t subgroup = 80;
inline constexpr std::size_t unfilled = 81;
inline constexpr std::size_t birth_date = 85;
inline constexpr std::size_t status = 89;
inline constexpr std::size_t case_class = 91;
inline constexpr std::size_t case_list_j = 92;
inline constexpr std::size_t case_list_l = 93;
inline constexpr std::size_t case_list_k = 94;
}  // namespace key_at

// Ends a layout as well as a code list, so neither an item letter nor a listed value can be 0xFF.
constexpr std::uint8_t end_mark = 0xFF;

// Reads back what put_le32 wrote, low half first; the final cast restores a negative number.
std::int32_t key_i32(const case_key& k, std::size_t at) {
    bool ok = true;
    const std::uint32_t lo = le16_at(k, at, ok);
    const std::uint32_t hi = le16_at(k, at + 2, ok);
    return static_cast<std::int32_t>(lo | hi << 16);
}

// Whether a layout item writes within the key text: one-character items need their first position,
// the insurer number its digits, the names their width.
bool item_fits(std::uint8_t letter, int pos, int width) {
    // The start is checked even for an item of width 0, because most items write their one
    // character whatever their width says.
    if (pos < 0 || pos >= static_cast<int>(key_text_size)) return false;
    // A name of width 0 or less writes nothing in put_key_item and so needs no room.
    if (letter == '}' || letter == '~') return width <= 0 || pos + width <= static_cast<int>(key_text_size);
    return true;
}

// 0 means that the letter has no list; lookup_block74_code then returns a zero character, which
// differs from the '0' it gives for a value not found.
std::size_t list_start(char letter) {
    switch (letter) {
        case 'j':
            return block74::list_4107;
        case 'k':
            return block74::list_4121;
        case 'l':
            return block74::list_4122;
        case 'y':
            return block74::list_4106;
        default:
            return 0;
    }
}

}  // namespace

// Walks the layout of every group just as build_case_key does, without writing. The two walks must
// advance the position alike, or a layout accepted here could write outside the key text.
bool blocks74_fit(std::span<const std::uint8_t> sect74) {
    if (sect74.size() < sect74_size) return false;
    for (int g = 0; g < block74_count; ++g) {
        const auto block = sect74.subspan(block74_size * static_cast<std::size_t>(g), block74_size);
        int pos = 0;
        for (std::size_t p = 0; p < block74::layout_pairs; ++p) {
            const std::uint8_t letter = block[block74::layout + 2 * p];
            if (letter == end_mark) break;
            // Widths are signed bytes: a negative one moves the position back, so a later item may
            // overwrite an earlier one. A position below 0 is refused at the next item.
            const int width = static_cast<std::int8_t>(block[block74::layout + 2 * p + 1]);
            if (!item_fits(letter, pos, width)) return false;
            pos += width;
        }
        // Both values are signed bytes, so 0x80 and above come out negative and are refused. Later
        // code converts them to unsigned sizes, where a negative value would become huge.
        const int name_pos = static_cast<std::int8_t>(block[block74::name_pos]);
        const int compare_len = static_cast<std::int8_t>(block[block74::compare_len]);
        // The case line takes its 38 name characters from the key, which they must not leave.
        if (name_pos < 0 || name_pos + static_cast<int>(line_name_width) > static_cast<int>(case_key_size))
            return false;
        if (compare_len < 0 || compare_len > static_cast<int>(case_key_size)) return false;
    }
    return true;
}

// Returns 0, or -1 for an unknown mode, an unreadable or short source or blocks that do not fit.
// The bytes are gathered in a local buffer, so a failed load leaves the table and its selected
// group as they were.
int load_block74(block74_table& table, int mode, const block74_source& source) {
    std::array<std::uint8_t, sect74_size> bytes{};
    if (mode == block74_from_file) {
        host::File in = host::open_file(source.file_name, host::Mode::read, false);
        if (!in) return -1;
        auto* const at = reinterpret_cast<char*>(bytes.data());
        const std::size_t n = in.read(std::span<char>(at, bytes.size()));
        in.close();
        // A file that is too short is refused; of a longer one only the first sect74_size bytes
        // count.
        if (n != bytes.size()) return -1;
    } else if (mode == block74_from_memory) {
        if (source.memory.size() < sect74_size) return -1;
        std::copy_n(source.memory.begin(), sect74_size, bytes.begin());
    } else {
        return -1;
    }
    // The layouts decide where key bytes are written: they are checked here, where they come in.
    if (!blocks74_fit(bytes)) return -1;
    table.bytes = bytes;
    // A new load goes back to group 0; a caller that needs another group selects it again.
    table.current = 0;
    return 0;
}

// Returns the compare length of the group now selected. A group out of range gives -1 and leaves
// the selection unchanged; a loaded block cannot yield -1 itself, since the loader refuses
// negative lengths.
int select_block74(block74_table& table, int group) {
    if (group < 0 || group >= block74_count) return -1;
    table.current = group;
    return static_cast<std::int8_t>(table.block()[block74::compare_len]);
}

// Returns the flag bit in its place, not 1: callers should test for nonzero.
int get_block74_flag2(const block74_table& table) {
    return table.block()[block74::flags] & block74::flag_subgroup_first;
}

// Lists are pairs of value and code: with the pair 3, 2 the value 3 gives '2'. A value not listed
// gives '0'.
char lookup_block74_code(const block74_table& table, char letter, std::int16_t value) {
    const std::size_t start = list_start(letter);
    if (start == 0) return 0;
    const auto block = table.block();
    // A list runs to its end mark, into the lists behind it when its own area holds none; the block's
    // end ends it at the latest.
    for (std::size_t p = start; p + 1 < block74_size; p += 2) {
        // The end mark is tested before the value, so a value of -1, the same byte, never matches
        // and gives '0'.
        if (block[p] == end_mark) return '0';
        if (static_cast<std::int8_t>(block[p]) == static_cast<std::int8_t>(value))
            return static_cast<char>('0' + block[p + 1]);
    }
    return '0';
}

void clear_case_rec(case_rec& c) {
    c = case_rec{};
}

// Numbers the known kinds from 0 to 14 without gaps: case_u with kind 23 gives 23 - 19 = 4,
// case_nv with kind 41 gives 10. The class indexes the class tables of the block, so -1 must not
// get into a key. unconvert_case_key reverses the mapping and has to change with it.
int case_class_of(std::int16_t record_type, std::int16_t case_kind) {
    switch (record_type) {
        case rectype::case_k:
            return case_kind == 0 ? 0 : -1;
        case rectype::case_u:
            return case_kind >= 20 && case_kind <= 26 ? case_kind - 19 : -1;
        case rectype::case_b:
            return case_kind == 30 ? 8 : case_kind == 31 ? 9 : -1;
        case rectype::case_nv:
            return case_kind >= 41 && case_kind <= 45 ? case_kind - 31 : -1;
        default:
            return -1;
    }
}

// Fills the binary fields of the key and copies the name position and compare length of the block
// into the case. An unknown case kind gives -1 after the fields up to the status are written, so
// the key is then not usable.
int convert_case_rec(const block74_table& table, case_key& key, case_rec& c) {
    // A quarter after the package quarter counts as 0 and one more than 15 back as -15. The
    // distance characters of the key and of the line rest on this range.
    const int distance = std::clamp(diff_quarters(c.quarter, c.package_quarter), -15, 0);
    key[key_at::distance] = static_cast<std::uint8_t>(static_cast<std::int8_t>(distance));
    put_le32(key, key_at::insurer, static_cast<std::uint32_t>(c.insurer));
    key[key_at::subgroup] = static_cast<std::uint8_t>(c.subgroup);
    put_le32(key, key_at::unfilled, static_cast<std::uint32_t>(c.unfilled));
    put_le32(key, key_at::birth_date, static_cast<std::uint32_t>(c.birth_date));
    put_le16(key, key_at::status, static_cast<std::uint16_t>(c.status));
    const int cls = case_class_of(c.record_type, c.case_kind);
    if (cls < 0) return -1;
    key[key_at::case_class] = static_cast<std::uint8_t>(cls);
    key[key_at::case_list_j] = static_cast<std::uint8_t>(c.case_list_j);
    key[key_at::case_list_l] = static_cast<std::uint8_t>(c.case_list_l);
    key[key_at::case_list_k] = static_cast<std::uint8_t>(c.case_list_k);
    const auto block = table.block();
    c.name_pos = static_cast<std::int8_t>(block[block74::name_pos]);
    c.compare_len = static_cast<std::int8_t>(block[block74::compare_len]);
    return 0;
}

namespace {

// The insurer number in at least five digits, with its terminator, cut where the key text ends.
void put_insurer_digits(case_key& key, std::int32_t insurer, int pos) {
    std::array<char, 16> digits{};
    // The width of the item does not limit the digits: 123 gives 00123 and a longer number is
    // written in full. The next item overwrites whatever reaches beyond that width.
    const std::size_t n = format_to(digits, "%05ld", {insurer});
    // At least 1, since the loader refuses a start outside the key text. With three bytes left,
    // only the first three digits are written and no terminator.
    const std::size_t room = key_text_size - static_cast<std::size_t>(pos);
    std::copy_n(digits.data(), std::min(n + 1, room), reinterpret_cast<char*>(key.data()) + pos);
}

// A letter without a meaning of its own shows a bit of the case class's byte, named by its low five
// bits (7 at most): '1' or '0'.
char class_bit_char(const block74_table& table, const case_key& key, std::uint8_t letter) {
    const int cls = key[key_at::case_class];
    const std::uint8_t class_byte = table.block()[block74::class_bytes + static_cast<std::size_t>(cls)];
    // 'a' names bit 1 and 'D' bit 4. From 8 on the number is held at 7, as the byte has no higher
    // bit.
    const int bit = std::min(letter & 31, 7);
    return (class_byte >> bit & 1) != 0 ? '1' : '0';
}

// Writes one layout item of `width` characters at `pos` of the key text. The loader refused layouts
// that leave the key text.
void put_key_item(const block74_table& table, case_key& key, const case_rec& c, std::uint8_t letter,
                  int width, int pos) {
    // Distance and class are read from the key, not the case, so convert_case_rec must have filled
    // them before.
    const int distance = static_cast<std::int8_t>(key[key_at::distance]);
    char* at = reinterpret_cast<char*>(key.data()) + pos;
    switch (letter) {
        // The four distance letters order the quarters differently by byte value. 'd' puts the
        // current quarter first as a blank, then the oldest up to the latest: -15 is '1', -1 is
        // '?'.
        case 'd':
            *at = distance == 0 ? ' ' : static_cast<char>(64 + distance);
            break;
        // Oldest quarter first, the current one last: -15 gives 17, -1 gives 31, 0 the blank, 32.
        case 'e':
            *at = static_cast<char>(' ' + distance);
            break;
        // Current quarter first, then back in time: 0 is the blank, -1 is '!', -15 is '/'.
        case 'f':
            *at = static_cast<char>(' ' - distance);
            break;
        // Back in time from the previous quarter, bytes 1 to 15, with the current quarter behind
        // them as a blank.
        case 'g':
            *at = distance == 0 ? ' ' : static_cast<char>(-distance);
            break;
        case 'j':
            *at = lookup_block74_code(table, 'j', c.case_list_j);
            break;
        case 'k':
            *at = lookup_block74_code(table, 'k', c.case_list_k);
            break;
        case 'l':
            *at = lookup_block74_code(table, 'l', c.case_list_l);
            break;
        case 'y':
            *at = lookup_block74_code(table, 'y', c.subgroup);
            break;
        case 'x':
            put_insurer_digits(key, c.insurer, pos);
            break;
        case '|':
            *at = static_cast<char>('0' + c.status);
            break;
        case '}':
        case '~':
            if (width > 0) {
                // The text is read up to its first zero byte, so the name arrays must hold one.
                const char* text = letter == '}' ? c.name.data() : c.first_name.data();
                copy_padded(std::span<char>(at, static_cast<std::size_t>(width)), std::string_view(text));
            }
            break;
        default:
            *at = class_bit_char(table, key, letter);
            break;
    }
}

// Places the first `width` characters of `value` in the format `spec` (zero-padded to that width) at
// `at` of the line. A value of at most `width` digits is written directly.
void put_number(case_line& line, std::size_t at, std::size_t width, std::string_view spec,
                std::int32_t value) {
    // Digits are written from the right: 123 at width 5 gives 00123 and leaves no rest. 123456
    // leaves a rest of 1 and is then formatted, which replaces the digits by the first five,
    // 12345. Negative values go straight to the format.
    if (value >= 0) {
        auto rest = static_cast<std::uint32_t>(value);
        for (std::size_t k = width; k-- > 0;) {
            line[at + k] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        if (rest == 0) return;
    }
    std::array<char, 16> buf{};
    format_to(buf, spec, {value});
    std::copy_n(buf.data(), width, line.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// Returns -1 for a case whose kind has no class; the text items are then not written.
int build_case_key(const block74_table& table, case_key& key, case_rec& c) {
    // Bytes that no item writes stay zero, so nothing of an earlier key takes part in a
    // comparison.
    key.fill(0);
    if (convert_case_rec(table, key, c) < 0) return -1;
    const auto block = table.block();
    int pos = 0;
    for (std::size_t p = 0; p < block74::layout_pairs; ++p) {
        const std::uint8_t letter = block[block74::layout + 2 * p];
        if (letter == end_mark) break;
        const int width = static_cast<std::int8_t>(block[block74::layout + 2 * p + 1]);
        put_key_item(table, key, c, letter, width, pos);
        // A layout of 'd' 1, '}' 20, '~' 18 and 'x' 5 puts its items at 0, 1, 21 and 39.
        pos += width;
    }
    return 0;
}

// The line comes from the key and the current block alone; the case record is not used, which lets
// build_case_tail pass an empty one.
void build_case_line(const block74_table& table, case_line& line, const case_key& key, const case_rec& c) {
    (void)c;
    const auto block = table.block();
    // The name position is a value of its own in the block, not worked out from the layout: it has
    // to point at the place where the layout puts the name.
    const std::size_t name_pos = static_cast<std::size_t>(static_cast<std::int8_t>(block[block74::name_pos]));
    line.fill(' ');
    std::copy_n(key.begin() + static_cast<std::ptrdiff_t>(name_pos), line_name_width, line.begin());
    put_number(line, line_at::birth_date, 8, "%08ld", key_i32(key, key_at::birth_date));
    const int distance = static_cast<std::int8_t>(key[key_at::distance]);
    // One character for 0 to 15 quarters back: '0' to '9', then ':' to '?'.
    line[line_at::distance] = static_cast<char>('0' - distance);
    bool ok = true;
    const auto status = static_cast<std::int16_t>(le16_at(key, key_at::status, ok));
    line[line_at::status] =
        (block[block74::flags] & block74::flag_status_in_line) != 0 ? static_cast<char>('0' + status) : '0';
    put_number(line, line_at::insurer, 5, "%05lu", key_i32(key, key_at::insurer));
    put_number(line, line_at::subgroup, 2, "%02d", key[key_at::subgroup]);
    const std::size_t cls = key[key_at::case_class];
    // Each class has two characters, so class 4 takes bytes 8 and 9 of the table.
    line[line_at::class_chars] = static_cast<char>(block[block74::class_chars + 2 * cls]);
    line[line_at::class_chars + 1] = static_cast<char>(block[block74::class_chars + 2 * cls + 1]);
    line[line_at::gap] = ' ';
    // From here on line and key share their offsets, and the bytes are copied in place.
    std::copy_n(key.begin() + line_at::key_tail, case_line_size - line_at::key_tail,
                line.begin() + line_at::key_tail);
}

// Joins line characters 50 to 60 and key bytes 62 to 69 into 19 characters. Moving a field of the
// line or key therefore changes the tail too.
void build_case_tail(const block74_table& table, case_tail& tail, const case_key& key) {
    case_line line{};
    build_case_line(table, line, key, case_rec{});
    std::copy_n(line.begin() + 50, 11, tail.begin());
    std::copy_n(key.begin() + 62, 8, tail.begin() + 11);
}

// Reverses convert_case_rec, except that the quarter and the package quarter stay as they are in
// `c`: the key holds only their limited distance.
void unconvert_case_key(const block74_table& table, case_rec& c, const case_key& key) {
    c.insurer = key_i32(key, key_at::insurer);
    c.subgroup = key[key_at::subgroup];
    c.unfilled = key_i32(key, key_at::unfilled);
    c.birth_date = key_i32(key, key_at::birth_date);
    bool ok = true;
    c.status = static_cast<std::int16_t>(le16_at(key, key_at::status, ok));
    c.case_list_j = key[key_at::case_list_j];
    c.case_list_l = key[key_at::case_list_l];
    c.case_list_k = key[key_at::case_list_k];
    const int cls = key[key_at::case_class];
    struct kind {
        std::int16_t type, first_class, first_kind;
    };
    static constexpr std::array<kind, 4> kinds{{
        {rectype::case_k, 0, 0},
        {rectype::case_u, 1, 20},
        {rectype::case_b, 8, 30},
        {rectype::case_nv, 10, 41},
    }};
    // The last range starting at or below the class wins, so the ranges must stay in ascending
    // order. Class 12 ends at case_nv with kind 41 + 12 - 10 = 43.
    for (const kind& k : kinds) {
        if (cls < k.first_class) break;
        c.record_type = k.type;
        c.case_kind = static_cast<std::int16_t>(k.first_kind + cls - k.first_class);
    }
    const auto block = table.block();
    c.name_pos = static_cast<std::int8_t>(block[block74::name_pos]);
    c.compare_len = static_cast<std::int8_t>(block[block74::compare_len]);
    const auto at = static_cast<std::size_t>(c.name_pos);
    c.name.fill(0);
    c.first_name.fill(0);
    // Takes the names in fixed widths, the first name directly behind the name. The layout must
    // have placed them so.
    std::copy_n(key.begin() + static_cast<std::ptrdiff_t>(at), key_name_width, c.name.begin());
    std::copy_n(key.begin() + static_cast<std::ptrdiff_t>(at + key_name_width), key_first_name_width,
                c.first_name.begin());
}

// Only the first compare_len bytes decide the order; keys that differ behind them are not told
// apart.
int compare_case_keys(const block74_table& table, const case_key& a, const case_key& b) {
    const auto n = static_cast<std::size_t>(static_cast<std::int8_t>(table.block()[block74::compare_len]));
    return compare_folded(a.data(), b.data(), static_cast<std::uint16_t>(std::min(n, case_key_size)));
}

// Turns DDMMYYYY into the number YYYYMMDD, which sorts by time: 15031985 gives 19850315. A text
// shorter than eight characters or with a character other than a digit gives 0. Day and month are
// not checked against the calendar, and digits after the eighth are ignored.
std::int32_t parse_date_long(std::string_view text) {
    text = up_to_zero(text);
    if (text.size() < 8 || !std::all_of(text.begin(), text.end(), is_digit)) return 0;
    auto num = [&](std::size_t at, std::size_t n) {
        std::int32_t v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    return num(4, 4) * 10000 + num(2, 2) * 100 + num(0, 2);
}

// Turns QYYYY into the number YYYYQ: 12024 gives 20241. Short or non-numeric text gives 0; the
// quarter digit is not checked to be 1 to 4.
std::int16_t parse_quarter(std::string_view text) {
    text = up_to_zero(text);
    if (text.size() < 5 || !std::all_of(text.begin(), text.end(), is_digit)) return 0;
    const int year = (text[1] - '0') * 1000 + (text[2] - '0') * 100 + (text[3] - '0') * 10 + (text[4] - '0');
    return static_cast<std::int16_t>(year * 10 + (text[0] - '0'));
}

// The way back from parse_date_long: 19850315 gives 15031985. 0 prints as eight zeros, not as an
// empty text.
std::string format_date_long(std::int32_t n) {
    return format_text("%02ld%02ld%04ld", {n % 100, n % 10000 / 100, n / 10000});
}

// The way back from parse_quarter: 20241 gives 12024, and 0 gives 00000.
std::string format_quarter(std::int16_t n) {
    return format_text("%d%04d", {static_cast<std::int16_t>(n % 10), static_cast<std::int16_t>(n / 10)});
}

// Both quarters are YYYYQ numbers and are turned into running quarter counts first: 20241 and
// 20234 give 8097 - 8096 = 1, where plain subtraction would give 7. Positive when `a` is the later
// one.
int diff_quarters(int a, int b) {
    return (a / 10 * 4 + a % 10) - (b / 10 * 4 + b % 10);
}

}  // namespace zor10
