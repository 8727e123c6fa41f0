// The field handlers: small functions that take a field's value into the state of the check run (the
// practice data, the announced totals, the insurer table, the header values and the current case).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "zor04/check_state.h"

namespace zor04 {

// The handlers by the slot that a field's row names.
std::span<const FieldHandler, field_handler_slots> field_handlers();

// Installs the handler table that the record checks call a field's handler from.
void set_field_handlers(CheckState& state, std::span<const FieldHandler, field_handler_slots> table);

// Starts a check run with nothing of the run before: insurer table, totals, header values, case and
// practice data; installs the field handlers.
void reset_check_state(CheckContext& ctx);

// Keeps at most n characters of the content in a zero-filled buffer (and never its last byte).
template <std::size_t N>
void keep_text(std::array<char, N>& dest, std::string_view content, std::size_t n) {
    dest.fill('\0');
    const std::size_t k = std::min({content.size(), n, N - 1});
    std::copy_n(content.data(), k, dest.data());
}

}  // namespace zor04
