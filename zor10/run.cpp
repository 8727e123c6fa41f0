#include "zor10/run.h"

#include <memory>
#include <string>

#include "lib/cp437.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "zor10/case_lists.h"
#include "zor10/checker.h"
#include "zor10/field_checks.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/record_reader.h"
#include "zor10/reporter.h"
#include "zor10/rule_link.h"
#include "zor10/rule_table.h"
#include "zor10/status_screen.h"
#include "zor10/volumes.h"

namespace zor10 {

namespace {

// A start-up failure: its text on the plain console, then the wait for Enter.
int fail_start(std::string_view text) {
    host::console_write(text);
    host::console_write(std::string_view("\n"));
    wait_enter();
    return -1;
}

int start_program(checker& c, int argc, char** argv) {
    if (argc > 1 && parse_options(c.cfg, argc, argv) != 0) return -1;
    if (read_settings(c.cfg) != 0) return fail_start("Konfigurationsfehler (<─┘)"_cp437);
    c.config_guard = host::guard_input(c.cfg.tag.name_view());
    display().off = c.cfg.no_display;
    display().start_key = c.cfg.start_key;
    c.table_guard = host::guard_input(c.cfg.rule_table());
    if (load_rule_file(c.file, c.cfg.rule_table()) != 0)
        return fail_start("QLMTabelle konnte nicht gelesen werden (<─┘)"_cp437);
    if (load_sect_er(c.file, c.er) != 0) return fail_start("QLMTabelle ungültig (ER) (<─┘)"_cp437);
    if (rules_bind(c) != 0) return fail_start("QLMTabelle ungültig (BV) (<─┘)"_cp437);
    if (load_sect_sf(c.sf, find_rule_section(c.file, "SF")) != 0)
        return fail_start("QLMTabelle ungültig (SF) (<─┘)"_cp437);
    if (load_sect74(c.file, c.keys) != 0) return fail_start("QLMTabelle ungültig (74) (<─┘)"_cp437);
    bind_rule_reporter(c);
    c.out.page_lines = c.cfg.page_lines;
    start_screen();
    c.run_state = 0;
    return 0;
}

void reset_dataset(checker& c) {
    c.ds = dataset_state{};
    c.errors = error_counts{};
    reset_grammar(c.sf);
    rules_reset_dataset(c);
}

// 1 when a data set is ready, 0 to leave.
int select_input(checker& c) {
    if (c.cfg.single_file_mode) {
        const std::string_view name = c.cfg.single_file.substr(0, input_name_length);
        c.vol.input_name.fill(0);
        std::copy(name.begin(), name.end(), c.vol.input_name.begin());
        c.vol.charset_check = true;
        c.run_state = single_file_base;
        c.vol.billing_kind = group_of_name(name);
        return 1;
    }
    for (;;) {
        if (c.cfg.start_key != 0 && wait_start_key() == key_leave) return 0;
        draw_status_screen();
        show_drive(c.cfg.drive());
        if (find_input_file(c) == 0) {
            c.run_state = 0;
            return 1;
        }
        emit_error(c, msg::no_data_file);
        // Without a start key the search goes on by itself; a pause keeps it from spinning.
        if (c.cfg.start_key == 0) host::pause_briefly();
    }
}

void end_data_set_files(checker& c) {
    close_channel(c.out, protocol_channel);
    report_file_failures(c);
    remove_insurer_temp(c);
    hook_close();
    // Another run may take over the outputs and the volumes from here on.
    host::release_outputs();
    c.ds.volume_guards.clear();
}

// The end of a whole data set: the last insurer and the package total, message 4, the case summaries,
// the files closed, and the status shown and kept for the exit code.
void finish_data_set(checker& c) {
    flush_insurer(c);
    check_package_total(c);
    emit_error(c, msg::data_set_end);
    const bool clean = c.errors.err_count == 0;
    if (clean && !c.errors.table_fault.empty()) {
        // The tables let part of the check down: such data was not fully checked.
        const std::string line =
            "QLMTabelle ungültig ("_cp437.view().data() + std::string(c.errors.table_fault) + ")";
        msgwin_printf("%s", {line});
        write_channel(c.out, protocol_channel, line, true);
    }
    write_case_lists(c);
    end_data_set_files(c);
    int status = c.errors.err_count != 0 ? exit_rejected : exit_accepted;
    if (status == exit_accepted && !c.errors.table_fault.empty()) status = exit_aborted;
    if (c.ds.report_failed) status = exit_aborted;
    c.dataset_status = status;
    show_status(status);
}

bool one_data_set_only(const checker& c) {
    return c.run_state >= single_file_base || c.cfg.start_key == 0;
}

void check_data_sets(checker& c) {
    draw_status_screen();
    show_drive(c.cfg.drive());
    c.dataset_status = exit_aborted;
    int answer = -1;
    for (;;) {
        reset_dataset(c);
        for (;;) {
            if (c.run_state <= 0 || answer != -1) {
                if (select_input(c) == 0) return;
            }
            if (check_volume(c) != 0) {
                emit_error(c, msg::aborted);
                end_data_set_files(c);
                c.dataset_status = exit_aborted;
                show_status(status_aborted);
                if (one_data_set_only(c)) return;
                c.run_state = 0;
                break;
            }
            answer = may_end_data(c.sf);
            if (answer == -1) continue;

            finish_data_set(c);
            if (one_data_set_only(c)) return;
            break;
        }
    }
}

}  // namespace

void end_program(checker& c) {
    remove_insurer_temp(c);
    hook_close();
    end_screen();
}

int run_zor10(int argc, char** argv) {
    const auto c = std::make_unique<checker>();
    display() = status_display{};
    if (start_program(*c, argc, argv) != 0) return exit_rejected;
    check_data_sets(*c);
    end_program(*c);
    return c->dataset_status;
}

}  // namespace zor10
