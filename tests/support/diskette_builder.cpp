/*
 * Builds record texts from the inside out: fields become lines, lines become a record with its
 * length, and records become the contents of a diskette. A DisketteSet then holds such contents
 * and names the files under which they are written to a folder. Folders are tied to drive letters
 * through environment variables of the test process, so a setting lasts until it is replaced or
 * unset. The ready-made records share the insurer number 12345 and must be kept in step with each
 * other.
 */
#include "tests/support/diskette_builder.h"

#include <cstdio>
#include <cstdlib>

#include "lib/cp437.h"
#include "tests/support/adt.h"
#include "tests/support/scratch.h"

namespace test_support {

// The length is not checked against the fields, so a test can state a wrong or malformed one on
// purpose.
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

// The length counts its own line too, so that line's size must be known before it is written. A
// record "0021" without fields has 13 bytes for the 8000 line and 14 for the 8100 line, which
// gives "00027". The fixed 14 rests on a value of five digits, so a record must not exceed 99999
// bytes.
std::string sized_record_of_lines(std::string_view type, std::string_view lines) {
    const std::string head = adt_line("8000", type);
    // The 8100 line is 3 + 4 + 5 + 2 bytes whatever its value.
    constexpr std::size_t length_line = 14;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05zu", head.size() + length_line + lines.size());
    return head + adt_line("8100", digits) + std::string(lines);
}

// With the default members, diskette 1 is named "X0112345.ges".
std::string DisketteSet::file_name(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%s.%s", prefix, n, number.c_str(), extension.c_str());
    return name;
}

void write_diskette(const std::filesystem::path& folder, const DisketteSet& set, int n) {
    // n counts from 1 and the vector from 0; at() throws std::out_of_range for a number the set
    // does not have.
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
    // Missing parent folders are created as well, and a folder that already exists is no error.
    std::filesystem::create_directories(folder);
    setenv(name.c_str(), folder.c_str(), 1);
}

// Replaces one byte by one byte, so line and record lengths computed before the conversion still
// hold. The switch needs the unsigned value, because a plain char above 7Fh may be negative and
// would match no case.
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
        // Only a CR directly before an LF is dropped; a lone CR, also one at the very end, stays.
        // The length digits inside the text are not touched and go on counting the CR.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string clean_practice_record(bool with_specialty) {
    std::string lines;
    // Fields are collected in steps so that the optional 0204 line lands between 0203 and 0205;
    // the record length is worked out from the finished lines.
    const auto add = [&](Fields fields) {
        for (const auto& [field, content] : fields) lines += adt_line(field, content);
    };
    add({{"0101", "9412001"},
         {"0102", "Firma"},
         {"0103", "Abrechnung"},
         {"0104", "PC"},
         {"0201", "1234567"},
         {"0202", "1"},
         {"0203", "Dr. Meier"}});
    if (with_specialty) add({{"0204", "Allgemein"}});
    add({{"0205", "Hauptstr. 1"}, {"0206", "8000 München"_cp437.view()}, {"0208", "089123"}});
    return sized_record_of_lines("0010", lines);
}

// Fields 2001 and 2008 must agree with 4104 and 4106 in clean_case_record, or the case would refer
// to another insurer.
std::string clean_insurer_record(std::string_view status_m_cases) {
    return sized_record("0012", {{"2001", "12345"},
                                 {"2002", "AOK"},
                                 {"2003", status_m_cases},
                                 {"2004", "0"},
                                 {"2005", "0"},
                                 {"2006", "1"},
                                 {"2007", "1"},
                                 {"2008", "01"},
                                 {"2009", "71"}});
}

std::string clean_case_record(std::string_view diagnosis) {
    return sized_record("0101", {{"3101", "Huber"},
                                 {"3102", "Anna"},
                                 {"3103", "010150"},
                                 {"3108", "1"},
                                 {"4100", "1"},
                                 {"4101", "194"},
                                 {"4104", "12345"},
                                 {"4106", "01"},
                                 {"4107", "1"},
                                 {"4239", "00"},
                                 {"5000", "150194"},
                                 {"5001", "1"},
                                 {"6000", diagnosis}});
}

// Adds only the framing records; practice, insurers and cases come from `records`, in the order
// given. With both flags false it gives a middle diskette: 0020, the records, 0021. With both true
// and no records it holds four records of 27 bytes each.
std::string framed_diskette(const std::vector<std::string>& records, bool first, bool last) {
    std::string file = sized_record("0020", {});
    if (first) file += sized_record("0022", {});
    for (const std::string& r : records) file += r;
    if (last) file += sized_record("0023", {});
    file += sized_record("0021", {});
    return file;
}

}  // namespace test_support
