#include "zor10/settings.h"

#include <cstdio>

#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/numbers.h"
#include "platform/screen.h"

namespace zor10 {

namespace {

template <std::size_t M>
cfg_key row(std::string_view name, std::array<char, M>& v) {
    return {name, static_cast<std::uint16_t>(M - 1), std::span<char>(v)};
}

// A warning is a console text: readable after the program has ended, also in a terminal.
void warn(std::string_view text) {
    host::console_write(text);
}

// The option scanner: get_option gives one option character per call, '?' for an unknown option or a
// missing argument, -1 when the options are exhausted.
struct option_scanner {
    int argc;
    char** argv;
    // The argument being scanned, and the position of the next option character in it (-1: take the
    // next argument).
    int opt_index = 0;
    int opt_pos = -1;
    // The argument of the last option that takes one.
    std::string_view opt_arg{};
    // Whether an unknown option or a missing argument is reported on the error stream.
    bool opt_warn = true;

    // Steps to the next option character `c` (0 for a lone "-") in its argument `current`; false when
    // the options are exhausted.
    bool next_option_char(std::string_view& current, char& c) {
        if (opt_pos != -1) {
            current = argv[opt_index];
            ++opt_pos;
            if (static_cast<std::size_t>(opt_pos) < current.size()) {
                c = current[static_cast<std::size_t>(opt_pos)];
                return true;
            }
        }
        opt_pos = 1;
        ++opt_index;
        if (opt_index >= argc) return false;
        current = argv[opt_index];
        if (current.empty() || current[0] != '-') return false;
        c = current.size() < 2 ? '\0' : current[1];
        if (c == '-') {
            ++opt_index;
            return false;
        }
        return true;
    }

    int get_option(std::string_view options) {
        std::string_view current;
        char c = 0;
        if (!next_option_char(current, c)) return -1;
        const std::size_t at = c == 0 ? std::string_view::npos : options.find(c);
        int result = c;
        // ':' is found in the option string like a letter: "-:" is an option that nothing reads.
        if (at == std::string_view::npos) {
            result = '?';
        } else if (at + 1 < options.size() && options[at + 1] == ':') {
            const auto rest = current.substr(static_cast<std::size_t>(opt_pos) + 1);
            if (!rest.empty()) {
                opt_arg = rest;
                opt_pos = -1;
            } else if (opt_index + 1 < argc && argv[opt_index + 1][0] != '-') {
                ++opt_index;
                opt_arg = argv[opt_index];
                opt_pos = -1;
            } else {
                result = '?';
            }
        }
        if (result == '?') {
            const auto rest = current.substr(std::min(current.size(), static_cast<std::size_t>(opt_pos)));
            if (opt_warn) warn(format_text("warning : ignoring unknown flag '%s'\n", {rest}));
            opt_pos = -1;
        }
        return result;
    }
};

}  // namespace

int parse_options(settings& s, int argc, char** argv) {
    s.single_file_arg = {};
    s.single_file_mode = false;
    if (argc <= 1) return 0;
    option_scanner scan{argc, argv, 0, -1, {}, true};
    bool failed = false;
    for (;;) {
        const int c = scan.get_option("c:f:");
        if (c == -1) break;
        if (c == 'c') {
            if (!s.tag.set_name(scan.opt_arg)) {
                // A console text, so that its German letters are readable wherever it is shown.
                host::console_write(
                    std::string_view("Name der Konfigurationsdatei zu lang (höchstens 65 Zeichen)\n"_cp437));
                failed = true;
            }
        } else if (c == 'f') {
            s.single_file_arg = scan.opt_arg;
            s.single_file_mode = true;
        } else if (c == '?') {
            failed = true;
        }
    }
    // The options end at "--" or at the first other argument; what follows is not read.
    for (int i = scan.opt_index; i < argc; ++i)
        warn(format_text("warning : ignoring argument '%s'\n", {std::string_view(argv[i])}));
    return failed ? -1 : 0;
}

int read_settings(settings& s) {
    config_values& v = s.values;
    const std::array<cfg_key, 16> cfg_table_zor10{
        row("Laufwerk", v.drive),
        row("ArztNr", v.physician),
        row("Zeilen_pro_Seite", v.page_lines),
        row("QLMTabelle", v.rule_table),
        row("QLMTests", v.qlm_tests),
        row("KVTests", v.kv_tests),
        row("GOStamm", v.go_master),
        row("KSTStamm", v.kst_master),
        row("KSTTab", v.kst_table),
        row("KVnummer", v.kv_number),
        row("Protokoll", v.protocol),
        row("Fallzusammenstellung", v.case_lists),
        row("TmpPfad", v.tmp_path),
        row("keine_Anzeige", v.no_display),
        row("Starttaste", v.start_key),
        cfg_key{},
    };
    if (read_config(cfg_table_zor10, s.tag) != 0) return -1;
    s.no_display = leading_int(value_of(v.no_display)) != 0;
    if (!value_of(v.start_key).empty()) s.start_key = leading_int(value_of(v.start_key));
    const int lines = leading_int(value_of(v.page_lines));
    s.page_lines = lines >= 10 ? lines : default_page_lines;
    // The temporary files' directory always ends so that a file name can follow it.
    const std::string_view tmp = value_of(v.tmp_path);
    s.tmp_dir.fill(0);
    std::copy(tmp.begin(), tmp.end(), s.tmp_dir.begin());
    if (tmp.empty() || (tmp.back() != '\\' && tmp.back() != ':')) s.tmp_dir[tmp.size()] = '\\';
    return 0;
}

}  // namespace zor10
