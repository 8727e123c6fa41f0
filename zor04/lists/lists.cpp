#include "zor04/lists/lists.h"

#include <string>

#include "lib/cp437.h"
#include "lib/end_reasons.h"
#include "lib/keyboard.h"
#include "lib/numbers.h"
#include "lib/screen.h"
#include "lib/sort_order.h"
#include "lib/video.h"
#include "lib/window.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "zor04/diskettes.h"
#include "zor04/lists/list_run.h"
#include "zor04/main_screen.h"

namespace zor04 {

namespace {

constexpr auto lists_picture =
    "╔═════════════════════════════════╗\n"
    "║  Listen  erstellen ....... F2   ║\n"
    "║  Listen nicht erstellen .. ESC  ║\n"
    "╚═════════════════════════════════╝"_cp437;
constexpr int lists_row = 6, lists_column = 25;
constexpr int sort_name_row = 6, sort_name_column = 40;

// The prompt: true for F2, false for Esc; every other key is passed over.
bool ask_for_lists() {
    static const std::string mask = encode_mask(lists_picture.view(), attr::normal);
    win_desc lists_frame;
    lists_frame.spec = mask;
    lists_frame.row = lists_row;
    lists_frame.col = lists_column;
    rahmen(lists_frame);
    bool make = false;
    for (;;) {
        const int k = get_key();
        if (k == key::esc) break;
        if (k == key::extended && get_key() == scan::f2) {
            make = true;
            break;
        }
    }
    close_window();
    return make;
}

// Waits until the file of diskette 01 is there; Esc ends the run without a message.
void wait_for_first_diskette(ListRun& run, DisketteWalk& walk) {
    while (!find_first_adt_file(walk)) {
        {
            const host::PictureHold prompt;
            put_string("Bitte Diskette 01 einlegen und eine Taste drücken\n"_cp437.view());
            put_string("oder mit Esc beenden\n");
        }
        const int k = get_key();
        if (k == key::esc) {
            close_diskette_file(run.program.reader);
            clear_window();
            throw RunAborted{};
        }
        if (k == key::extended) get_key();
    }
}

void list_run(ListRun& run) {
    Program& program = run.program;
    {
        const host::PictureHold picture;  // the cleared window comes with the sort order's name
        set_window(check_left, check_top, check_right, check_bottom);
        set_attr(attr::normal);
        goto_xy(1, 1);
        clear_window();

        const auto& number = program.practice.doctor_number;
        const std::int16_t district = leading_int(std::string_view(number.data(), 2));
        if (district == 0) report_invalid_district(run);
        std::string sort_name;
        if (load_sort_order(run.order, district, program.settings.sort_order.view(), sort_name) != 0) {
            report_invalid_district(run);
        }
        print_at(sort_name_row, sort_name_column, sort_name);
    }

    create_work_files(run);
    DisketteWalk walk = program.walk();
    wait_for_first_diskette(run, walk);
    clear_window();
    goto_xy(1, 1);
    const int end = walk_diskette_set(walk, [&run](std::int16_t type) { return scan_record(run, type); });
    if (end != walk_set_complete) list_fatal(run, message::package_trailer_missing);

    sort_work_files(run);
    if (run.choice.links_patients()) staple_scheine(run);
    make_lists(run);
}

}  // namespace

int run_lists(Program& program) {
    if (!ask_for_lists()) return 0;
    const std::int32_t set_code = program.position.diskette_set_code;
    show_status_line();
    ListRun run(program);
    program.reporter.fatal_text.clear();
    try {
        list_run(run);
    } catch (const RunAborted& aborted) {
        // A fatal message, or Esc at a diskette prompt: the clean-up below follows. An internal
        // failure ends the program once the run is cleaned up. A fatal message made the lists
        // impossible, and says why at the end.
        if (aborted.exit_code != 0) program.exit_code = aborted.exit_code;
        note_reason(program.reasons, program.reporter.fatal_text);
    }
    program.position.diskette_set_code = set_code;
    remove_work_files(run);
    // The run is done with the set's files and with its lists: another run may have them now.
    end_set_guards(program.reader);
    host::release_outputs();
    show_check_done();
    return 0;
}

}  // namespace zor04
