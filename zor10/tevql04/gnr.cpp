/*
 * Turns fee-number texts into sortable integer codes, keeps each code once per data set, and
 * checks suffix letters against a permitted list. register_gnr_text looks in a small cache first,
 * then encodes the text and hands the code to add_gnr, which searches the sorted index and has
 * insert_row append what is new. Rows stay where they were appended and only the index shifts, so
 * a row number holds until reset_gnr_register, while an index position may move with any
 * insertion. The suffix functions use none of this; their state is the caller's suffix_list.
 */
#include "zor10/tevql04/gnr.h"

#include <algorithm>

#include "lib/numbers.h"
#include "lib/text.h"
#include "zor10/tevql04/record.h"

namespace zor10 {
namespace {

constexpr int number_shift = 15;
constexpr int leading_shift = 10;
constexpr int first_trailing_shift = 5;
constexpr std::uint32_t letter_mask = 0x1F;

// After upper-casing, the bytes 0x3A-0x7F are the letters of a fee number; the rest is its number part.
bool gnr_letter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x3A && u <= 0x7F;
}

// 'A' gives 1 and 'Z' 26, so 0 is left to mean no letter; the result always fits the 5 bits of a
// letter field.
std::uint32_t letter_value(char c) {
    const auto u = static_cast<unsigned char>(upper_ascii(c));
    return u >= 0x60 ? 31u : static_cast<std::uint32_t>(u - 0x40) % 32u;
}

gnr_code code_at(const gnr_register& reg, std::size_t position) {
    return reg.rows[reg.gnr_index[position] >> 1].code;
}

int insert_row(gnr_register& reg, std::size_t position, gnr_code code, const std::string_view* text,
               int mark) {
    const auto row = static_cast<std::uint32_t>(reg.rows.size());
    gnr_slot slot;
    slot.code = code;
    // Declared outside the branch because source views its bytes until they are copied.
    gnr_text decoded;
    std::string_view source;
    if (text) {
        source = *text;
    } else {
        decoded = decode_gnr(code);
        source = decoded.view();
    }
    source = up_to_zero(source);
    std::copy_n(source.begin(), std::min(source.size(), slot.text.size()), slot.text.begin());
    reg.rows.push_back(slot);
    reg.gnr_index.insert(reg.gnr_index.begin() + static_cast<std::ptrdiff_t>(position),
                         row * 2 + (mark != 0));
    return static_cast<int>(row);
}

}  // namespace

std::string_view gnr_text::view() const {
    return up_to_zero(bytes);
}

// "A123B" gives 123 << 15 | 1 << 10 | 2 << 5 = 4031552. A single trailing letter takes the higher
// of the two trailing fields, so 1A sorts before 1AB and 1AB before 1B.
gnr_code encode_gnr(std::string_view text) {
    text = up_to_zero(text);
    std::size_t i = 0;
    std::uint32_t code = 0;
    if (i < text.size() && gnr_letter(upper_ascii(text[i]))) code |= letter_value(text[i++]) << leading_shift;
    std::size_t number_end = i;
    while (number_end < text.size() && !gnr_letter(upper_ascii(text[number_end]))) ++number_end;
    const std::int32_t number = leading_long(text.substr(i, number_end - i));
    // The range keeps a valid code positive: even 9999 with all letter bits set is 327679999, so
    // no valid code equals 0 or invalid_gnr.
    if (number < 1 || number > 9999) return invalid_gnr;
    code |= static_cast<std::uint32_t>(number) << number_shift;
    i = number_end;
    if (i == text.size()) return static_cast<gnr_code>(code);
    code |= letter_value(text[i++]) << first_trailing_shift;
    if (i < text.size() && gnr_letter(upper_ascii(text[i]))) code |= letter_value(text[i++]);
    // Whatever follows the trailing letters spoils the text, be it a third letter or a digit as in
    // "1A2".
    if (i < text.size()) return invalid_gnr;
    return static_cast<gnr_code>(code);
}

gnr_text decode_gnr(gnr_code code) {
    gnr_text out;
    if (code == 0) return out;
    const auto bits = static_cast<std::uint32_t>(code);
    std::size_t n = 0;
    auto letter = [&](std::uint32_t value) {
        if (value != 0) out.bytes[n++] = static_cast<char>(value + 0x40);
    };
    letter(bits >> leading_shift & letter_mask);
    // The unsigned shift leaves 17 bits, at most 131071, so six digits fit here and, with three
    // letters, in the 16 bytes of the result. They are produced lowest first and copied out
    // backwards.
    std::array<char, 8> digits{};
    std::size_t d = 0;
    for (std::uint32_t number = bits >> number_shift; number != 0 || d == 0; number /= 10)
        digits[d++] = static_cast<char>('0' + number % 10);
    while (d > 0) out.bytes[n++] = digits[--d];
    letter(bits >> first_trailing_shift & letter_mask);
    letter(bits & letter_mask);
    return out;
}

gnr_register::gnr_register() {
    rows.reserve(1000);
    gnr_index.reserve(1001);
}

void reset_gnr_register(gnr_register& reg) {
    reg.rows.clear();
    reg.gnr_index.clear();
    // The cached row numbers point into the rows just cleared, so the cache must be emptied with
    // them.
    reg.known.fill({});
}

int register_gnr_text(gnr_register& reg, std::string_view text) {
    std::uint64_t key = 0;
    gnr_register::known_text* slot = nullptr;
    if (!text.empty() && text.size() <= sizeof key) {
        // The key is the upper-cased text, as the table keeps it.
        for (std::size_t i = 0; i < text.size(); ++i)
            key |= std::uint64_t{static_cast<unsigned char>(upper_ascii(text[i]))} << (8 * i);
        // The product's top byte picks one of the 256 slots; a different text that lands on the
        // same slot replaces the earlier one.
        slot = &reg.known[(key * 0x9E3779B97F4A7C15ull) >> 56];
        if (slot->key == key) return slot->row;
    }
    std::array<char, gnr_work_limit> work;
    const std::size_t length = std::min(text.size(), work.size());
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), work.begin(),
                   upper_ascii);
    const std::string_view upper(work.data(), length);
    const gnr_code code = encode_gnr(upper);
    // Invalid texts leave before the slot is written, so they are encoded anew each time.
    if (code <= 0) return -1;
    const int row = add_gnr(reg, code, &upper, 1);
    if (slot) *slot = {key, row};
    return row;
}

int search_gnr(const gnr_register& reg, gnr_code code) {
    int low = 0, high = reg.count() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const gnr_code at = code_at(reg, static_cast<std::size_t>(mid));
        if (code == at) return mid;
        if (code < at)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // With codes 10, 20, 30, a search for 25 ends at low = 2 and returns -3. The complement keeps
    // a missing code that belongs at position 0 (-1) apart from one found there (0).
    return ~low;
}

int add_gnr(gnr_register& reg, gnr_code code, const std::string_view* text, int mark) {
    const std::size_t n = reg.gnr_index.size();
    std::size_t position = 0;
    bool found = false;
    // A code above the highest one goes at the end without a search.
    if (n > 0 && code_at(reg, n - 1) < code) {
        position = n;
    } else {
        const int at = search_gnr(reg, code);
        found = at >= 0;
        position = static_cast<std::size_t>(found ? at : ~at);
    }
    if (!found) return insert_row(reg, position, code, text, mark);
    // A zero mark never clears the bit, and a code already present keeps its first text.
    if (mark) reg.gnr_index[position] |= 1u;
    return static_cast<int>(reg.gnr_index[position] >> 1);
}

int add_suffix_letter(suffix_list& list, const reporter& out, char c) {
    if (c == 0) {
        list = suffix_list{};
        return 0;
    }
    for (int i = 0; i < list.count; ++i) {
        if (list.letters[static_cast<std::size_t>(i)] == c)
            out.error(msg::suffix_twice,
                      {out.label_of(out.owner, field::practice_partner), static_cast<unsigned char>(c)});
    }
    // At 33 letters the count stays put and index 32 is overwritten, so the array's last byte
    // remains 0.
    constexpr int capacity = 33;
    if (list.count == capacity)
        list.letters[capacity - 1] = c;
    else
        list.letters[static_cast<std::size_t>(list.count++)] = c;
    return 0;
}

int check_suffix_letter(const suffix_list& list, const reporter& out, char c) {
    // Once the list has entries, a blank must be among them like any other character.
    if (c == ' ' && list.count == 0) return 0;
    for (int i = 0; i < list.count; ++i)
        if (list.letters[static_cast<std::size_t>(i)] == c) return 0;
    out.error(msg::suffix_not_permitted,
              {out.label_of(out.owner, field::fee_number), static_cast<unsigned char>(c)});
    return -1;
}

}  // namespace zor10
