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
// The diskette drives A: and B: offer to abort; any other drive offers only to retry.
constexpr int last_diskette_drive = 1;

}  // namespace

CriticalPrompt critical_error_prompt(std::uint16_t device_word) {
    if ((device_word & host::character_device) != 0)
        return {std::string(printer_text.view()), printer_col, true};
    const int drive = device_word & 0xFF;  // the low byte numbers the drive, 0 = A:
    const bool abortable = drive <= last_diskette_drive && criterr_removable != 0;
    CriticalPrompt prompt{std::string(abortable ? drive_abort_text.view() : drive_enter_text.view()),
                          drive_col, abortable};
    prompt.text[drive_letter_at] = static_cast<char>('A' + drive);
    return prompt;
}

int critical_error_handler(std::uint16_t device_word) {
    criterr_occurred = 1;
    criterr_aborted = 0;
    const int saved_attr = get_attr();
    const host::CursorPos saved_pos = host::cursor();

    const CriticalPrompt prompt = critical_error_prompt(device_word);
    put_text_at(prompt.text, prompt_row, prompt.col);
    int answer = criterr_retry;
    if (prompt.abortable) {
        set_cursor_type(cursor_normal);
        answer = input_choice(retry_abort_keys, ' ', abort_key) < abort_key ? criterr_retry : criterr_fail;
    } else {
        hide_cursor();
        input_choice("\r", 0);
        // Without a person to mend the drive, retrying would ask for ever: the operation fails.
        if (key_was_end_of_input()) answer = criterr_fail;
    }
    put_text_at(prompt.text, prompt_row, prompt.col, ' ');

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
    const host::PictureHold picture;  // the prompt appears and goes in one piece
    goto_xy_abs(col, row);
    set_attr(cell_attr());
    for (std::size_t i = 0; i < text.size(); ++i) {
        goto_xy_abs(col + static_cast<int>(i), row);
        put_char(fill != 0 ? fill : text[i]);
    }
}
