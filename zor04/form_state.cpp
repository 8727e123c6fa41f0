/*
 * Stamps a print run with date, time and page numbers, and pads a page by printing filler until
 * the form's line counter reaches the limit.
 */
#include "zor04/form_state.h"

#include <span>
#include <string>

#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/services.h"
#include "lib/text.h"

namespace zor04 {

bool start_form_pages(form_state& page, const print_form& form) {
    const std::string date = today_ddmmyy();
    copy_padded(std::span<char>(page.date).first(8), date);
    page.date[8] = '\0';
    std::uint16_t hour = 0, minute = 0, second = 0;
    get_time(hour, minute, second);
    format_to(page.time, "%02d:%02d:%02d", {hour, minute, second});
    page.page = 1;
    const auto adz = form_get_param(form, "ADZ");
    page.lines_per_page = adz ? leading_int(*adz) : std::int16_t{0};
    return adz.has_value();
}

void fill_page_with_leer(print_form& form, int lines_per_page, const std::function<bool()>& print_leer) {
    for (int before = form_line_counter(form, -1); before < lines_per_page;) {
        if (!print_leer()) return;
        const int after = form_line_counter(form, -1);
        // With a limit of 72, a counter going 70, 71, 72 stops after two calls; one that stays at
        // 70 or falls back stops here.
        if (after <= before) return;
        before = after;
    }
}

}  // namespace zor04
