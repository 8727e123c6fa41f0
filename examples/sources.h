// Reads the readable sources of the sample practice into the descriptions that the builders of
// tests/support turn into files: data volumes, the parts of a rule table, a form, sort orders and a
// printer table. Sources are UTF-8 text; everything the programs read becomes code page 437.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/form_builder.h"
#include "tests/support/printer_table_builder.h"
#include "tests/support/rule_table_builder.h"
#include "tests/support/sort_order_builder.h"
#include "tests/support/zor10_dataset.h"

namespace examples {

// A fault in a source, with the file and line it stands in.
struct source_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// UTF-8 to code page 437; a character that the code page lacks is a source_error.
std::string to_cp437(std::string_view utf8);

// One data volume: the file name it is written as ("file NAME" in the source) and its records.
struct volume_source {
    std::string file_name;
    std::vector<test_support::adt_rec> records;
};

// A volume written as "FFFF content" lines, "8000 TYPE" starting each record; '#' starts a comment.
volume_source read_volume(const std::filesystem::path& path);

// The bytes of the volumes of one data set. An 8100 line without content receives its record's
// length, a 9202 line without content the length of all records of the set; given values stay.
std::vector<std::string> volume_bytes(const std::vector<volume_source>& volumes);

// The rule table of a folder: messages.txt (section "ER"), fields.txt and grammar.txt ("SF"),
// keys.txt ("74") and rules.txt (the assembler source of "BV").
test_support::rule_table_def read_rule_table(const std::filesystem::path& folder);

// A form written as the lines it prints under "[section]" heads, with "output", "param" and "fill".
test_support::form_source read_form(const std::filesystem::path& path);

// Sort-order records: "record", "codes", "def", "sort", "compare", "link", "status".
std::vector<test_support::sort_order_source> read_sort_order(const std::filesystem::path& path);

// A printer table: "map FROM TO" and "escape CODE BYTES...".
test_support::printer_table_source read_printer_table(const std::filesystem::path& path);

}  // namespace examples
