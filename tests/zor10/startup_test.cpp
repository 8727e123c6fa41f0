// Start-up: the rule-table file is checked whole where it is loaded, and every way it can be unusable
// ends the program with its text and exit code 1; options and configuration errors likewise.
#include <gtest/gtest.h>

#include <functional>

#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::rule_table_def;

const std::string unreadable = "QLMTabelle konnte nicht gelesen werden (<\xC4\xD9)\n";
std::string invalid(const std::string& tag) {
    return "QLMTabelle ung\x81ltig (" + tag + ") (<\xC4\xD9)\n";
}

struct table_case {
    const char* what;
    std::function<std::string(const rule_table_def&)> file;
    std::string text;
};

std::string replace_section(const rule_table_def& t, const std::string& tag, const std::string& bytes) {
    std::string out;
    for (const auto& s : t.order) {
        if (s == tag) {
            out += bytes;
            continue;
        }
        rule_table_def one = t;
        one.order = {s};
        out += test_support::build_rule_table(one);
    }
    return out;
}

class TableFile : public RunFixture, public ::testing::WithParamInterface<table_case> {};

TEST_P(TableFile, IsRefusedAtStartWithItsText) {
    data_set({one_volume({test_support::standard_case("0101", "Adam", "Anna")})});
    ::testing::internal::CaptureStdout();
    write("QLM.TAB", GetParam().file(table));
    // run() writes the table from the definition; an empty order keeps the file written above.
    table.order.clear();
    const std::string file = GetParam().file(test_support::standard_table());
    write("ZOR.CFG", config);
    host::testing::reset();
    host::testing::set_keys("");
    write("QLM.TAB", file);
    std::vector<std::string> storage{"zor10"};
    std::vector<char*> argv{storage[0].data(), nullptr};
    EXPECT_EQ(zor10::run_zor10(1, argv.data()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().text);
    EXPECT_TRUE(read("PROT.TXT").empty());
}

std::string whole(const rule_table_def& t) {
    return test_support::build_rule_table(t);
}

const table_case broken_tables[] = {

    table_case{"empty", [](const rule_table_def&) { return std::string(); }, unreadable},
    table_case{"chain past the end", [](const rule_table_def& t) { return whole(t) + "XX\x10\x00"; },
               unreadable},
    table_case{"chain short of the end", [](const rule_table_def& t) { return whole(t) + "X"; }, unreadable},
    table_case{"section of length 0",
               [](const rule_table_def& t) { return std::string("ZZ\0\0", 4) + whole(t); }, unreadable},
    table_case{"65535 bytes",
               [](const rule_table_def& t) {
                   const std::string w = whole(t);
                   std::string pad = test_support::section("ZZ", std::string(65535 - w.size() - 4, '\0'));
                   return w + pad;
               },
               unreadable},
    table_case{"no ER",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"BV", "SF", "74"};
                   return whole(u);
               },
               invalid("ER")},
    table_case{"ER text outside",
               [](const rule_table_def& t) {
                   std::string er = test_support::build_er(t);
                   er[8 + 8 * 3 + 6] = '\xFF';  // message 3's text offset
                   er[8 + 8 * 3 + 7] = '\x7F';
                   return replace_section(t, "ER", er);
               },
               invalid("ER")},
    table_case{"no SF",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"ER", "BV", "74"};
                   return whole(u);
               },
               invalid("SF")},
    table_case{"successor outside SF",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.rows[3].next.push_back(4000);
                   return whole(u);
               },
               invalid("SF")},
    table_case{"check number 17",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.fields[1].checks = {0, 17};
                   return whole(u);
               },
               invalid("SF")},
    table_case{"field rule naming a missing descriptor",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.rows[1].rules[3].field = 1111;  // no descriptor: the builder names row 0, so break it
                   std::string sf = test_support::build_sf(u);
                   return replace_section(u, "SF", sf);
               },
               invalid("SF")},
    table_case{"no 74",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.order = {"ER", "BV", "SF"};
                   return whole(u);
               },
               invalid("74")},
    table_case{"layout past the key",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.blocks[2].layout = {{'}', 60}, {'~', 18}};
                   return whole(u);
               },
               invalid("74")},
    table_case{"name position past the key",
               [](const rule_table_def& t) {
                   rule_table_def u = t;
                   u.blocks[1].name_pos = 40;
                   return whole(u);
               },
               invalid("74")}};

std::string case_name(const ::testing::TestParamInfo<table_case>& param) {
    std::string n = param.param.what;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Broken, TableFile, ::testing::ValuesIn(broken_tables), case_name);

TEST_F(RunFixture, TheFirstOfTwoSectionsWithOneTagWins) {
    rule_table_def broken = table;
    broken.messages[4].text = "anders\n";
    data_set({one_volume({test_support::standard_case("0101", "Adam", "Anna")})});
    table.order = {"ER", "BV", "SF", "74"};
    const std::string file = test_support::build_rule_table(table) + test_support::build_er(broken);
    table.order.clear();
    write("QLM.TAB", file);
    write("ZOR.CFG", config);
    host::testing::reset();
    std::vector<std::string> storage{"zor10"};
    std::vector<char*> argv{storage[0].data(), nullptr};
    zor10::run_zor10(1, argv.data());
    EXPECT_NE(read("PROT.TXT")
                  .find("Ende der Pr\x81"
                        "fung"),
              std::string::npos);
}

TEST_F(RunFixture, UnknownOptionsAndOverlongConfigurationNamesEndWithExitCodeOne) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-xc"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning : ignoring unknown flag 'xc'\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-c"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning : ignoring unknown flag 'c'\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-c", std::string(66, 'a')}), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(RunFixture, OptionCNamesTheConfigurationAndFNamesOneFile) {
    write("OTHER.CFG", config);
    data_set({one_volume({test_support::standard_case("0101", "Adam", "Anna")})}, "PKA", 'S');
    // Single-file mode: the file is checked with the character check on and its kind from the name.
    EXPECT_EQ(run({"-cOTHER.CFG", "-f", "s0134567.pka"}), 1);  // kind 0 in the package header: message 24
    EXPECT_NE(read("PROT.TXT").find("M24: Kosten"), std::string::npos);
}

}  // namespace
}  // namespace zor10_test
