// The seventeen numbered field checks that the grammar attaches to fields, which tie a field to work
// outside it (length sums, counts, volume numbers, totals, the physician number, the capture of the
// case fields, values per insurer, fee-number suffixes, part counts), the content check of one field
// that runs them, and the two end checks on what they kept.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zor10/check_context.h"
#include "zor10/grammar.h"

namespace zor10 {

// A field check gets the content of the current field and the field's label for its messages.
using field_check = void (*)(check_context& c, std::string_view content, std::string_view name);
extern const std::array<field_check, field_check_count> check_table;

// Checks the content of the current field against the current field rule's descriptor and runs its
// field checks.
void check_content(check_context& c);

// At the end of a data set: the declared package length against the summed record lengths (message 20).
void check_package_total(const dataset_state& ds, message_context& m);
// The running count of cases with equal keys against the count kept by check 16 (message 54).
void check_part_total(const carried_state& carried, message_context& m, std::int32_t count);

}  // namespace zor10
