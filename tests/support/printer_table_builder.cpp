/*
 * Collects a byte map and a list of escape sequences and writes them out as one table.
 */
#include "tests/support/printer_table_builder.h"

#include <stdexcept>

namespace test_support {

printer_table_source::printer_table_source() {
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
}

printer_table_source& printer_table_source::translate(std::uint8_t from, std::uint8_t to) {
    map[from] = to;
    return *this;
}

printer_table_source& printer_table_source::escape(std::uint8_t code, std::string sequence) {
    // 0 is the code that ends the list when terminated is set, so it cannot name an entry.
    if (code == 0) throw std::invalid_argument("escape code 0 ends the list");
    if (sequence.size() > 255) throw std::invalid_argument("escape sequence longer than 255 bytes");
    escapes.emplace_back(code, std::move(sequence));
    return *this;
}

std::string build_printer_table(const printer_table_source& source) {
    // The map follows 16 zero bytes, so the translation of byte b stands at 16 + b and the first
    // escape entry at 272.
    std::string out(16, '\0');
    for (const auto b : source.map) out.push_back(static_cast<char>(b));
    // Entries keep the order in which they were added, each as code, length and bytes; a code
    // added twice is written twice.
    for (const auto& [code, sequence] : source.escapes) {
        out.push_back(static_cast<char>(code));
        out.push_back(static_cast<char>(sequence.size()));
        out += sequence;
    }
    if (source.terminated) out.push_back('\0');
    return out;
}

}  // namespace test_support
