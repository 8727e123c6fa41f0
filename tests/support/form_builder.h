// Builds compiled form files from a readable source: a form is written as the lines it prints, grouped
// into named sections, with its output name, parameters and fill character.
//
// In a line, an item is written as {name}, {name#arg}, {name:width} or {name#arg:width|text}:
//   - name     the placeholder it prints through (placeholders are numbered in order of appearance,
//              after those listed in form_source::placeholders);
//   - #arg     the item's argument (decimal, default 0);
//   - :width   its width; without it the item is as wide as the whole {...} token, so the source
//              line shows the printed layout;
//   - |text    the template bytes under the item (padded with blanks), printed when the item has no
//              handler and the fill character is a blank; blanks by default.
// "{{" stands for a '{'. Each line ends with its line end ('\n', '\f' or another control byte). An
// empty line is stored as a line that is never printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct form_section_source {
    std::string name;
    std::vector<std::string> lines;
};

struct form_source {
    std::string output = "stdout";
    char fill = ' ';
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::string> placeholders;  // placeholder rows that come first (also unused ones)
    std::vector<form_section_source> sections;
};

// Where the parts of a built form lie, for tests that damage them.
struct built_form {
    std::string bytes;
    std::uint16_t output_offset = 0;
    std::uint16_t param_offset = 0;
    std::uint16_t placeholder_offset = 0;
    std::uint16_t section_offset = 0;
    std::uint16_t line_table_offset = 0;
    std::vector<std::uint16_t> line_offsets;  // by line number

    // Overwrites a little-endian word or a byte of the image.
    void put_word(std::size_t offset, std::uint16_t value);
    void put_byte(std::size_t offset, std::uint8_t value);
};

built_form build_form(const form_source& source);

}  // namespace test_support
