// Whole runs of the checker: a rule-table file, a configuration and data volumes in a scratch
// directory, then the program's exit code, protocol and case summaries.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/support/rule_table_builder.h"
#include "tests/support/scratch.h"
#include "tests/support/terminal_keys.h"
#include "tests/support/zor10_dataset.h"
#include "zor10/run.h"

namespace zor10_test {

namespace terminal_keys = test_support::terminal_keys;

struct RunFixture : ::testing::Test {
    test_support::ScratchDir dir;
    test_support::rule_table_def table = test_support::standard_table();
    std::string config =
        "Laufwerk=\nArztNr=1234567\nQLMTabelle=QLM.TAB\nProtokoll=PROT.TXT\nFallzusammenstellung=FALL.TXT\n"
        "TmpPfad=\nkeine_Anzeige=1\nStarttaste=0\nZeilen_pro_Seite=66\n";
    std::string keys;
    // When set, run() writes these bytes as the rule-table file in place of the built table.
    std::optional<std::string> table_file;
    // When set, run() watches the screen with it (host::testing::watch_screen).
    void (*screen_watch)() = nullptr;
    // When set, the locale's codeset for the run's console texts (host::testing::set_locale_codeset).
    std::string locale_codeset;

    RunFixture() { unsetenv("TEVCFG"); }

    void write(const std::string& name, const std::string& bytes) {
        test_support::write_file(dir / name, bytes);
    }
    std::string read(const std::string& name) const { return test_support::read_file(dir / name); }

    // Writes the data set as volumes X01..., X02... of physician 1234567 with the extension.
    void data_set(const std::vector<std::vector<test_support::adt_rec>>& volumes,
                  const std::string& ext = "GES", char prefix = 'X') {
        const auto bytes = test_support::build_volumes(volumes);
        for (std::size_t v = 0; v < bytes.size(); ++v) {
            std::string name(1, prefix);
            name += (v + 1 < 10 ? "0" : "") + std::to_string(v + 1) + "34567." + ext;
            write(name, bytes[v]);
        }
    }

    int run(std::vector<std::string> args = {}) {
        write("QLM.TAB", table_file ? *table_file : test_support::build_rule_table(table));
        write("ZOR.CFG", config);
        host::testing::reset();
        host::testing::set_now({1994, 1, 5, 9, 41, 0, 0});
        host::testing::set_keys(keys);
        host::testing::watch_screen(screen_watch);
        if (!locale_codeset.empty()) host::testing::set_locale_codeset(locale_codeset);
        std::vector<std::string> storage{"zor10"};
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        return zor10::zor10_main(static_cast<int>(storage.size()), argv.data());
    }
};

// Code-page-437 bytes as a string, for building expected texts: str("Prüfung"_cp437).
inline std::string str(std::string_view bytes) {
    return std::string(bytes);
}

// Lines for comparing with protocol_lines: plain and "…"_cp437 texts alike.
inline std::vector<std::string> lines_of(std::initializer_list<std::string_view> texts) {
    return {texts.begin(), texts.end()};
}

// Row r (0-based) of the screen cells, without its trailing blanks.
std::string screen_row(int r);

// The protocol's lines between the first page head and the filler lines, without their line ends.
std::vector<std::string> protocol_lines(const std::string& protocol);

// The insurer record that closes the standard cases of insurer 12345/07.
test_support::adt_rec insurer_12345(const std::string& cases,
                                    std::vector<std::pair<std::string, std::string>> more = {});

// The standard data set of one volume: head, the given cases, an insurer record per insurer, tail.
std::vector<test_support::adt_rec> one_volume(const std::vector<test_support::adt_rec>& body);

// The protocol's page head for the date and time the fixture sets.
std::string protocol_head(int page, const std::string& file = "X0134567.GES",
                          const std::string& kind = "Gesamtabrechnung");

}  // namespace zor10_test
