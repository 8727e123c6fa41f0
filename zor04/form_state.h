// The page state that the error protocol and the lists share while their form prints: date and time of
// the run, page and line counts, and the protocol line that the form's line placeholder prints.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "lib/form.h"

namespace zor04 {

inline constexpr std::size_t protocol_line_size = 128;

struct form_state {
    std::array<char, 9> date{};  // "DD.MM.YY"
    std::array<char, 9> time{};  // "HH:MM:SS"
    std::int16_t page = 1;
    std::int16_t lines_per_page = 0;  // the form's parameter "ADZ"

    // The lists only, set for each list when its pages begin. (The number of insurer records is the
    // size of the list run's insurer table.)
    std::int16_t insurer_page = 0;

    // The current protocol line, at most 128 characters, terminated.
    std::array<char, protocol_line_size + 1> protocol_line{};
};

// Starts the pages of an output that `form` prints: today's date, the time of day, page 1 and the
// form's "ADZ" as the lines per page (0 without one). True when the form has an "ADZ".
bool start_form_pages(form_state& page, const print_form& form);

// Fills the page: `print_leer` prints the section "leer" and says whether printing may go on, while
// the form's line counter is below `lines_per_page`. A "leer" that prints no line ends the filling, so
// that a form whose "leer" is silent cannot hold it up.
void fill_page_with_leer(print_form& form, int lines_per_page, const std::function<bool()>& print_leer);

}  // namespace zor04
