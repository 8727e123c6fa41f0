// Builds diskette sets for whole runs: records whose record-length line (8100) counts their bytes,
// data files of several diskettes named as the check program looks for them, in the folders that
// stand for drives, and the 7-bit and LF-only forms of a file.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using Fields = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A record: its 8000 line with the type, its 8100 line with the record's length in the file (every
// line with CR LF, the 8100 line included), then the fields.
std::string sized_record(std::string_view type, Fields fields);

// The same for fields already written as lines (adt_line), for records whose fields are chosen at run
// time.
std::string sized_record_of_lines(std::string_view type, std::string_view lines);

// The same with the 8100 value given as it stands.
std::string record_with_length(std::string_view type, std::string_view length, Fields fields);

// Clean records of the practice that the check program's tests share, none with a message of its own:
// the practice (0010; without its 0204 line when `with_specialty` is false), the insurer 12345/01 "AOK"
// announcing `status_m_cases` cases of status M (0012), and a case of status M at that insurer with
// the given diagnosis (0101).
std::string clean_practice_record(bool with_specialty = true);
std::string clean_insurer_record(std::string_view status_m_cases);
std::string clean_case_record(std::string_view diagnosis);

// A set of diskettes, each one data file "<prefix><nn><number>.<ext>".
struct DisketteSet {
    char prefix = 'X';
    std::string number = "12345";
    std::string extension = "ges";
    std::vector<std::string> diskettes;  // the file contents of diskettes 01, 02, ...

    // The file name of diskette n (from 1).
    std::string file_name(int n) const;
};

// Writes every diskette of the set into `folder`.
void write_set(const std::filesystem::path& folder, const DisketteSet& set);

// Writes diskette n (from 1) of the set into `folder`.
void write_diskette(const std::filesystem::path& folder, const DisketteSet& set, int n);

// Makes `folder` the drive `letter` through ZOR_DRIVE_<letter> (and creates it); unset with an empty
// path.
void set_drive(char letter, const std::filesystem::path& folder);

// The code-page-437 German letters of the text in their 7-bit forms.
std::string to_seven_bit(std::string_view text);

// The text with every CR LF turned into LF.
std::string lf_only(std::string_view text);

// A small, complete and clean diskette of a one-diskette set: volume header, package header, practice,
// case counts, insurers, the given cases, package trailer and volume trailer. `first` adds the 0022
// header; `last` the 0023 trailer.
std::string framed_diskette(const std::vector<std::string>& records, bool first = true, bool last = true);

}  // namespace test_support
