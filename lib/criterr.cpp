#include "lib/criterr.h"

#include <array>

#include "lib/cp437.h"
#include "lib/keyboard.h"
#include "lib/screen.h"
#include "lib/video.h"
#include "platform/files.h"
#include "platform/screen.h"

std::uint16_t criterr_removable = 0;
std::uint16_t criterr_occurred = 0;
std::uint16_t criterr_aborted = 0;

namespace {

constexpr int prompt_row = 25;
constexpr int printer_col = 12;
constexpr int drive_col = 6;
constexpr std::size_t drive_letter_at = 9;  // the 'C' of "Laufwerk C:"

constexpr auto printer_text = "Drucker nicht bereit, abbrechen oder wiederholen (A/W)  "_cp437;
constexpr auto drive_abort_text = "Laufwerk C: meldet einen Fehler, abbrechen oder wiederholen (A/W)  "_cp437;
constexpr auto drive_enter_text =
    "Laufwerk C: meldet einen Fehler. Wiederholung der Operation mit <──┘"_cp437;

// "wWaA": retry, retry, abort, abort; at the end of input the answer is abort.
constexpr std::string_view retry_abort_keys = "wWaA";
constexpr int abort_key = 2;

template <std::size_t N>
std::array<char, N> with_drive(const cp437_detail::Text<N>& text, int drive) {
    std::array<char, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = text.bytes[i];
    out[drive_letter_at] = static_cast<char>('A' + drive);
    return out;
}

int ask_retry_or_abort(std::string_view text, int col) {
    put_text_at(text, prompt_row, col);
    set_cursor_type(cursor_normal);
    const int choice = input_choice(retry_abort_keys, ' ', abort_key);
    put_text_at(text, prompt_row, col, ' ');
    return choice < 2 ? criterr_retry : criterr_fail;
}

}  // namespace

int critical_error_handler(std::uint16_t device_word) {
    criterr_occurred = 1;
    criterr_aborted = 0;
    const int saved_attr = get_attr();
    const host::CursorPos saved_pos = host::cursor();

    int answer = criterr_retry;
    const int drive = device_word & 0xFF;
    if ((device_word & 0x8000) != 0) {
        answer = ask_retry_or_abort(printer_text, printer_col);
    } else if (drive <= 1 && criterr_removable != 0) {
        const auto text = with_drive(drive_abort_text, drive);
        answer = ask_retry_or_abort(std::string_view(text.data(), text.size()), drive_col);
    } else {
        const auto text = with_drive(drive_enter_text, drive);
        const std::string_view view(text.data(), text.size());
        put_text_at(view, prompt_row, drive_col);
        hide_cursor();
        input_choice("\r", 0);
        // Without a person to fix the drive, retrying would ask for ever: the operation fails.
        if (key_was_end_of_input()) answer = criterr_fail;
        put_text_at(view, prompt_row, drive_col, ' ');
    }

    hide_cursor();
    host::set_cursor(saved_pos);
    set_attr(saved_attr);
    if (answer == criterr_fail) criterr_aborted = 1;
    return answer;
}

void install_critical_error_handler() {
    criterr_removable = 1;
    host::set_critical_handler(critical_error_handler);
}

void put_text_at(std::string_view text, int row, int col, char fill) {
    goto_xy_abs(col, row);
    set_attr(cell_attr());
    for (std::size_t i = 0; i < text.size(); ++i) {
        goto_xy_abs(col + static_cast<int>(i), row);
        put_char(fill != 0 ? fill : text[i]);
    }
}
