// The table tool refuses rule entries that disagree with the rule-check table, and context masks that
// leave an insurer group out: it runs on a small folder of tables whose rules.tab holds an entry for
// every rule that a slot checks, and then on copies of it with one slip each.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch.h"
#include "zor04/tables/rule_slots.h"

namespace zor04_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

std::string three_digits(int number) {
    std::array<char, 8> digits{};
    std::snprintf(digits.data(), digits.size(), "%03d", number);
    return digits.data();
}

// An entry for every rule that a slot checks, applying nowhere and without a text.
std::string every_checked_rule() {
    std::string tab;
    for (std::size_t s = 0; s < zor04::rule_of_slot.size(); ++s) {
        const int rule = zor04::rule_of_slot[s];
        if (rule != zor04::slot_passes) tab += three_digits(rule) + " " + std::to_string(s) + " 0\n";
    }
    return tab;
}

// Removes the entry line that begins with `start`.
std::string without_line(std::string tab, const std::string& start) {
    const std::size_t at = tab.find(start);
    if (at == std::string::npos) return tab;
    return tab.erase(at, tab.find('\n', at) + 1 - at);
}

struct ToolRun {
    int exit_code = -1;
    std::string errors;
};

// Context masks of no bits for each of the insurer groups.
std::string context_rows(std::string_view groups) {
    std::string tab;
    for (const char g : groups) {
        tab += g;
        for (int column = 0; column < 18; ++column) tab += " 0";
        tab += '\n';
    }
    return tab;
}

// The table tool on a folder of tables that holds only what the tool needs besides the rules.
ToolRun make_block(const test_support::ScratchDir& dir, const std::string& rules, const std::string& formats,
                   const std::string& contexts) {
    const fs::path tables = dir / "tables";
    fs::create_directories(tables);
    for (const char* empty :
         {"messages.tab", "field_names.tab", "gnr.tab", "case_fields.tab", "record_fields.tab"}) {
        write_file(tables / empty, "");
    }
    write_file(tables / "context_masks.tab", contexts);
    write_file(tables / "sections.tab", "formats 244\ngnr 244\n");
    write_file(tables / "field_formats.tab", "8000 4 4 N 21\n8100 5 5 N\n" + formats);
    write_file(tables / "rules.tab", rules);
    const fs::path tool = fs::path(ZOR04_TABLE_BLOCK_FILE).parent_path() / "zor04_make_table_block";
    const std::string command = tool.string() + " " + tables.string() + " " + (dir / "block").string() +
                                " 2>" + (dir / "errors").string();
    const int status = std::system(command.c_str());
    return {status == 0 ? 0 : 1, read_file(dir / "errors")};
}

TEST(RuleTable, TheToolRefusesEachSlip) {
    const std::string all = every_checked_rule();
    const std::string text = "    |               'Erlaubtes Zeitformat: HHMM (Stunde, Minute)'\n";
    struct Case {
        const char* what;
        std::string rules;
        std::string formats;
        std::string error;  // empty: the block is made
        std::string contexts = context_rows("0123");
    };
    const std::vector<Case> cases{
        {"an entry for every checked rule", all, "", ""},
        {"a rule that no check reads, with mask and text", all + "107 - 0x1fffe\n" + text, "", ""},
        {"a rule that applies somewhere, with its text", without_line(all, "005 ") + "005 5 0x1ffc0\n" + text,
         "", ""},
        {"a field format naming slots with and without a rule", all, "5006 4 4 n 5 32 71\n", ""},
        {"the entry of a checked rule missing", without_line(all, "004 "), "",
         "rule 004 of slot 4 has no entry"},
        {"an entry without its mask", without_line(all, "004 ") + "004 4\n", "",
         "rule, slot and mask expected"},
        {"a rule that applies somewhere without a text", without_line(all, "005 ") + "005 5 0x1ffc0\n", "",
         "rule 005 applies somewhere but has no text"},
        {"a text for a rule in a slot that checks none", all + "321 32 0x1ffc0\n" + text, "",
         "rule 321: slot 32 checks no rule"},
        {"an entry naming the slot of another rule", without_line(all, "009 ") + "009 10 0\n", "",
         "rule 009: slot 10 checks rule 010"},
        {"an entry naming a slot beyond the table", all + "500 80 0\n", "",
         "rule 500: slot 80 is not in the rule-check table"},
        {"a checked rule said to have no slot", without_line(all, "009 ") + "009 - 0\n", "",
         "rule 009 is checked in slot 9, not '-'"},
        {"a rule given twice", all + "009 9 0\n", "", "rule 009 given twice"},
        {"a field format naming slot 0", all, "5006 4 4 n 0\n",
         "slot 0 is not a slot of the rule-check table"},
        {"a field format naming slot 72", all, "5006 4 4 n 72\n",
         "slot 72 is not a slot of the rule-check table"},
        // Without the context masks of a group, no rule applies to its records either.
        {"an insurer group without its context masks", all, "", "insurer group 3 has no row",
         context_rows("012")},
        {"an insurer group given twice", all, "", "insurer group given twice", context_rows("0121")},
    };
    for (const Case& c : cases) {
        const test_support::ScratchDir dir;
        const ToolRun run = make_block(dir, c.rules, c.formats, c.contexts);
        if (c.error.empty()) {
            EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
        } else {
            EXPECT_NE(run.exit_code, 0) << c.what;
            EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.what << ": " << run.errors;
        }
    }
}

}  // namespace
}  // namespace zor04_test
