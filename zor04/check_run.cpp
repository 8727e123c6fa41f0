#include <string_view>

#include "lib/end_reasons.h"
#include "lib/screen.h"
#include "lib/video.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "zor04/field_handlers.h"
#include "zor04/lines.h"
#include "zor04/main_screen.h"
#include "zor04/program.h"
#include "zor04/record_checks.h"
#include "zor04/record_totals.h"

namespace zor04 {
namespace {

// A run starts with nothing of the run before: no name, no counters, no record.
void reset_run(Program& program) {
    program.position = SetPosition{};
    program.record.type = 0;
    program.record.lines.line_count = 0;
    program.reporter.heading_printed = false;
    program.reporter.message_count = 0;
    forget_unread_line(program.reader);
}

// The run is done with its inputs and its outputs, the protocol's new name included: another run may
// have them now.
void end_run(Program& program) {
    end_set_guards(program.reader);
    host::release_outputs();
}

int check_set(Program& program, CheckContext& context) {
    reset_check_state(context);
    {
        const host::PictureHold picture;  // the main screen comes back whole, with its drive letter
        draw_main_screen();
        show_drive_letter(program.settings.drive_letter(), attr::normal);
        enter_check_window(false);
    }
    DisketteWalk walk = program.walk();
    // The protocol is opened before the set is found, and must not overwrite one of its files.
    guard_diskette_set(walk);
    if (!open_protocol(program.protocol)) return 0;
    if (!find_first_adt_file(walk)) {
        // A run that found no data has no verdict: the text is its reason too.
        constexpr std::string_view no_data_file = "Bitte Diskette mit ADT-Datei 01 einlegen.";
        window_printf(no_data_file);
        note_reason(program.reasons, no_data_file);
        return 2;
    }
    const RecordStep step = [&context](std::int16_t type) { return check_one_record(context, type); };
    const int end = walk_diskette_set(walk, step);
    const host::PictureHold picture;  // the closing message with its heading
    if (end != walk_set_complete) report_fatal(program.reporter, message::package_trailer_missing);
    // A clean set says so only once its closing 0021 has been checked.
    report_clean_check(context);
    return 1;
}

}  // namespace

int run_check(Program& program) {
    show_status_line();
    reset_run(program);
    program.reasons = end_reasons{};
    CheckContext context{program.tables,   program.settings, program.position, program.record,
                         program.reporter, program.check,    program.practice};
    int result = 0;
    try {
        result = check_set(program, context);
    } catch (const RunAborted& aborted) {
        close_diskette_file(program.reader);
        result = 0;
        if (aborted.exit_code != 0) {
            // The program ends here: the protocol keeps what was printed, under its own name.
            program.exit_code = aborted.exit_code;
            drop_protocol(program.protocol);
            end_run(program);
            return result;
        }
    }
    // The summary of the rejecting messages and the closing line reach the terminal as one picture.
    const host::PictureHold picture;
    close_protocol(program.reporter, program.protocol);
    end_run(program);
    show_check_done();
    return result;
}

}  // namespace zor04
