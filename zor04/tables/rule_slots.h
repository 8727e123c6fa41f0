// Which rule each slot of zor04's rule-check table checks. The rule checks are held to it when they are
// compiled (rule_checks.cpp, cross_rules.cpp), and the rule entries of rules.tab when the table block is
// built, so that a rule checked in a slot cannot be without its entry, and so its mask, unnoticed. It
// stands on the standard library alone: the build tool that makes the table block includes it too.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace zor04 {

// The slot checks no rule: it always passes, without even the format test.
inline constexpr std::int16_t slot_passes = 0;

// Rule number by slot; 0 (`slot_passes`) where the slot checks no rule. Slot 0 holds no check, and no
// field format names it.
inline constexpr std::array<std::int16_t, 72> rule_of_slot{
    0,                                                 // 0
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,   // 1-10
    11,  12,  13,  14,                                 // 11-14
    101, 102, 103, 104, 105, 106,                      // 15-20
    0,                                                 // 21 (field 8000)
    108, 109, 110, 111, 112, 113, 114, 115, 116, 117,  // 22-31
    0,   0,   0,   0,   0,                             // 32-36
    302, 304, 306, 307, 308, 309, 310, 311, 312, 313,  // 37-46
    314, 315, 316, 317, 318, 319, 320,                 // 47-53
    400, 401, 402, 403, 404, 405, 406, 407, 408, 409,  // 54-63
    410, 411, 412, 413, 414, 415, 416,                 // 64-70
    0,                                                 // 71 (field 9901)
};

// The slot that checks the rule, or -1.
constexpr int slot_of_rule(int rule) {
    if (rule == slot_passes) return -1;
    const auto* at = std::find(rule_of_slot.begin(), rule_of_slot.end(), rule);
    return at == rule_of_slot.end() ? -1 : static_cast<int>(at - rule_of_slot.begin());
}

// The first slot whose rule is checked in an earlier slot as well or lies outside 1-999 (a rule's mask
// is mask-table slot 1-999); -1 when there is none.
constexpr int first_slot_of_a_bad_rule() {
    for (std::size_t s = 1; s < rule_of_slot.size(); ++s) {
        const int rule = rule_of_slot[s];
        if (rule == slot_passes) continue;
        if (rule < 1 || rule > 999 || slot_of_rule(rule) != static_cast<int>(s)) return static_cast<int>(s);
    }
    return -1;
}

static_assert(rule_of_slot[0] == slot_passes, "slot 0 holds no check");
static_assert(rule_of_slot.size() == 72 &&
                  std::count(rule_of_slot.begin() + 1, rule_of_slot.end(), slot_passes) == 7,
              "slots 1 to 71: 64 hold rule checks, 7 always pass");
static_assert(first_slot_of_a_bad_rule() == -1, "every rule is checked in one slot alone and numbered 1-999");

}  // namespace zor04
