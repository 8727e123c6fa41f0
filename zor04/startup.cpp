#include <array>
#include <memory>
#include <string>

#include "lib/config.h"
#include "lib/cp437.h"
#include "lib/criterr.h"
#include "lib/end_reasons.h"
#include "lib/form.h"
#include "lib/format.h"
#include "lib/keyboard.h"
#include "lib/screen.h"
#include "lib/services.h"
#include "lib/text.h"
#include "lib/video.h"
#include "lib/window.h"
#include "platform/files.h"
#include "zor04/file_list.h"
#include "zor04/main_screen.h"
#include "zor04/program.h"

namespace zor04 {
namespace {

constexpr auto default_config_name = "C:\\QLM\\CFG\\ZOR.CFG";

template <std::size_t N>
cfg_key key_row(std::string_view name, SettingText<N>& value) {
    return {name, static_cast<std::uint16_t>(N), std::span<char>(value.bytes)};
}

std::array<cfg_key, 11> zor04_config_keys(Settings& s) {
    return {{
        key_row("Laufwerk", s.drive),
        key_row("Protokoll", s.protocol),
        key_row("SortierCFG", s.sort_order),
        key_row("Sortierliste", s.sorted_list),
        key_row("Klammerliste", s.linked_list),
        key_row("Fallzusammenstellung", s.case_summary),
        key_row("Sortierformular", s.form),
        key_row("Druckertreiber", s.printer_table),
        key_row("ListDevice", s.list_device),
        key_row("Hilfsdateipfad", s.work_directory),
        cfg_key{},
    }};
}

// The files that start-up reads and every run reads again: while the program runs, none of its
// outputs may overwrite, replace or remove them.
struct StartupInputs {
    host::InputGuard configuration;
    host::InputGuard printer_table;
    host::InputGuard sort_order;
    host::InputGuard form;
};

host::InputGuard guard_setting(std::string_view path) {
    return path.empty() ? host::InputGuard{} : host::guard_input(path);
}

StartupInputs guard_startup_inputs(const cfg_tag& tag, const Settings& settings) {
    return {host::guard_input(tag.name_view()), guard_setting(settings.printer_table.view()),
            guard_setting(settings.sort_order.view()), guard_setting(settings.form.view())};
}

// A start-up failure: its line on the console and one key; the program ends with exit code 1.
int fail_start(std::string_view text) {
    std::string line(text);
    line += '\n';
    host::console_write(line);
    get_key();
    return exit_menu;
}

void change_drive(Settings& settings) {
    const char before = settings.drive.bytes[0];
    show_drive_letter(before, 0xF0);
    for (;;) {
        int k = get_key();
        if (key_input_ended()) {
            // Nobody is left to type a letter: the drive stays.
            settings.drive.bytes[0] = before;
            return;
        }
        const char letter = upper_ascii(static_cast<char>(k));
        settings.drive.bytes[0] = letter;
        if (letter >= 'A' && letter <= 'Z') return;
    }
}

int leave_menu() {
    set_window(1, 1, 80, 25);
    set_attr(attr::normal);
    clear_window();
    set_cursor_type(cursor_normal);
    return exit_menu;
}

// The main menu until Esc, or until an internal failure has ended a check run or a list run; returns
// the exit code.
int run_menu(Program& program, const ListsAction& run_lists) {
    for (;;) {
        set_attr(attr::normal);
        set_cursor_type(cursor_hidden);
        show_drive_letter(program.settings.drive_letter(), attr::normal);
        int k = get_key();
        while (k != key::extended && k != key::esc) k = get_key();
        if (k == key::esc) return leave_menu();
        switch (get_key()) {
            case scan::f2: {
                const int result = run_check(program);
                if (program.exit_code != 0) return program.exit_code;
                if (result != 2 && run_lists) run_lists(program);
                if (program.exit_code != 0) return program.exit_code;
                break;
            }
            case scan::f3:
                show_adt_files(program.settings);
                break;
            case scan::f4:
                change_drive(program.settings);
                break;
            default:
                break;
        }
    }
}

}  // namespace

int zor04_main(int argc, char** argv, ListsAction run_lists) {
    if (argc != 2) {
        host::console_write(std::string_view("Aufruf:  ZOR04 CFG-Datei\n"));
        return exit_menu;
    }
    auto program = std::make_unique<Program>();
    Settings& settings = program->settings;

    cfg_tag tag = make_cfg_tag(default_config_name);
    // A name longer than the tag's area is refused like a file that cannot be read.
    const bool name_fits = tag.set_name(argv[1]);

    std::uint16_t day = 0, month = 0, year = 0;
    get_date(day, month, year);
    format_to(settings.today_yyyymmdd, "%04d%02d%02d", {year, month, day});

    const auto keys = zor04_config_keys(settings);
    if (!name_fits || read_config(keys, tag) != 0)
        return fail_start("Konfigurationsfehler (<─┘)"_cp437.view());
    if (load_printer_table(settings.printer_table.view()) != 0) {
        return fail_start("Druckertreiber nicht gefunden (<─┘)"_cp437.view());
    }
    if (!host::file_exists(settings.sort_order.view()))
        return fail_start("Sortierfolge nicht gefunden (<─┘)"_cp437.view());
    if (const int failed = load_table_block(program->tables); failed != 0) return failed;
    const StartupInputs inputs = guard_startup_inputs(tag, settings);
    report_message(program->reporter, 0);
    init_screen();
    install_critical_error_handler();
    draw_main_screen();
    const int code = run_menu(*program, run_lists);
    // A last check that found no data file, or could not make its protocol or lists, says why, after
    // the screen.
    write_reasons(program->reasons);
    return code;
}

}  // namespace zor04
