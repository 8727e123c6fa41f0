/*
 * Writes single ADT lines with their own length in front and joins them into records that open
 * with an 8000 line.
 */
#include "tests/support/adt.h"

#include <cstdio>

namespace test_support {

std::string adt_line(std::string_view field, std::string_view content) {
    // Three digits for the length itself and two bytes for CR LF: "8000" with "0010" gives 3 + 4 +
    // 4 + 2 = 13, written "013".
    const std::size_t length = 3 + field.size() + content.size() + 2;
    std::string line = std::to_string(length);
    while (line.size() < 3) line.insert(line.begin(), '0');
    line.append(field).append(content).append("\r\n");
    return line;
}

std::string adt_record(std::string_view type,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string record = adt_line("8000", type);
    for (const auto& [field, content] : fields) record += adt_line(field, content);
    return record;
}

}  // namespace test_support
