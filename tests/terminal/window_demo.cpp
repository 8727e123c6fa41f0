// A framed, shadowed window with German letters over a patterned background, opened and closed with
// keys: Enter opens it, Esc closes it, a second Esc ends the program.
#include "lib/cp437.h"
#include "lib/keyboard.h"
#include "lib/message.h"
#include "lib/screen.h"
#include "lib/video.h"
#include "lib/window.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace {

constexpr std::uint8_t background_attr = attr::make(attr::light_gray, attr::blue);
constexpr std::uint8_t window_attr = attr::make(attr::black, attr::light_gray);
constexpr std::uint8_t status_attr = attr::inverse;

// Discards other keys until `wanted` comes. The end of the input also returns, so that a run
// without further keys passes through both remaining waits and ends instead of looping forever.
void wait_for(int wanted) {
    for (;;) {
        const int k = get_key();
        if (k == wanted || key_was_end_of_input()) return;
        // An extended key arrives as two values; the second is read and dropped here, or it could
        // be taken for the wanted key.
        if (k == key::extended) get_key();
    }
}

}  // namespace

int main(int argc, char** argv) {
    host::start_program(argc, argv);
    init_screen();
    set_cursor_type(cursor_hidden);

    set_attr(background_attr);
    clear_window();
    // Stops at row 24 because row 25 holds the status line. Eight times nine characters fill 72 of
    // the 80 columns, so no row wraps.
    for (int row = 1; row <= 24; ++row) {
        goto_xy(1, row);
        for (int col = 0; col < 8; ++col) window_printf("Hinterg. ");
    }
    static constexpr auto help = "Enter: Fenster öffnen   Esc: schließen / Ende"_cp437;
    pmess(text_field(help, 25, 1, 80, status_attr));
    wait_for(key::enter);

    static constexpr auto title = " Prüfung der Größe "_cp437;
    static constexpr auto letters = "Ä Ö Ü ä ö ü ß"_cp437;
    // The widths count characters, as code page 437 has one byte for each German letter: the title
    // takes 19, blanks included, and the letters 13.
    const mess_field fields[] = {
        text_field(title, 1, 12, 19, window_attr),
        text_field(letters, 3, 15, 13, window_attr),
        text_field("Esc schließt das Fenster"_cp437, 5, 9, 25, window_attr),
    };
    win_desc desc = frame_desc(frame_shadow_double, 8, 18, 8, 44, window_attr, fields);
    rahmen(desc);
    wait_for(key::esc);
    close_window();

    pmess(text_field("Fenster geschlossen. Esc: Ende"_cp437, 25, 1, 80, status_attr));
    wait_for(key::esc);
    host::exit_program(0);
}
