// The built-in rules: one table of 72 rule-check slots that the field formats name. A rule check looks
// at a field's content (and, for the cross-field rules, at the record's other lines, the header values,
// the date or the record type) and returns 0 when the content passes or the rule does not apply, else
// its rule number, which the field check reports as message 44 with the rule's text. The table and the
// rules on a field's own content are in rule_checks.cpp, the cross-field rules in cross_rules.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "zor04/check_state.h"
#include "zor04/record.h"
#include "zor04/table_block.h"
#include "zor04/tables/rule_slots.h"

namespace zor04 {

// What a rule check may read besides the content and the field's format row.
struct RuleEnv {
    const table_block& tables;
    std::uint32_t context = 0;  // the current record's context mask
    std::int16_t record_type = 0;
    const line_table& lines;
    const header_values& headers;
    std::string_view today;  // "YYYYMMDD"
};

using RuleCheck = int (*)(const RuleEnv& env, std::string_view content, const field_format& row);

// The rule checks by slot; slot 0 and the slots without a rule always pass. Which rule each slot checks
// is `rule_of_slot`.
std::span<const RuleCheck, rule_check_slots> rule_checks();
static_assert(rule_of_slot.size() == rule_check_slots);

// A slot of the rule-check table as its part of the table is written: the rule that its check returns
// (`slot_passes` for none) and the check.
struct SlotCheck {
    int rule = slot_passes;
    RuleCheck check = nullptr;
};

// The first slot of a part of the table, placed from slot `first` on, whose check returns another rule
// than `rule_of_slot` gives the slot; -1 when each checks its slot's rule.
template <std::size_t N>
constexpr int first_slot_off_its_rule(const std::array<SlotCheck, N>& part, std::size_t first) {
    for (std::size_t i = 0; i < N; ++i) {
        if (first + i >= rule_of_slot.size() || part[i].rule != rule_of_slot[first + i])
            return static_cast<int>(first + i);
    }
    return -1;
}

// The rule's mask and the record's context have a bit in common.
bool rule_applies(const RuleEnv& env, int rule);

// The first number greater than 0 that starts at some position of the text, or 0.
int scan_first_number(std::string_view text);

// A line's content as the rules see it: as read, at most 29 characters.
std::string_view found_content(const line_table& lines, int line);

// The line index of the first field of the record within low..high, or -1.
inline int find_field_line(const line_table& lines, int low, int high) {
    return find_record_field(lines, 0, low, high);
}

// The content of the record's first line of that field (as found_content gives it), or an empty text.
inline std::string_view get_field_content(const line_table& lines, int field) {
    const int at = find_field_line(lines, field, field);
    return at < 0 ? std::string_view{} : found_content(lines, at);
}

// Character i of the content, or 0 beyond its end.
inline char char_at(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// The cross-field rule checks (slots 37 to 70).
inline constexpr std::size_t first_cross_rule_slot = 37;
inline constexpr std::size_t cross_rule_slots = 34;
std::span<const SlotCheck, cross_rule_slots> cross_rule_checks();

}  // namespace zor04
