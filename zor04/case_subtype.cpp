/*
 * Turns a record's type and its field 4239 into a case kind: two record types settle it alone, and
 * for the others the field's number is looked up in a constant table.
 */
#include "zor04/case_subtype.h"

#include <array>

#include "lib/numbers.h"
#include "zor04/record.h"

namespace zor04 {
namespace {

// Field 4239's values that name a kind of case; every other value is kind 0.
struct ScheinartKind {
    std::int16_t scheinart;
    std::uint8_t subtype;
};
// Kinds 0 and 7 have no row: 7 comes from the record type alone, 0 from finding no match.
constexpr std::array<ScheinartKind, 11> scheinart_kinds{{
    {21, 1},
    {26, subtype_referral_order},
    {22, 3},
    {23, 4},
    {24, 5},
    {25, 6},
    {41, 8},
    {42, 9},
    {43, 10},
    {44, 11},
    {45, 12},
}};

}  // namespace

std::uint8_t case_subtype_of(std::int16_t record_type, std::string_view scheinart, bool has_scheinart) {
    if (record_type == record_type::k_schein) return subtype_plain_case;
    if (record_type == record_type::b_schein) return subtype_bed_case;
    if (!has_scheinart) return subtype_plain_case;
    const std::int16_t value = leading_int(scheinart);
    for (const ScheinartKind& k : scheinart_kinds) {
        if (k.scheinart == value) return k.subtype;
    }
    return subtype_plain_case;
}

}  // namespace zor04
