// Builds ADT data lines: the three-digit length counts the whole line with its CR LF, so tests write
// only the field number and the content.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace test_support {

// One line: "LLLFFFF<content>\r\n" with the right length.
std::string adt_line(std::string_view field, std::string_view content);
// A record: the field-8000 line with its record type, then the given fields.
std::string adt_record(std::string_view type,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

}  // namespace test_support
