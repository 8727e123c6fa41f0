// The 29 placeholders of the form file that the error protocol and the lists print through: page
// number, date and time, the practice, the billing quarter and kind, and for the lists the current
// case, its insurer and the case summaries' counts and totals. Each handler fills exactly its field of
// the line being printed and never writes a zero byte into it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// The summary totals: each count field adds its value to its total whenever it is printed, in any
// list, and only the start of a case summary sets them back to 0.
struct SummaryTotals {
    std::array<std::int32_t, 5> sum{};  // by total_m ... total_s
};

// What the lists' placeholders show: the case and the insurer of the line being printed, the kind of
// the summary being printed, and the sort definition's place of the name and variant.
struct ListLineState {
    kvkey_record current_case;
    kasse_record insurer;
    int summary_kind = kind_ambulant;
    std::int16_t key_width = 0;
    std::int16_t sort_variant = 0;  // 0-3
};

// Where the placeholders read from while a form prints, and the totals that the count fields add to.
// The protocol gives a list state that stays empty and totals of its own.
struct PlaceholderSource {
    const form_state& page;
    const PracticeData& practice;
    const ListLineState& list;
    SummaryTotals& totals;
};

inline constexpr std::size_t placeholder_count = 29;

// The handler table, in its fixed order d_seite ... d_pzle; each handler takes the PlaceholderSource
// that open_placeholder_form gives the form as its context.
std::span<const form_handler, placeholder_count> placeholder_table();

// Opens a form whose placeholders read `source`, which must outlive the form; to a standard handle or
// form_create_output (then to `output_override` in place of the form's own output when that is not
// empty), or to a file the caller keeps owning. Null as form_open.
std::unique_ptr<print_form> open_placeholder_form(std::string_view path, int handle,
                                                  const PlaceholderSource& source,
                                                  std::string_view output_override = {});
std::unique_ptr<print_form> open_placeholder_form(std::string_view path, host::File& output,
                                                  const PlaceholderSource& source);

// Names of the billing kinds by sort variant, and of the kinds of case.
extern const std::array<std::string_view, 4> billing_kind_names;
extern const std::array<std::string_view, subtype_count> scheinart_names;

}  // namespace zor04
