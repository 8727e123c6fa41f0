// The kind of a case record (`case_subtype`, 0-12): which context mask the check applies to it, and
// what the lists key, link, name and count it by. Both read it from the record the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace zor04 {

inline constexpr std::uint8_t subtype_count = 13;
inline constexpr std::uint8_t subtype_plain_case = 0;      // "Kraschein" (record 0101)
inline constexpr std::uint8_t subtype_referral_order = 2;  // "UE/Auftrag", stationary in the summaries
inline constexpr std::uint8_t subtype_bed_case = 7;        // "Belschein" (record 0103), stationary

// The kind of case of a record of `record_type`: 0101 is always 0 and 0103 always 7; any other record
// takes it from its field 4239 (Scheinuntergruppe) read as a number, `scheinart` being that field's
// content and `has_scheinart` whether the record has one. A value without a kind of its own gives 0.
std::uint8_t case_subtype_of(std::int16_t record_type, std::string_view scheinart, bool has_scheinart);

}  // namespace zor04
