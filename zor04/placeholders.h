// The 29 placeholders of the form file that the error protocol and the lists print through: page
// number, date and time, the practice, the billing quarter and kind, and for the lists the current
// case, its insurer and the case summaries' counts and totals. Each handler fills exactly its field of
// the line being printed and never writes a zero byte into it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/form.h"
#include "zor04/form_state.h"
#include "zor04/work_records.h"

namespace zor04 {

// The practice and its billing quarter, kept by the check and again by the lists' second pass.
struct PracticeData {
    std::array<char, 20> doctor_number{};  // blank-padded (zero bytes print as blanks)
    std::array<char, 36> doctor_name{};
    std::int16_t billing_quarter = 0;  // Q + 4 * YY of field 9204
};

// The five totals of a case summary: M, F, R, N and S.
inline constexpr int total_m = 0, total_f = 1, total_r = 2, total_n = 3, total_s = 4;

// What the lists' placeholders show: the case and the insurer of the line being printed, the kind of
// the summary being printed and its totals, and the sort definition's place of the name and variant.
struct ListLineState {
    kvkey_record current_case;
    kasse_record insurer;
    int summary_kind = kind_ambulant;
    std::array<std::int32_t, 5> totals{};
    std::int16_t key_width = 0;
    std::int16_t sort_variant = 0;  // 0-3
};

// Where the placeholders read from while a form prints: the context given to form_open. The protocol
// gives its page state and the practice; a list gives its own line state as well. A part left null
// reads as empty.
struct PlaceholderSource {
    form_state* page = nullptr;
    const PracticeData* practice = nullptr;
    ListLineState* list = nullptr;
};

inline constexpr std::size_t placeholder_count = 29;

// The handler table for form_open, in its fixed order d_seite ... d_pzle; each handler takes a
// PlaceholderSource as its context.
std::span<const form_handler, placeholder_count> placeholder_table();

// Names of the billing kinds by sort variant, and of the kinds of case.
extern const std::array<std::string_view, 4> billing_kind_names;
extern const std::array<std::string_view, subtype_count> scheinart_names;

}  // namespace zor04
