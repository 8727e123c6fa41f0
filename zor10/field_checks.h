// The seventeen numbered field checks that the grammar attaches to fields, which tie a field to work
// outside it (length sums, counts, volume numbers, totals, the physician number, the capture of the
// case fields, values per insurer, fee-number suffixes, part counts), the content check of one field
// that runs them, and the two end checks on what they kept.
#pragma once

#include <array>
#include <string_view>

namespace zor10 {

struct checker;

using field_check = void (*)(checker& c, std::string_view content, std::string_view name);
extern const std::array<field_check, 17> check_table;

// Checks the content of the current field against the current field rule's descriptor and runs its
// field checks.
void check_content(checker& c);

// At the end of a data set: the declared package length against the summed record lengths (message 20).
void check_package_total(checker& c);
// The running count of cases with equal keys against the count kept by check 16 (message 54).
void check_part_total(checker& c, std::int32_t count);

}  // namespace zor10
