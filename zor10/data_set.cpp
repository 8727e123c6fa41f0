#include "zor10/data_set.h"

#include <string>

#include "lib/cp437.h"
#include "lib/numbers.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "zor10/case_lists.h"
#include "zor10/field_checks.h"
#include "zor10/messages.h"
#include "zor10/position.h"
#include "zor10/record_checks.h"
#include "zor10/rule_link.h"
#include "zor10/status_screen.h"

namespace zor10 {

namespace {

// Counts the next volume and opens it, asking for it through the message window until it comes or the
// operator leaves with Esc instead of the start key; 0, or -1 when the operator left or a single file
// is missing.
int await_volume(checker& c) {
    next_volume(c.volume, c.run_state, c.config.drive());
    // The page heads show the name of the volume in hand.
    c.outputs.input_name = std::string(c.volume.name());
    while (!open_volume_file(c.volume)) {
        if (single_file_mode(c.run_state)) return -1;
        emit_error(c.messages, msg::insert_volume, {c.volume.name()});
        if (wait_start_key(c.config.start_key) == key_leave) {
            note_end_reason(c.messages, msg::insert_volume, {c.volume.name()});
            return -1;
        }
    }
    show_file_name(c.volume.name());
    return 0;
}

// The volume just opened stays guarded until the data set ends; at the first volume so do the data
// set's later volumes that are there already, before the protocol is created.
void guard_volumes(checker& c) {
    c.volume_guards.push_back(host::guard_input(c.volume.input_path));
    if (c.run_state != 1) return;
    const std::string drive(c.config.drive());
    std::string pattern(c.volume.name());
    pattern[1] = pattern[2] = '?';
    for (const host::FoundFile& f : host::find_files_unasked(drive + pattern)) {
        if (f.name.size() > 2 && is_digit(f.name[1]) && is_digit(f.name[2]))
            c.volume_guards.push_back(host::guard_input(drive + f.name));
    }
}

// The data set starts at its first volume: header data, protocol, insurer index.
int start_data_set(checker& c) {
    if (const int header = prescan_header(c.outputs.header, c.volume.input); header != 0) {
        if (header != prescan_unreadable) emit_error(c.messages, msg::header_incomplete);
        return -1;
    }
    show_physician(c.outputs.header.practice);
    show_quarter(c.outputs.header.quarter);
    show_values();
    if (open_channel(c.outputs, protocol_channel, c.config.protocol(), mode_create) != 0) {
        if (!c.outputs.channels[protocol_channel].open())
            emit_error(c.messages, msg::cannot_open_file, {c.config.protocol()});
        return -1;
    }
    if (open_insurer_temp(c.insurer_access, c.config.tmp()) != 0) return -1;
    return hook_open();
}

void end_data_set_files(checker& c) {
    close_channel(c.outputs, protocol_channel);
    report_file_failures(c.messages);
    remove_insurer_temp(c.insurers);
    hook_close();
    // Another run may take over the outputs and the volumes from here on.
    host::release_outputs();
    c.volume_guards.clear();
}

}  // namespace

int open_volume(checker& c) {
    // The file name and the data set's header data reach the terminal as one picture.
    const host::PictureHold picture;
    if (await_volume(c) != 0) return -1;
    guard_volumes(c);
    if (c.run_state == 1 || single_file_mode(c.run_state)) {
        if (start_data_set(c) != 0) {
            close_channel(c.outputs, protocol_channel);
            close_volume(c.volume);
            remove_insurer_temp(c.insurers);
            hook_close();
            return -1;
        }
    }
    return 0;
}

load_result load_record(checker& c) {
    const load_result result = read_record(c.volume, c.current_record, c.record_grammar, c.grammar_position);
    if (result != load_result::record) return result;
    build_title(c.outputs.titles, c.current_record);
    record_bookkeeping(c.checks, c.current_record.type);
    return result;
}

int process_record(checker& c) {
    // What a record brings to the screen, its title with its messages and the counters, reaches the
    // terminal as one picture.
    const host::PictureHold picture;
    switch (load_record(c)) {
        case load_result::failed:
            return -1;
        case load_result::volume_end:
            return 0;
        case load_result::record:
            break;
    }
    const int checked = verify_record(c.checks, c.current_record.type);
    hook_record(c.current_record.type);
    if (checked != 0) return -1;
    return 1;
}

int check_volume(checker& c) {
    if (open_volume(c) != 0) return -1;
    c.volume.end_of_volume = false;
    int result = 0;
    while (!c.volume.end_of_volume) {
        if (process_record(c) < 0) {
            result = -1;
            break;
        }
    }
    update_counters(c.data_set, c.counts.err_count, -1);
    close_volume(c.volume);
    return result;
}

void reset_dataset(checker& c) {
    c.data_set = dataset_state{};
    c.counts = error_counts{};
    c.failures = report_failures{};
    reset_grammar(c.record_grammar, c.grammar_position);
    rules_reset_dataset(c.rule_machine);
}

void finish_data_set(checker& c) {
    // The closing messages and the status reach the terminal as one picture.
    const host::PictureHold picture;
    flush_insurer(c.insurer_access);
    check_package_total(c.data_set, c.messages);
    emit_error(c.messages, msg::data_set_end);
    const bool clean = c.counts.err_count == 0;
    if (clean && !c.counts.table_fault.empty()) {
        // The tables let part of the check down: such data was not fully checked.
        const std::string line =
            "QLMTabelle ungültig ("_cp437.view().data() + std::string(c.counts.table_fault) + ")";
        msgwin_printf("%s", {line});
        write_channel(c.outputs, protocol_channel, line, true);
        note_reason(c.failures.reasons, line);
    }
    write_case_lists(c.insurer_access, c.config.case_lists(), c.data_set.ambulant_cases,
                     c.data_set.stationary_cases);
    end_data_set_files(c);
    int status = c.counts.err_count != 0 ? exit_rejected : exit_accepted;
    if (status == exit_accepted && !c.counts.table_fault.empty()) status = exit_aborted;
    if (c.failures.any) status = exit_aborted;
    c.dataset_status = status;
    c.status_reasons = status == exit_aborted ? c.failures.reasons : end_reasons{};
    c.data_set_ended = true;
    show_status(status);
}

void abort_data_set(checker& c) {
    const host::PictureHold picture;  // message 1 with the status
    emit_error(c.messages, msg::aborted);
    end_data_set_files(c);
    c.dataset_status = exit_aborted;
    // Where no message said why, the abort itself is all the window shows.
    if (c.failures.reasons.lines.empty()) note_end_reason(c.messages, msg::aborted);
    c.status_reasons = c.failures.reasons;
    c.data_set_ended = true;
    show_status(status_aborted);
}

}  // namespace zor10
