/*
 * Judges field contents without changing them: one test looks at length and character class, the
 * other cuts the text into fixed-width pieces by a pattern and checks their ranges. Both return 0
 * for a pass and a nonzero code for the first rule broken, so the order of the tests decides which
 * code a caller sees.
 */
#include "zor04/format_tests.h"

#include <algorithm>

#include "lib/numbers.h"
#include "zor04/table_block.h"

namespace zor04 {

int formtest(std::string_view text, int min_length, int max_length, char type) {
    const auto length = static_cast<int>(text.size());
    if (length == 0) return form_result::empty;
    // A minimum of -1 switches off the maximum as well.
    if (min_length != -1 && (min_length > length || max_length < length)) return form_result::length;
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return form_result::blank;
    if (type == field_type::digits && i > 0) return form_result::not_numeric;
    const auto all_digits = [&](std::size_t from) {
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), is_digit);
    };
    switch (type) {
        case field_type::digits:
            return all_digits(i) ? 0 : form_result::not_numeric;
        case field_type::numeric:
            while (i < text.size() && text[i] == '0') ++i;
            // For "  007" the blanks and zeros are skipped and only "7" is tested; "000" leaves an
            // empty range, which passes.
            return all_digits(i) ? 0 : form_result::not_numeric;
        case field_type::alpha:
            return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), is_digit)
                       ? 0
                       : form_result::digit;
        case field_type::any:
            return 0;
        default:
            fail_internal(internal_failure::formtest_type);
    }
}

int formata(std::string_view text, std::string_view pattern) {
    std::size_t at = 0;
    // The next n characters of the text (fewer at its end).
    const auto take = [&](std::size_t n) {
        const std::string_view piece = at < text.size() ? text.substr(at, n) : std::string_view{};
        // The position moves by the full width even when the text has run out, so later letters
        // then get empty pieces.
        at += n;
        return piece;
    };
    const auto within = [](std::string_view piece, int low, int high) {
        const int v = leading_int(piece);
        return v >= low && v <= high;
    };
    // "311299" under "TMJ" gives 31, 12 and an untested 99, so 0; "321299" stops at once with 'T'.
    for (const char letter : pattern) {
        switch (letter) {
            case 'T':
                if (!within(take(2), 1, 31)) return letter;
                break;
            case 'M':
                if (!within(take(2), 1, 12)) return letter;
                break;
            case 'J':
                take(2);
                break;
            case 'H':
                take(4);
                break;
            case 'Q': {
                const std::string_view q = take(1);
                if (q.empty() || q[0] < '1' || q[0] > '4') return letter;
                break;
            }
            case 'h':
                if (!within(take(2), 0, 23)) return letter;
                break;
            case 'm':
                if (!within(take(2), 0, 59)) return letter;
                break;
            default:
                fail_internal(internal_failure::formata_letter);
        }
    }
    return 0;
}

}  // namespace zor04
