#include "zor04/lists/case_key.h"

#include <algorithm>

#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/text.h"
#include "zor04/insurer_table.h"

namespace zor04 {

namespace {

inline constexpr std::size_t max_field_text = 59;

// The fields a case key reads, by slot.
enum Slot : std::uint8_t {
    s_name,
    s_first_name,
    s_birth_date,
    s_status,
    s_member_name,
    s_member_first_name,
    s_member_birth_date,
    s_quarter,
    s_insurer,
    s_insurer_subgroup,
    s_early_detection_date,
    s_scheinart,
    slot_count,
    s_none = slot_count
};

Slot slot_of(int field) {
    switch (field) {
        case field::name:
            return s_name;
        case field::first_name:
            return s_first_name;
        case field::birth_date:
            return s_birth_date;
        case field::insured_status:
            return s_status;
        case field::member_name:
            return s_member_name;
        case field::member_first_name:
            return s_member_first_name;
        case field::member_birth_date:
            return s_member_birth_date;
        case field::case_quarter:
            return s_quarter;
        case field::case_insurer:
            return s_insurer;
        case field::case_insurer_subgroup:
            return s_insurer_subgroup;
        case field::early_detection_date:
            return s_early_detection_date;
        case field::scheinart:
            return s_scheinart;
        default:
            return s_none;
    }
}

// The first line of each field that a case key reads, found in one walk over the record from its
// third line on; -1 for a field the record lacks.
struct CaseFields {
    const line_table& lines;
    std::array<int, slot_count + 1> at{};

    explicit CaseFields(const line_table& l) : lines(l) {
        at.fill(-1);
        for (int i = l.line_count - 1; i >= 2; --i) at[slot_of(l.field(i))] = i;
    }
    bool has(Slot s) const { return at[s] >= 0; }
    // The content (at most 59 characters), or an empty text.
    std::string_view text(Slot s) const { return at[s] < 0 ? std::string_view{} : field_text(lines, at[s]); }
};

// How many key bytes a code writes at its place.
int bytes_written(std::uint8_t code) {
    switch (code) {
        case sort_code::insurer:
            return 8;
        case sort_code::name:
            return static_cast<int>(family_name_width + first_name_width);
        case sort_code::skip:
        case sort_code::skip_too:
            return 0;
        default:
            return 1;
    }
}

// A text blank-padded into `width` key bytes from `at`; a line's text holds no zero byte.
void put_padded(std::span<std::uint8_t> key, std::size_t at, std::string_view text, std::size_t width) {
    copy_padded(std::span<char>(reinterpret_cast<char*>(key.data() + at), width), text);
}

// What a case's key writes beside the record's texts.
struct CaseValues {
    std::int8_t offset = 0;  // quarter of the case minus the billing quarter
    std::int32_t kasse_key = 0;
    std::uint8_t status = 0;  // status bits, from field 3108
    std::uint8_t subtype = 0;
};

inline constexpr std::uint8_t family_flag = 0x80;  // the key record's mark of a family member's case

// The status bits of field 3108: 1 member, 3 family member, 5 retired; none for any other value.
std::uint8_t status_bits_of(std::string_view status) {
    switch (leading_int(status)) {
        case 1:
            return status_bit::member;
        case 3:
            return status_bit::family;
        case 5:
            return status_bit::retired;
        default:
            return 0;
    }
}

// '}': the family member's name and first name when the record has a 3201, else the insured
// person's; returns the birth date of the same person.
std::string_view put_name(std::span<std::uint8_t> key, std::size_t at, const CaseFields& fields) {
    const bool member = fields.has(s_member_name);
    put_padded(key, at, fields.text(member ? s_member_name : s_name), family_name_width);
    put_padded(key, at + family_name_width, fields.text(member ? s_member_first_name : s_first_name),
               first_name_width);
    return fields.text(member ? s_member_birth_date : s_birth_date);
}

// 'x': "%07ld" of the insurer key and its terminator. A number of more than seven digits is cut at the
// key's end rather than written past it.
void put_insurer(std::span<std::uint8_t> key, std::size_t at, std::int32_t kasse_key) {
    std::array<char, 16> digits{};
    const std::size_t n = format_to(digits, "%07ld", {kasse_key});
    for (std::size_t i = 0; i <= n && at + i < key_text_size; ++i)
        key[at + i] = static_cast<std::uint8_t>(digits[i]);
}

// Writes the key text by the definition's sort codes, each at the sum of the widths before it;
// returns the birth date that '}' took (empty without one).
std::string_view write_key_text(std::span<std::uint8_t> key, const SortChoice& choice,
                                const CaseFields& fields, const CaseValues& v) {
    std::string_view birth_date;
    int position = 0;
    for (std::size_t k = 0; k < sort_def_at::max_pairs; ++k) {
        const std::uint8_t code = choice.def[sort_def_at::codes + 2 * k];
        const int width = static_cast<std::int8_t>(choice.def[sort_def_at::codes + 2 * k + 1]);
        if (code == sort_code::end) break;
        const auto at = static_cast<std::size_t>(position);
        switch (code) {
            case sort_code::quarter_letter:
                key[at] = v.offset == 0 ? ' ' : static_cast<std::uint8_t>('@' + v.offset);
                break;
            case sort_code::quarter_up:
                key[at] = static_cast<std::uint8_t>(' ' + v.offset);
                break;
            case sort_code::quarter_down:
                key[at] = static_cast<std::uint8_t>(' ' - v.offset);
                break;
            case sort_code::quarter_byte:
                key[at] = v.offset == 0 ? ' ' : static_cast<std::uint8_t>(-v.offset);
                break;
            case sort_code::insurer:
                put_insurer(key, at, v.kasse_key);
                break;
            case sort_code::skip:
            case sort_code::skip_too:
                break;
            case sort_code::status:
                key[at] = static_cast<std::uint8_t>('0' + v.status);
                break;
            case sort_code::name:
                birth_date = put_name(key, at, fields);
                break;
            default: {
                // Any other code: '1' or '0' after one bit of the kind byte of the case's kind.
                const int bit = std::min(code % 32, 7);
                const std::uint8_t kind = choice.def[sort_def_at::kind_bytes + v.subtype];
                key[at] = (kind >> bit & 1) != 0 ? '1' : '0';
                break;
            }
        }
        position += width;
    }
    return birth_date;
}

}  // namespace

void choose_sort_definition(SortChoice& choice, std::span<const std::uint8_t, sort_def_at::size> def,
                            std::int16_t sort_variant) {
    std::copy(def.begin(), def.end(), choice.def.begin());
    choice.sort_variant = sort_variant;
    // A group compares leading bytes of the whole key record, so a length past the key text also
    // compares the record's further bytes; one past the record, or below 0, is cut to it.
    const int length = static_cast<std::int8_t>(def[sort_def_at::compare_length]);
    choice.compare_length =
        static_cast<std::int16_t>(std::clamp(length, 0, static_cast<int>(key_record_size)));
    choice.status_links = (def[sort_def_at::flags] & 1) != 0;

    int position = 0;
    int name_at = -1;
    bool ended = false;
    bool inside = true;
    for (std::size_t k = 0; k < sort_def_at::max_pairs; ++k) {
        const std::uint8_t code = def[sort_def_at::codes + 2 * k];
        const int width = static_cast<std::int8_t>(def[sort_def_at::codes + 2 * k + 1]);
        if (code == sort_code::end) {
            ended = true;
            break;
        }
        const int n = bytes_written(code);
        if (n > 0 && (position < 0 || position + n > static_cast<int>(key_text_size))) inside = false;
        if (code == sort_code::name && name_at < 0) name_at = position;
        position += width;
    }
    choice.valid = ended && inside && name_at >= 0 && name_at <= static_cast<int>(key_blank_size);
    choice.key_width = static_cast<std::int16_t>(std::clamp(name_at, 0, static_cast<int>(key_blank_size)));
}

std::int16_t sort_variant_of(std::string_view split_flag, std::string_view package_number) {
    if (leading_int(split_flag) == 1) return 0;
    const std::int16_t n = leading_int(package_number);
    return n >= 0 && n <= 3 ? n : std::int16_t{0};
}

std::int16_t billing_quarter_of(std::string_view value) {
    return quarter_number(value);
}

std::string_view field_text(const line_table& lines, int index) {
    const std::string_view text = lines.content(index);
    return text.substr(0, std::min(text.size(), max_field_text));
}

std::string_view record_field(const line_table& lines, int field_number) {
    const int i = find_record_field(lines, 2, field_number, field_number);
    return i < 0 ? std::string_view{} : field_text(lines, i);
}

void build_case_key(const line_table& lines, std::int16_t record_type, std::int16_t billing_quarter,
                    const SortChoice& choice, kvkey_record& out) {
    out = kvkey_record{};
    std::fill_n(out.bytes.begin(), key_blank_size, static_cast<std::uint8_t>(' '));

    const CaseFields fields(lines);
    CaseValues values;
    values.offset = quarter_offset(quarter_number(fields.text(s_quarter)), billing_quarter);
    out.set_quarter_offset(values.offset);
    values.kasse_key =
        make_kasse_key(leading_long(fields.text(s_insurer)), leading_int(fields.text(s_insurer_subgroup)));
    out.set_kasse_key(values.kasse_key);
    values.status = status_bits_of(fields.text(s_status));
    if (values.status == status_bit::family) out.set_family(family_flag);
    out.set_type_status(static_cast<std::int16_t>(record_type * 16 + values.status));
    out.set_early_detection(fields.has(s_early_detection_date));
    values.subtype = case_subtype_of(record_type, fields.text(s_scheinart), fields.has(s_scheinart));
    out.set_case_subtype(values.subtype);

    out.set_next(no_record);
    if (!choice.valid) return;  // the caller refuses such a definition before any case needs it
    out.set_birth_date(pack_birth_date(write_key_text(out.key(), choice, fields, values)));
}

}  // namespace zor04
