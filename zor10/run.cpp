#include "zor10/run.h"

#include <memory>
#include <string>

#include "lib/cp437.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "zor10/case_lists.h"
#include "zor10/checker.h"
#include "zor10/data_set.h"
#include "zor10/messages.h"
#include "zor10/position.h"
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
    if (argc > 1 && parse_options(c.config, argc, argv) != 0) return -1;
    if (read_settings(c.config) != 0) return fail_start("Konfigurationsfehler (<─┘)"_cp437);
    c.config_guard = host::guard_input(c.config.tag.name_view());
    display().off = c.config.no_display;
    c.table_guard = host::guard_input(c.config.rule_table());
    if (load_rule_file(c.rule_table, c.config.rule_table()) != 0)
        return fail_start("QLMTabelle konnte nicht gelesen werden (<─┘)"_cp437);
    if (load_sect_er(c.rule_table, c.error_messages) != 0)
        return fail_start("QLMTabelle ungültig (ER) (<─┘)"_cp437);
    if (rules_bind(c.rule_table, c.rule_machine, c.rule_messages) != 0)
        return fail_start("QLMTabelle ungültig (BV) (<─┘)"_cp437);
    if (load_sect_sf(c.record_grammar, find_rule_section(c.rule_table, "SF")) != 0)
        return fail_start("QLMTabelle ungültig (SF) (<─┘)"_cp437);
    if (load_sect74(c.rule_table, c.case_layouts) != 0)
        return fail_start("QLMTabelle ungültig (74) (<─┘)"_cp437);
    bind_rule_reporter(c.rule_reporter, c.messages);
    c.outputs.page_lines = c.config.page_lines;
    start_screen();
    c.run_state = 0;
    return 0;
}

// 1 when a data set is ready, 0 to leave.
int select_input(checker& c) {
    if (c.config.single_file_mode) {
        const std::string_view name = c.config.single_file_arg.substr(0, input_name_length);
        c.volume.input_name.fill(0);
        std::copy(name.begin(), name.end(), c.volume.input_name.begin());
        c.volume.charset_check = true;
        c.run_state = single_file_base;
        c.volume.billing_kind = get_group_of_name(name);
        return 1;
    }
    for (;;) {
        if (c.config.start_key != 0 && wait_start_key(c.config.start_key) == key_leave) return 0;
        {
            // A round's screen, message 2 included, reaches the terminal as one picture.
            const host::PictureHold picture;
            draw_status_screen();
            show_drive(c.config.drive());
            if (find_input_file(c.config, c.volume, poll_disk_error) == 0) {
                // Message 2 of the rounds before said why no data set was there, not why this one ends.
                c.failures.reasons = end_reasons{};
                c.run_state = 0;
                return 1;
            }
            emit_error(c.messages, msg::no_data_file);
        }
        // Without a start key the search goes on by itself; a pause keeps it from spinning.
        if (c.config.start_key == 0) host::pause_briefly();
    }
}

bool one_data_set_only(const checker& c) {
    return single_file_mode(c.run_state) || c.config.start_key == 0;
}

void check_data_sets(checker& c) {
    draw_status_screen();
    show_drive(c.config.drive());
    c.dataset_status = exit_aborted;
    int answer = -1;
    for (;;) {
        reset_dataset(c);
        for (;;) {
            if (c.run_state <= 0 || answer != -1) {
                if (select_input(c) == 0) return;
            }
            if (check_volume(c) != 0) {
                abort_data_set(c);
                if (one_data_set_only(c)) return;
                c.run_state = 0;
                break;
            }
            answer = may_end_data(c.record_grammar, c.grammar_position);
            if (answer == -1) continue;

            finish_data_set(c);
            if (one_data_set_only(c)) return;
            break;
        }
    }
}

}  // namespace

void end_program(checker& c) {
    remove_insurer_temp(c.insurers);
    hook_close();
    end_screen();
}

int zor10_main(int argc, char** argv) {
    const auto c = std::make_unique<checker>();
    display() = status_display{};
    if (start_program(*c, argc, argv) != 0) return exit_rejected;
    check_data_sets(*c);
    end_program(*c);
    // An aborted end says why, after the screen: the data set's reasons, or, when none was checked, why
    // no data set was found.
    if (c->dataset_status == exit_aborted)
        write_reasons(c->data_set_ended ? c->status_reasons : c->failures.reasons);
    return c->dataset_status;
}

}  // namespace zor10
