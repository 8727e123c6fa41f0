// The values of the configuration file and of the start-up that live until the program ends. Every
// value starts empty; the file stores no defaults.
#pragma once

#include <array>
#include <string_view>

namespace zor04 {

inline constexpr std::size_t path_setting_length = 65;

// A configuration value of at most N characters, kept terminated.
template <std::size_t N>
struct SettingText {
    std::array<char, N + 1> bytes{};
    std::string_view view() const {
        std::size_t n = 0;
        while (n < N && bytes[n] != '\0') ++n;
        return {bytes.data(), n};
    }
    bool empty() const { return bytes[0] == '\0'; }
    const char* c_str() const { return bytes.data(); }
};

struct Settings {
    SettingText<2> drive;                             // "Laufwerk": only its first character is used
    SettingText<path_setting_length> protocol;        // "Protokoll": empty = the form's own output
    SettingText<path_setting_length> sort_order;      // "SortierCFG"
    SettingText<path_setting_length> sorted_list;     // "Sortierliste"
    SettingText<path_setting_length> linked_list;     // "Klammerliste"
    SettingText<path_setting_length> case_summary;    // "Fallzusammenstellung"
    SettingText<path_setting_length> form;            // "Sortierformular"
    SettingText<path_setting_length> printer_table;   // "Druckertreiber": empty = none
    SettingText<path_setting_length> list_device;     // "ListDevice": empty = no override
    SettingText<path_setting_length> work_directory;  // "Hilfsdateipfad"

    std::array<char, 9> today_yyyymmdd{};  // today's date, made once at start-up

    char drive_letter() const { return drive.bytes[0]; }
};

}  // namespace zor04
