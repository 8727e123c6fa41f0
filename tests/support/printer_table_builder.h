// Builds printer translation tables: a byte map (the identity unless changed) and escape entries that
// a byte A8h followed by their code expands into printer control sequences.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct printer_table_source {
    printer_table_source();

    std::array<std::uint8_t, 256> map{};                        // starts as the identity
    std::vector<std::pair<std::uint8_t, std::string>> escapes;  // {code 1..255, sequence}
    bool terminated = true;  // the list ends with a code 0 (else with the file)

    // Maps `from` to `to`; returns *this for chaining.
    printer_table_source& translate(std::uint8_t from, std::uint8_t to);
    printer_table_source& escape(std::uint8_t code, std::string sequence);
};

std::string build_printer_table(const printer_table_source& source);

}  // namespace test_support
