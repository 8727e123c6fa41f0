#include "tests/support/diskette_builder.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/adt.h"
#include "tests/support/scratch.h"

namespace test_support {

std::string record_with_length(std::string_view type, std::string_view length, Fields fields) {
    std::string record = adt_line("8000", type) + adt_line("8100", length);
    for (const auto& [field, content] : fields) record += adt_line(field, content);
    return record;
}

std::string sized_record(std::string_view type, Fields fields) {
    std::string lines;
    for (const auto& [field, content] : fields) lines += adt_line(field, content);
    return sized_record_of_lines(type, lines);
}

std::string sized_record_of_lines(std::string_view type, std::string_view lines) {
    const std::string head = adt_line("8000", type);
    // The 8100 line is 3 + 4 + 5 + 2 bytes whatever its value.
    constexpr std::size_t length_line = 14;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05zu", head.size() + length_line + lines.size());
    return head + adt_line("8100", digits) + std::string(lines);
}

std::string DisketteSet::file_name(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%s.%s", prefix, n, number.c_str(), extension.c_str());
    return name;
}

void write_diskette(const std::filesystem::path& folder, const DisketteSet& set, int n) {
    write_file(folder / set.file_name(n), set.diskettes.at(static_cast<std::size_t>(n - 1)));
}

void write_set(const std::filesystem::path& folder, const DisketteSet& set) {
    for (int n = 1; n <= static_cast<int>(set.diskettes.size()); ++n) write_diskette(folder, set, n);
}

void set_drive(char letter, const std::filesystem::path& folder) {
    const std::string name = std::string("ZOR_DRIVE_") + letter;
    if (folder.empty()) {
        unsetenv(name.c_str());
        return;
    }
    std::filesystem::create_directories(folder);
    setenv(name.c_str(), folder.c_str(), 1);
}

std::string to_seven_bit(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (static_cast<unsigned char>(c)) {
            case 0x8E:
                c = '[';
                break;
            case 0x99:
                c = '\\';
                break;
            case 0x9A:
                c = ']';
                break;
            case 0x84:
                c = '{';
                break;
            case 0x94:
                c = '|';
                break;
            case 0x81:
                c = '}';
                break;
            case 0xE1:
                c = '~';
                break;
            default:
                break;
        }
    }
    return out;
}

std::string lf_only(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string framed_diskette(const std::vector<std::string>& records, bool first, bool last) {
    std::string file = sized_record("0020", {});
    if (first) file += sized_record("0022", {});
    for (const std::string& r : records) file += r;
    if (last) file += sized_record("0023", {});
    file += sized_record("0021", {});
    return file;
}

}  // namespace test_support
