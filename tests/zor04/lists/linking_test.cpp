// Whole list runs that pin how the keys are ordered and how the cases of one patient come together:
// the order the sort leaves equal keys in, what a name record holds beside the name, and the insurer
// digits that the linking compares.
#include <gtest/gtest.h>

#include "tests/zor04/lists/list_fixture.h"

namespace zor04_test {
namespace {

const std::vector<InsurerSource> one_insurer = {{"12345", "AOK Testhausen", "01"}};

CaseSource meier() {
    CaseSource c;
    c.name = "Meier";
    c.first_name = "Hans";
    c.birth = "010150";
    return c;
}

class Linking : public ListRun {
  protected:
    // Every definition of district office 47 with these sort codes, else those of the lists' tests.
    void write_definition(const std::vector<std::pair<char, int>>& codes) {
        test_support::sort_order_source order;
        order.codes = {47};
        order.name = "KV Test";
        for (auto& d : order.defs) {
            d = list_definition("Linking");
            d.codes = codes;
        }
        write_sort_order({order});
    }
};

// Keys that fold to the same text but differ in their bytes are equal to the sort, which does not keep
// their order: the quicksort swaps each pair it meets from both ends, so three such keys leave in the
// reverse of their diskette order (and within one group they are numbered in that order).
TEST_F(Linking, KeysThatFoldEqualLeaveTheSortReversed) {
    const std::string mueller = cp437_string("MÜLLER"_cp437);
    std::vector<CaseSource> c(3, meier());
    c[0].name = "Muller";
    c[1].name = "MULLER";
    c[1].first_name = "HANS";
    c[1].birth = "020260";
    c[2].name = mueller;
    c[2].first_name = "hans";
    c[2].birth = "030370";
    write_diskette(list_diskette(one_insurer, c));
    run_lists();
    const std::string expected =
        "SORTIERLISTE Dr. Test   4712345 Seite  1\n"
        "Quartal 1 / 94 Ersatzkassen     03.04.94\n"
        "Kasse 12345/01 AOK Testhausen\n"
        "1   " +
        mueller +
        "             03.03.70 M ---- Kraschein\n"
        "2   MULLER             02.02.60 M ---- Kraschein\n"
        "3   Muller             01.01.50 M ---- Kraschein\n";
    const std::string sorted = list("SORT.ges");
    EXPECT_EQ(sorted.substr(0, expected.size()), expected) << sorted;
    // Their birth dates differ, so they are three patients.
    EXPECT_NE(window().find("Keine Scheine geklammert\n"), std::string::npos) << window();
}

// A name record is the key from the name on to byte 53 with the birth date over its bytes 38-43: with
// the name first in the key, what a code writes at 38-43 is replaced by the birth date, but what it
// writes at 44-53 still tells two patients apart. Status M and R differ only in the status digit.
TEST_F(Linking, NameRecordKeepsTheKeyBytesBehindTheBirthDate) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, int>> codes;
        const char* count;
    };
    const std::vector<Case> cases = {
        {"status digit under the birth date", {{'}', 38}, {'|', 1}}, "2 Scheine geklammert\n"},
        {"status digit at byte 43", {{'}', 38}, {'y', 5}, {'|', 1}}, "2 Scheine geklammert\n"},
        {"status digit at byte 44", {{'}', 38}, {'y', 6}, {'|', 1}}, "Keine Scheine geklammert\n"},
        {"status digit at byte 53", {{'}', 38}, {'y', 15}, {'|', 1}}, "Keine Scheine geklammert\n"},
    };
    for (const Case& c : cases) {
        write_definition(c.codes);
        CaseSource retired = meier();
        retired.status = "5";
        write_diskette(list_diskette(one_insurer, {meier(), retired}));
        run_lists();
        EXPECT_NE(window().find(c.count), std::string::npos) << c.what << "\n" << window();
        EXPECT_TRUE(reported.empty()) << c.what;
    }
}

// The linking compares the insurer key as seven digits: of an eight-digit key (an insurer number of
// six digits) only the first seven count, so two subgroups 01 and 02 of one such insurer are linked.
TEST_F(Linking, LinkingComparesTheFirstSevenDigitsOfTheInsurerKey) {
    CaseSource first = meier();
    first.insurer = "123456";
    CaseSource second = first;
    second.subgroup = "02";
    CaseSource other = first;
    other.insurer = "123457";
    struct Case {
        const char* what;
        CaseSource b;
        const char* count;
    };
    const std::vector<Case> cases = {
        {"subgroups 01 and 02", second, "2 Scheine geklammert\n"},
        {"insurers 123456 and 123457", other, "Keine Scheine geklammert\n"},
    };
    for (const Case& c : cases) {
        write_diskette(list_diskette(one_insurer, {first, c.b}));
        run_lists();
        EXPECT_NE(window().find(c.count), std::string::npos) << c.what << "\n" << window();
    }
}

// The rows of one patient are kept in sub-key order whatever the order the cases come in, so cases of
// one quarter link even when others lie between them, one patient can hold a run per quarter, and a
// full group of nine gives up its largest row: a tenth case of the billing quarter pushes out one of
// the quarter before, and stays unlinked itself.
TEST_F(Linking, RowsOfOnePatientAreKeptInSubKeyOrder) {
    CaseSource now = meier();
    CaseSource before = meier();
    before.quarter = "493";
    struct Case {
        const char* what;
        std::vector<CaseSource> cases;
        const char* count;
    };
    std::vector<CaseSource> ten(9, before);
    ten.push_back(now);
    const std::vector<Case> cases = {
        {"this, before, this", {now, before, now}, "2 Scheine geklammert\n"},
        {"two quarters of two cases", {before, now, before, now}, "4 Scheine geklammert\n"},
        {"nine before, one now", ten, "8 Scheine geklammert\n"},
    };
    for (const Case& c : cases) {
        write_diskette(list_diskette(one_insurer, c.cases));
        run_lists();
        EXPECT_NE(window().find(c.count), std::string::npos) << c.what << "\n" << window();
        EXPECT_EQ(count_of_text(list("SORT.ges"), "Kraschein\n"), c.cases.size()) << c.what;
    }
}

// The sort folds the 7-bit letters of DIN 66003 too, the patient's name does not: in a file of code
// page 437, "M]ller" sorts as "Müller" but is another patient, while "MÜLLER" is the same one.
TEST_F(Linking, SevenBitLettersSortAsGermanLettersButNameAnotherPatient) {
    CaseSource mueller = meier();
    mueller.name = cp437_string("Müller"_cp437);
    struct Case {
        const char* what;
        std::string other_name;
        const char* count;
    };
    const std::vector<Case> cases = {
        {"upper case", cp437_string("MÜLLER"_cp437), "2 Scheine geklammert\n"},
        {"7-bit letter", "M]ller", "Keine Scheine geklammert\n"},
    };
    for (const Case& c : cases) {
        CaseSource other = mueller;
        other.name = c.other_name;
        write_diskette(list_diskette(one_insurer, {mueller, other}));
        run_lists();
        EXPECT_NE(window().find(c.count), std::string::npos) << c.what << "\n" << window();
        EXPECT_TRUE(reported.empty()) << c.what;
    }
}

}  // namespace
}  // namespace zor04_test
