// The program's settings: the command line (-c configuration file, -f single data file) and the values
// of its configuration file, read through the library's reader with this program's key table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/config.h"
#include "lib/text.h"

namespace zor10 {

// The start key that F2 gives: 256 + its scan code.
inline constexpr int default_start_key = 256 + 60;
inline constexpr int extended_key_base = 256;
// The longest single data file name taken from -f.
inline constexpr std::size_t input_name_length = 12;
// Pages of the reports hold this many lines unless "Zeilen_pro_Seite" says 10 or more.
inline constexpr int default_page_lines = 66;

template <std::size_t N>
using cfg_value = std::array<char, N + 1>;

inline std::string_view value_of(std::span<const char> v) {
    return up_to_zero(v);
}

// The values of the configuration keys, each its maximum length plus a terminator.
struct config_values {
    cfg_value<31> drive{};       // Laufwerk
    cfg_value<7> physician{};    // ArztNr
    cfg_value<3> page_lines{};   // Zeilen_pro_Seite
    cfg_value<65> rule_table{};  // QLMTabelle
    cfg_value<65> qlm_tests{};
    cfg_value<65> kv_tests{};
    cfg_value<65> go_master{};
    cfg_value<65> kst_master{};
    cfg_value<65> kst_table{};
    cfg_value<2> kv_number{};
    cfg_value<65> protocol{};    // Protokoll
    cfg_value<65> case_lists{};  // Fallzusammenstellung
    cfg_value<65> tmp_path{};    // TmpPfad
    cfg_value<1> no_display{};   // keine_Anzeige
    cfg_value<3> start_key{};    // Starttaste
};

struct settings {
    cfg_tag tag = make_cfg_tag("ZOR.CFG");
    config_values values;
    // The temporary directory with its final '\' (or ':'), ready to take a file name.
    std::array<char, 67> tmp_dir{};
    int start_key = default_start_key;
    bool no_display = false;
    // The argument of -f, empty in search mode.
    std::string_view single_file_arg;
    bool single_file_mode = false;
    int page_lines = default_page_lines;

    std::string_view drive() const { return value_of(values.drive); }
    std::string_view physician() const { return value_of(values.physician); }
    std::string_view protocol() const { return value_of(values.protocol); }
    std::string_view case_lists() const { return value_of(values.case_lists); }
    std::string_view rule_table() const { return value_of(values.rule_table); }
    std::string_view tmp() const { return value_of(tmp_dir); }
};

// Reads the options; 0, or -1 after warnings for unknown options, options without their argument, and
// a configuration name longer than the name area holds.
int parse_options(settings& s, int argc, char** argv);

// Reads the configuration file and derives the numeric settings; -1 when the reader failed.
int read_settings(settings& s);

}  // namespace zor10
