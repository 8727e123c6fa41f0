#include <gtest/gtest.h>

#include <set>

#include "tests/zor04/lists/list_fixture.h"

namespace zor04_test {
namespace {

const std::vector<InsurerSource> two_insurers = {{"12345", "AOK Testhausen", "01"},
                                                 {"22222", "BKK Muster", "00"}};

// Berg and Meier at the AOK this quarter (Meier twice: a K-Schein and a U-Schein of kind 21, which
// link), Abel at the AOK a quarter before, Zander's Belschein at the BKK, and Nobody at an insurer
// that the insurer records do not name.
std::vector<CaseSource> practice_cases() {
    std::vector<CaseSource> c(6);
    c[0].name = "Meier";
    c[0].first_name = "Hans";
    c[0].birth = "010150";
    c[1] = c[0];
    c[1].type = "0102";
    c[1].scheinart = "21";
    c[1].early_detection = true;
    c[2].name = "Abel";
    c[2].first_name = "Eva";
    c[2].birth = "020260";
    c[2].status = "3";
    c[2].quarter = "493";
    c[3].type = "0103";
    c[3].name = "Zander";
    c[3].first_name = "Udo";
    c[3].birth = "";
    c[3].insurer = "22222";
    c[3].subgroup = "00";
    c[3].status = "5";
    c[4].name = "Nobody";
    c[4].first_name = "N";
    c[4].birth = "111111";
    c[4].insurer = "99999";
    c[4].subgroup = "00";
    c[5].name = "Berg";
    c[5].first_name = "Karl";
    c[5].birth = "050505";
    return c;
}

std::string leer(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "leer\n";
    return s;
}

const std::string sorted_head =
    "SORTIERLISTE Dr. Test   4712345 Seite  1\n"
    "Quartal 1 / 94 Ersatzkassen     03.04.94\n";

TEST_F(ListRun, SortierlisteKlammerlisteAndBothSummaries) {
    write_diskette(list_diskette(two_insurers, practice_cases()));
    test_support::write_file(dir / "OUT" / "KLAMMER.ges", "an older list");
    run_lists();

    // Group by quarter and insurer; Meier's U-Schein follows its head with the head's number and is
    // not counted again; Nobody's insurer is not in the insurer file: own number, blank name.
    EXPECT_EQ(list("SORT.ges"), sorted_head +
                                    "Kasse 12345/01 AOK Testhausen\n"
                                    "1   Berg               05.05.05 M ---- Kraschein\n"
                                    "2   Meier              01.01.50 M ---- Kraschein\n"
                                    "2   Meier              01.01.50 M ---- UE/Konsil  ja\n"
                                    "Kasse 22222/00 BKK Muster\n"
                                    "1   Zander                      R ---- Belschein\n"
                                    "Kasse 99999/00\n"
                                    "1   Nobody             11.11.11 M ---- Kraschein\n"
                                    "Kasse 12345/01 AOK Testhausen\n"
                                    "1   Abel               02.02.60 F 4/93 Kraschein\n" +
                                    leer(48) + "fuss  2\f");
    EXPECT_EQ(list("KLAMMER.ges"),
              "KLAMMERLISTE Dr. Test   Seite  1\n"
              "Quartal 1 / 94 Ersatzkassen     03.04.94\n"
              "Kasse 12345/01 AOK Testhausen\n"
              "2   Meier              01.01.50 M ---- Kraschein\n"
              "2   Meier              01.01.50 M ---- UE/Konsil  ja\n" +
                  leer(55) + "fuss  2\f");
    // AOK ambulant: Berg and Meier M, Abel F and of an earlier quarter; BKK stationary: Zander R.
    const std::string columns = "Kasse   Name            M   F   R   N   S\n";
    EXPECT_EQ(list("FALL.ges"), "AMBULANT Seite  1\n" + columns +
                                    "12345/01 AOK Testhausen   2   1   0   1   3\n" + leer(55) +
                                    "Summe                    2   1   0   1   3\f" + "STATIONAER Seite  1\n" +
                                    columns + "22222/00 BKK Muster       0   0   1   0   1\n" + leer(55) +
                                    "Summe                    0   0   1   0   1\f");
    const std::string w = window();
    EXPECT_NE(w.find("2 Scheine geklammert\n"), std::string::npos) << w;
    EXPECT_NE(w.find("Alle Listen sind erstellt."), std::string::npos) << w;
    EXPECT_EQ(screen_row(6).substr(39, 7), "KV Test");
    EXPECT_TRUE(work_files_gone());
    EXPECT_TRUE(reported.empty());
}

TEST_F(ListRun, PagesBreakWithFootHeadsAndInsurerContinuation) {
    write_form(list_form(5));
    write_diskette(list_diskette(two_insurers, practice_cases()));
    run_lists();
    EXPECT_EQ(list("SORT.ges"), sorted_head +
                                    "Kasse 12345/01 AOK Testhausen\n"
                                    "1   Berg               05.05.05 M ---- Kraschein\n"
                                    "2   Meier              01.01.50 M ---- Kraschein\n"
                                    "fuss  2\f"
                                    "SORTIERLISTE Dr. Test   4712345 Seite  2\n"
                                    "Quartal 1 / 94 Ersatzkassen     03.04.94\n"
                                    "Kasse 12345/01 AOK Testhausen Forts.  1\n"
                                    "2   Meier              01.01.50 M ---- UE/Konsil  ja\n"
                                    "Kasse 22222/00 BKK Muster\n"
                                    "1   Zander                      R ---- Belschein\n"
                                    "fuss  3\f"
                                    "SORTIERLISTE Dr. Test   4712345 Seite  3\n"
                                    "Quartal 1 / 94 Ersatzkassen     03.04.94\n"
                                    "Kasse 99999/00\n"
                                    "1   Nobody             11.11.11 M ---- Kraschein\n"
                                    "Kasse 12345/01 AOK Testhausen\n"
                                    "1   Abel               02.02.60 F 4/93 Kraschein\n"
                                    "fuss  4\f");
}

// Five cases of one insurer over three pages of five lines: each continuation head shows how many
// pages of the insurer came before it, 1 on the second page and 2 on the third.
TEST_F(ListRun, InsurerOverThreePagesCountsItsContinuationPages) {
    write_form(list_form(5));
    std::vector<CaseSource> c(5);
    for (std::size_t i = 0; i < c.size(); ++i) {
        c[i].name = std::string("Fall") + static_cast<char>('A' + i);
        c[i].birth = "010150";
    }
    write_diskette(list_diskette(two_insurers, c));
    run_lists();
    const auto head = [](int page) {
        return "SORTIERLISTE Dr. Test   4712345 Seite  " + std::to_string(page) +
               "\nQuartal 1 / 94 Ersatzkassen     03.04.94\n";
    };
    const auto line = [](int number, char letter) {
        return std::to_string(number) + "   Fall" + letter + "              01.01.50 M ---- Kraschein\n";
    };
    EXPECT_EQ(list("SORT.ges"), head(1) + "Kasse 12345/01 AOK Testhausen\n" + line(1, 'A') + line(2, 'B') +
                                    "fuss  2\f" + head(2) + "Kasse 12345/01 AOK Testhausen Forts.  1\n" +
                                    line(3, 'C') + line(4, 'D') + "fuss  3\f" + head(3) +
                                    "Kasse 12345/01 AOK Testhausen Forts.  2\n" + line(5, 'E') + leer(1) +
                                    "fuss  4\f");
}

// A compare length past the 58 key bytes compares the key record's further bytes as well: two
// patients of one name whose keys are equal, one with an early-detection date (byte 60), form two
// groups of one insurer, each numbered from 1, with no insurer head between them.
TEST_F(ListRun, CompareLengthPastTheKeyTextComparesTheWholeRecord) {
    test_support::sort_order_source order;
    order.codes = {47};
    order.name = "KV Test";
    for (auto& d : order.defs) {
        d = list_definition("lang");
        d.compare_length = 61;
    }
    write_sort_order({order});
    std::vector<CaseSource> c(2);
    c[0].name = c[1].name = "Meier";
    c[0].first_name = c[1].first_name = "Hans";
    c[0].birth = "010150";
    c[0].early_detection = true;
    c[1].birth = "020250";
    write_diskette(list_diskette(two_insurers, c));
    run_lists();
    const std::string sorted = list("SORT.ges");
    EXPECT_EQ(sorted.substr(0, sorted_head.size() + 30), sorted_head + "Kasse 12345/01 AOK Testhausen\n");
    EXPECT_NE(sorted.find("1   Meier              01.01.50 M ---- Kraschein  ja\n"), std::string::npos)
        << sorted;
    EXPECT_NE(sorted.find("1   Meier              02.02.50 M ---- Kraschein\n"), std::string::npos) << sorted;
    EXPECT_EQ(count_of_text(sorted, "Kasse "), 1u);
}

// The lists print through the page state of the protocol: its current line shows in a list too.
TEST_F(ListRun, ListFormsShareThePageStateOfTheProtocol) {
    auto f = list_form(60);
    for (auto& s : f.sections) {
        if (s.name == "kopf") s.lines = {"Zuletzt {d_pzle:14}\n"};
    }
    write_form(f);
    std::copy_n("(9) Test", 9, program->page.protocol_line.begin());
    write_diskette(list_diskette(two_insurers, practice_cases()));
    run_lists();
    const std::string head =
        "SORTIERLISTE Dr. Test   4712345 Seite  1\nZuletzt (9) Test\nKasse 12345/01 AOK Testhausen\n";
    EXPECT_EQ(list("SORT.ges").substr(0, head.size()), head);
    EXPECT_EQ(program->page.page, 2);
}

// Each package header chooses the definition for the cases after it; the lists then sort, group and
// name by the last one. Berg and Meier are keyed by definition 1 (quarter, insurer, status, name at
// byte 10), Abel by definition 3 (name first, then the insurer); with the name taken from key byte 0,
// the first two show their insurer digits and status before the name, the key's zero byte as a blank.
TEST_F(ListRun, ALaterPackageHeaderChoosesTheDefinitionOfTheCasesAfterIt) {
    test_support::sort_order_source order;
    order.codes = {47};
    order.name = "KV Test";
    for (auto& d : order.defs) d = list_definition("quartal");
    order.defs[3].codes = {{'}', 38}, {'x', 8}};
    order.defs[3].compare_length = 38;
    order.defs[3].link.clear();
    write_sort_order({order});
    std::vector<CaseSource> c(3);
    c[0].name = "Meier";
    c[0].first_name = "Hans";
    c[0].birth = "010150";
    c[1].name = "Berg";
    c[1].first_name = "Karl";
    c[1].birth = "050505";
    c[2].name = "Abel";
    c[2].first_name = "Eva";
    c[2].birth = "020260";
    c[2].insurer = "22222";
    c[2].subgroup = "00";
    std::string file = test_support::sized_record("0020", {});
    file += test_support::sized_record("0022", {{"9204", "194"}, {"9205", "2"}, {"9206", "1"}});
    file += test_support::sized_record("0010", {{"0201", "4712345"}, {"0203", "Dr. Test"}});
    file += insurer_record(two_insurers);
    file += case_record(c[0]) + case_record(c[1]);
    file += test_support::sized_record("0022", {{"9204", "194"}, {"9205", "2"}, {"9206", "3"}});
    file += case_record(c[2]);
    file += test_support::sized_record("0023", {});
    file += test_support::sized_record("0021", {});
    write_diskette(file);
    run_lists();
    EXPECT_EQ(list("SORT.ges"),
              "SORTIERLISTE Dr. Test   4712345 Seite  1\n"
              "Quartal 1 / 94 Sonstige Kostent 03.04.94\n"
              "Kasse 12345/01 AOK Testhausen\n"
              "1    1234501 1Berg     05.05.05 M ---- Kraschein\n"
              "1    1234501 1Meier    01.01.50 M ---- Kraschein\n"
              "Kasse 22222/00 BKK Muster\n"
              "1   Abel               02.02.60 M ---- Kraschein\n" +
                  leer(53) + "fuss  2\f");
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT" / "KLAMMER.ges"));
}

// The insurers of several insurer records are sorted together; a record without insurer number adds
// an insurer of key 0, which no summary shows.
TEST_F(ListRun, InsurersOfSeveralRecordsAreSortedTogether) {
    std::vector<CaseSource> c(2);
    c[0].name = "Berg";
    c[0].birth = "050505";
    c[1].name = "Meier";
    c[1].birth = "010150";
    c[1].insurer = "22222";
    c[1].subgroup = "00";
    std::string file = test_support::sized_record("0020", {});
    file += test_support::sized_record("0022", {{"9204", "194"}, {"9205", "2"}, {"9206", "2"}});
    file += test_support::sized_record("0010", {{"0201", "4712345"}, {"0203", "Dr. Test"}});
    file += insurer_record({two_insurers[1]});
    file += insurer_record({two_insurers[0]});
    file += insurer_record({});
    file += case_record(c[0]) + case_record(c[1]);
    file += test_support::sized_record("0023", {});
    file += test_support::sized_record("0021", {});
    write_diskette(file);
    run_lists();
    EXPECT_EQ(list("FALL.ges"),
              "AMBULANT Seite  1\n"
              "Kasse   Name            M   F   R   N   S\n"
              "12345/01 AOK Testhausen   1   0   0   0   1\n"
              "22222/00 BKK Muster       1   0   0   0   1\n" +
                  leer(54) + "Summe                    2   0   0   0   2\f");
    EXPECT_EQ(count_of_text(window(), "Kassendatei ist erstellt ..."), 3u);
}

// The linking of one patient's cases: same quarter, insurer, linking class and (when the definition
// says so) status; one patient whatever the letter case; at most nine cases in a group.
TEST_F(ListRun, CasesOfOnePatientAreLinkedByQuarterInsurerClassAndStatus) {
    struct Case {
        const char* what;
        std::vector<CaseSource> cases;
        std::uint8_t flags;
        const char* count;
        std::size_t linked_lines;
    };
    CaseSource meier;
    meier.name = "Meier";
    meier.first_name = "Hans";
    meier.birth = "010150";
    CaseSource before = meier;
    before.quarter = "493";
    CaseSource retired = meier;
    retired.status = "5";
    CaseSource loud = meier;
    loud.name = "MEIER";
    loud.first_name = "HANS";
    const std::vector<Case> cases = {
        {"a case of the quarter before", {meier, before}, 0, "Keine Scheine geklammert\n", 0},
        {"status M and R, status not linked", {meier, retired}, 0, "2 Scheine geklammert\n", 2},
        {"status M and R, status linked", {meier, retired}, 1, "Keine Scheine geklammert\n", 0},
        {"letter case", {meier, loud}, 0, "2 Scheine geklammert\n", 2},
        {"eleven cases", std::vector<CaseSource>(11, meier), 0, "9 Scheine geklammert\n", 9},
    };
    for (const Case& c : cases) {
        test_support::sort_order_source order;
        order.codes = {47};
        order.name = "KV Test";
        for (auto& d : order.defs) {
            d = list_definition("Klammern");
            d.flags = c.flags;
        }
        write_sort_order({order});
        write_diskette(list_diskette(two_insurers, c.cases));
        run_lists();
        EXPECT_NE(window().find(c.count), std::string::npos) << c.what << "\n" << window();
        const bool linked = std::filesystem::exists(dir / "OUT" / "KLAMMER.ges");
        EXPECT_EQ(linked, c.linked_lines > 0) << c.what;
        if (linked) {
            const std::string k = list("KLAMMER.ges");
            EXPECT_EQ(count_of_text(k, "Kraschein\n"), c.linked_lines) << c.what << "\n" << k;
        }
        EXPECT_EQ(count_of_text(list("SORT.ges"), "Kraschein\n"), c.cases.size()) << c.what;
    }
}

// Over several batches of the sort the name records keep pointing at their own key records: each of
// 1,200 patients with a K-Schein and a U-Schein of kind 21 is linked to itself, its U-Schein right
// after its K-Schein with the same number.
TEST_F(ListRun, LinksHoldOverSeveralBatchesOfTheSort) {
    std::vector<CaseSource> cases;
    for (int i = 0; i < 1200; ++i) {
        CaseSource k;
        k.name = "P";
        for (int n = i, d = 0; d < 4; ++d, n /= 10) k.name += static_cast<char>('a' + n % 10);
        k.first_name = "Vorname";
        k.birth = "010150";
        CaseSource u = k;
        u.type = "0102";
        u.scheinart = "21";
        // Interleaved so that the diskette order is not the name order.
        cases.push_back(u);
        cases.insert(cases.begin() + (i * 7919) % static_cast<int>(cases.size()), k);
    }
    write_form(list_form(5000));
    write_diskette(list_diskette(two_insurers, cases));
    run_lists();
    EXPECT_NE(window().find("2400 Scheine geklammert"), std::string::npos) << window();
    const std::string linked = list("KLAMMER.ges");
    std::vector<std::string> lines;
    for (std::size_t at = linked.find("\n", linked.find("Kasse ")) + 1; linked.compare(at, 4, "leer") != 0;) {
        const std::size_t end = linked.find('\n', at);
        lines.push_back(linked.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 2400u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].substr(0, 23), lines[i + 1].substr(0, 23)) << i;
        EXPECT_NE(lines[i].find("Kraschein"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i + 1].find("UE/Konsil"), std::string::npos) << lines[i + 1];
    }
}

// A summary pages with two lines fewer than "ADZ": with 5, an insurer line fills a page, and each
// further one comes after "zfuss" on a page of its own; the last foot follows the last line at once.
TEST_F(ListRun, CaseSummaryPagesWithTwoLinesLessThanTheForm) {
    write_form(list_form(5));
    const std::vector<InsurerSource> three = {
        {"12345", "AOK Testhausen", "01"}, {"22222", "BKK Muster", "00"}, {"33333", "IKK Nord", "00"}};
    std::vector<CaseSource> c(3);
    for (std::size_t i = 0; i < 3; ++i) {
        c[i].name = std::string("Fall") + static_cast<char>('A' + i);
        c[i].birth = "010150";
        c[i].insurer = three[i].number;
        c[i].subgroup = three[i].subgroup;
    }
    write_diskette(list_diskette(three, c));
    run_lists();
    const std::string columns = "Kasse   Name            M   F   R   N   S\n";
    EXPECT_EQ(list("FALL.ges"),
              "AMBULANT Seite  1\n" + columns + "12345/01 AOK Testhausen   1   0   0   0   1\n" +
                  "zfuss  2\f" + "AMBULANT Seite  2\n" + columns +
                  "22222/00 BKK Muster       1   0   0   0   1\n" + "zfuss  3\f" + "AMBULANT Seite  3\n" +
                  columns + "33333/00 IKK Nord         1   0   0   0   1\n" +
                  "Summe                    3   0   0   0   3\f");
}

// With six lines per page a summary page holds its two heads and two insurer lines: the third insurer
// starts the second page, which is filled to its four lines before the last foot.
TEST_F(ListRun, CaseSummaryPageHoldsTwoLinesLessThanTheForm) {
    write_form(list_form(6));
    const std::vector<InsurerSource> three = {
        {"12345", "AOK Testhausen", "01"}, {"22222", "BKK Muster", "00"}, {"33333", "IKK Nord", "00"}};
    std::vector<CaseSource> c(3);
    for (std::size_t i = 0; i < 3; ++i) {
        c[i].name = std::string("Fall") + static_cast<char>('A' + i);
        c[i].birth = "010150";
        c[i].insurer = three[i].number;
        c[i].subgroup = three[i].subgroup;
    }
    write_diskette(list_diskette(three, c));
    run_lists();
    const std::string columns = "Kasse   Name            M   F   R   N   S\n";
    EXPECT_EQ(list("FALL.ges"), "AMBULANT Seite  1\n" + columns +
                                    "12345/01 AOK Testhausen   1   0   0   0   1\n"
                                    "22222/00 BKK Muster       1   0   0   0   1\n"
                                    "zfuss  2\f"
                                    "AMBULANT Seite  2\n" +
                                    columns + "33333/00 IKK Nord         1   0   0   0   1\n" + leer(1) +
                                    "Summe                    3   0   0   0   3\f");
}

// The totals add what the summary printed: a count shown twice in the insurer line adds twice, one
// the line does not show adds nothing.
TEST_F(ListRun, SummaryTotalsAddTheCountsAsOftenAsTheLinesShowThem) {
    auto f = list_form(60);
    for (auto& s : f.sections) {
        if (s.name == "zzle") s.lines = {"{d_kn:5} {d_M:3} {d_M:3} {d_S:3}\n"};
        if (s.name == "zfussg") s.lines = {"Summe {d_gesM:3} {d_gesN:3} {d_gesS:3}\f"};
    }
    write_form(f);
    write_diskette(list_diskette(two_insurers, practice_cases()));
    run_lists();
    // The AOK's ambulant cases: M 2, F 1 (Abel, also N), S 3.
    const std::string fall = list("FALL.ges");
    EXPECT_NE(fall.find("12345   2   2   3\n"), std::string::npos) << fall;
    EXPECT_NE(fall.find("Summe   4   0   3\f"), std::string::npos) << fall;
}

// A count field adds its value to its total at the moment it is printed, in every list: in the
// Sortierliste and the Klammerliste the insurer heads' counts add up over the run (the insurer of no
// insurer record shows its own case), and in a summary line a total printed before the count does not
// hold it yet. Only the start of a summary sets the totals back to 0.
TEST_F(ListRun, CountFieldsAddToTheTotalsAsTheyArePrintedInEveryList) {
    auto f = list_form(60);
    for (auto& s : f.sections) {
        if (s.name == "zzle") s.lines = {"{d_kn:5} {d_gesM:3} {d_M:3}\n"};
        if (s.name == "kasse") s.lines = {"Kasse {d_kn:5} {d_M:3}\n"};
        if (s.name == "fuss") s.lines = {"fuss {d_gesM:3}\f"};
    }
    write_form(f);
    write_diskette(list_diskette(two_insurers, practice_cases()));
    run_lists();
    // The ambulant M counts as each head prints: AOK 1 (Berg counted), BKK 0, 99999 1 (Nobody), AOK 2.
    EXPECT_EQ(list("SORT.ges"), sorted_head +
                                    "Kasse 12345   1\n"
                                    "1   Berg               05.05.05 M ---- Kraschein\n"
                                    "2   Meier              01.01.50 M ---- Kraschein\n"
                                    "2   Meier              01.01.50 M ---- UE/Konsil  ja\n"
                                    "Kasse 22222   0\n"
                                    "1   Zander                      R ---- Belschein\n"
                                    "Kasse 99999   1\n"
                                    "1   Nobody             11.11.11 M ---- Kraschein\n"
                                    "Kasse 12345   2\n"
                                    "1   Abel               02.02.60 F 4/93 Kraschein\n" +
                                    leer(48) + "fuss   4\f");
    // The Klammerliste goes on from the Sortierliste's 4 with the AOK's 2.
    const std::string linked = list("KLAMMER.ges");
    EXPECT_NE(linked.find("Quartal 1 / 94 Ersatzkassen     03.04.94\nKasse 12345   2\n"), std::string::npos)
        << linked;
    EXPECT_EQ(linked.substr(linked.size() - 9), "fuss   6\f");
    const std::string columns = "Kasse   Name            M   F   R   N   S\n";
    EXPECT_EQ(list("FALL.ges"), "AMBULANT Seite  1\n" + columns + "12345   0   2\n" + leer(55) +
                                    "Summe                    2   0   0   0   0\f" + "STATIONAER Seite  1\n" +
                                    columns + "22222   0   0\n" + leer(55) +
                                    "Summe                    0   0   0   0   0\f");
}

// The number of linked cases is shown whole beyond 32,767.
TEST_F(ListRun, ManyLinkedCasesAreCountedWhole) {
    set("", program->settings.sorted_list);
    set("", program->settings.linked_list);
    set("", program->settings.case_summary);
    std::string cases;
    for (int i = 0; i < 16400; ++i) {
        CaseSource k;
        k.name = "P";
        for (int n = i, d = 0; d < 5; ++d, n /= 10) k.name += static_cast<char>('a' + n % 10);
        k.birth = "010150";
        CaseSource u = k;
        u.type = "0102";
        u.scheinart = "21";
        cases += case_record(k) + case_record(u);
    }
    std::string file = test_support::sized_record("0020", {});
    file += test_support::sized_record("0022", {{"9204", "194"}, {"9205", "1"}});
    file += test_support::sized_record("0010", {{"0201", "4712345"}, {"0203", "Dr. Test"}});
    file += insurer_record(two_insurers) + cases;
    file += test_support::sized_record("0023", {});
    file += test_support::sized_record("0021", {});
    write_diskette(file);
    run_lists();
    EXPECT_NE(window().find("32800 Scheine geklammert\n"), std::string::npos) << window();
    EXPECT_TRUE(reported.empty());
}

TEST_F(ListRun, FormWithoutLinesPerPageOrWithSilentLeerStillEnds) {
    auto f = list_form(0);
    f.params.clear();  // no "ADZ": one page
    write_form(f);
    write_diskette(list_diskette(two_insurers, practice_cases()));
    run_lists();
    const std::string sorted = list("SORT.ges");
    EXPECT_EQ(sorted.find("SORTIERLISTE", 1), std::string::npos) << sorted;
    EXPECT_EQ(sorted.substr(sorted.size() - 8), "fuss  2\f");

    auto silent = list_form(10);
    for (auto& s : silent.sections) {
        if (s.name == "leer") s.lines = {""};  // a line that is never printed
    }
    write_form(silent);
    run_lists();
    EXPECT_NE(window().find("Alle Listen sind erstellt."), std::string::npos);
    EXPECT_EQ(list("SORT.ges").find("leer"), std::string::npos);
}

// An "ADZ" of 0 is a page size: every case line finds the line counter at or above it, so "fuss" comes
// before it (the first one before any head) and the heads follow the foot's form feed. The summary runs
// with -2 lines per page: "zfuss" before its line, no "leer", then the last foot.
TEST_F(ListRun, LinesPerPageZeroPrintsAFootBeforeEveryLine) {
    write_form(list_form(0));
    std::vector<CaseSource> c(2);
    c[0].name = "Meier";
    c[0].first_name = "Hans";
    c[0].birth = "010150";
    c[1].name = "Berg";
    c[1].first_name = "Karl";
    c[1].birth = "050505";
    write_diskette(list_diskette({{"12345", "AOK Testhausen", "01"}}, c));
    run_lists();
    const std::string heads = "Quartal 1 / 94 Ersatzkassen     03.04.94\n";
    EXPECT_EQ(list("SORT.ges"),
              "fuss  1\f"
              "SORTIERLISTE Dr. Test   4712345 Seite  1\n" +
                  heads +
                  "Kasse 12345/01 AOK Testhausen\n"
                  "1   Berg               05.05.05 M ---- Kraschein\n"
                  "fuss  2\f"
                  "SORTIERLISTE Dr. Test   4712345 Seite  2\n" +
                  heads +
                  "Kasse 12345/01 AOK Testhausen Forts.  1\n"
                  "2   Meier              01.01.50 M ---- Kraschein\n"
                  "fuss  3\f");
    EXPECT_EQ(list("FALL.ges"),
              "zfuss  1\f"
              "AMBULANT Seite  1\n"
              "Kasse   Name            M   F   R   N   S\n"
              "12345/01 AOK Testhausen   2   0   0   0   2\n"
              "Summe                    2   0   0   0   2\f");
}

// A birth date that is no date shows as blanks, not as another date: day 32 would run into the month
// ("320194" as 00.02.94) and the year 1950 of an eight-digit date past the packed word ("01011950" as
// 01.09.72).
TEST_F(ListRun, BirthDatesThatAreNoDatesShowAsBlanks) {
    std::vector<CaseSource> c(3);
    c[0].name = "Abel";
    c[0].first_name = "Eva";
    c[0].birth = "320194";
    c[1].name = "Berg";
    c[1].first_name = "Karl";
    c[1].birth = "01011950";
    c[2].name = "Cron";
    c[2].first_name = "Ida";
    c[2].birth = "311294";
    write_diskette(list_diskette({{"12345", "AOK Testhausen", "01"}}, c));
    run_lists();
    const std::string sorted = list("SORT.ges");
    EXPECT_NE(sorted.find("1   Abel                        M ---- Kraschein\n"), std::string::npos) << sorted;
    EXPECT_NE(sorted.find("2   Berg                        M ---- Kraschein\n"), std::string::npos) << sorted;
    EXPECT_NE(sorted.find("3   Cron               31.12.94 M ---- Kraschein\n"), std::string::npos) << sorted;
}

// 16,384 patients with two cases each link 32,768 key records: the window shows that count, not the
// negative number a 16-bit conversion would make of it.
TEST_F(ListRun, LinkedCountPast32767StaysPositive) {
    std::string cases;
    for (int i = 0; i < 16384; ++i) {
        CaseSource c;
        c.name = "P" + std::to_string(100000 + i);
        c.first_name = "Hans";
        c.birth = "010150";
        const std::string one = case_record(c);
        cases += one + one;
    }
    std::string file = test_support::sized_record("0020", {});
    file += test_support::sized_record("0022", {{"9204", "194"}, {"9205", "1"}});
    file += test_support::sized_record("0010", {{"0201", "4712345"}, {"0203", "Dr. Test"}});
    file += insurer_record({{"12345", "AOK Testhausen", "01"}});
    file += cases;
    file += test_support::sized_record("0023", {});
    file += test_support::sized_record("0021", {});
    write_diskette(file);
    run_lists();
    EXPECT_NE(window().find("\n32768 Scheine geklammert\n"), std::string::npos) << window();
}

TEST_F(ListRun, WithoutLinkingThereIsNoKlammerlisteAndAnOldOneIsGone) {
    test_support::sort_order_source order;
    order.codes = {47};
    order.name = "KV Test";
    for (auto& d : order.defs) {
        d = list_definition("ohne Klammern");
        d.link.clear();
    }
    write_sort_order({order});
    write_diskette(list_diskette(two_insurers, practice_cases()));
    test_support::write_file(dir / "OUT" / "KLAMMER.ges", "an older list");
    run_lists();
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT" / "KLAMMER.ges"));
    // Meier's two cases are listed apart, each with its own number.
    EXPECT_NE(list("SORT.ges")
                  .find("2   Meier              01.01.50 M ---- Kraschein\n"
                        "3   Meier              01.01.50 M ---- UE/Konsil  ja\n"),
              std::string::npos);
    EXPECT_EQ(window().find("Klammerliste"), std::string::npos);
    EXPECT_EQ(window().find("geklammert"), std::string::npos);
}

TEST_F(ListRun, PackageNumberOutsideZeroToThreeUsesTheFirstDefinition) {
    test_support::sort_order_source order;
    order.codes = {47};
    order.name = "KV Test";
    for (auto& d : order.defs) d = list_definition("by insurer");
    order.defs[0].codes = {{'}', 38}, {'x', 8}};  // by name alone
    order.defs[0].compare_length = 0;
    write_sort_order({order});
    write_diskette(list_diskette(two_insurers, practice_cases(), "2", "5"));
    run_lists();
    const std::string sorted = list("SORT.ges");
    EXPECT_NE(sorted.find("Gesamtabrechnung"), std::string::npos);
    const auto at = [&](const char* name) { return sorted.find(name); };
    EXPECT_LT(at("Abel"), at("Berg"));
    EXPECT_LT(at("Berg"), at("Meier"));
    EXPECT_LT(at("Nobody"), at("Zander"));
}

TEST_F(ListRun, AnEmptySetOfCasesIsNoSortFailure) {
    write_diskette(list_diskette(two_insurers, {}));
    run_lists();
    const std::string w = window();
    EXPECT_EQ(w.find("(53)"), std::string::npos) << w;
    EXPECT_NE(w.find("Alle Listen sind erstellt."), std::string::npos) << w;
    EXPECT_EQ(list("SORT.ges"), "");
    EXPECT_TRUE(work_files_gone());
}

TEST_F(ListRun, DistrictOfficeAndSortDefinitionFaultsEndTheRunWithMessage58) {
    write_diskette(list_diskette(two_insurers, practice_cases()));
    std::copy_n("XX12345", 7, program->practice.doctor_number.begin());
    run_lists();
    EXPECT_NE(window().find("Bezirksstelle XX (Arztnr.: XX12345)"), std::string::npos) << window();
    EXPECT_EQ(reported, std::vector<int>({58, 27}));

    reported.clear();
    std::copy_n("3312345", 7, program->practice.doctor_number.begin());  // no record serves 33
    run_lists();
    EXPECT_EQ(reported, std::vector<int>({58, 27}));

    // A definition without the name code keys no case.
    reported.clear();
    std::copy_n("4712345", 7, program->practice.doctor_number.begin());
    test_support::sort_order_source order;
    order.codes = {47};
    order.name = "KV Test";
    for (auto& d : order.defs) d = list_definition("ok");
    order.defs[2].codes = {{'d', 1}, {'x', 8}};
    write_sort_order({order});
    run_lists();
    EXPECT_EQ(reported, std::vector<int>({58, 27}));
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT" / "SORT.ges"));
    EXPECT_TRUE(work_files_gone());
}

TEST_F(ListRun, EscapeAtThePromptOrAtTheFirstDisketteEndsWithoutAMessage) {
    host::testing::set_keys(terminal_keys::esc);
    zor04::run_lists(*program);
    EXPECT_FALSE(std::filesystem::exists(dir / "WORK" / "kvkey$$.$%$"));
    EXPECT_TRUE(reported.empty());

    run_lists("x" + std::string(terminal_keys::esc));  // no data file: the prompt twice, then Esc
    EXPECT_NE(screen_text().find("D A T E N T E S T"), std::string::npos);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(work_files_gone());
}

TEST_F(ListRun, ListThatCannotBeCreatedEndsAllLists) {
    set("C:\\NODIR\\SORT.TXT", program->settings.sorted_list);
    write_diskette(list_diskette(two_insurers, practice_cases()));
    run_lists();
    const std::string w = window();
    EXPECT_NE(w.find(cp437_string("Liste C:\\NODIR\\SORT.ges läßt sich nicht erstellen"_cp437)),
              std::string::npos)
        << w;
    EXPECT_EQ(w.find("Alle Listen"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT" / "FALL.ges"));
}

TEST_F(ListRun, ListWhoseNewNameIsAnotherOutputOrADataFileIsNotMade) {
    // The Klammerliste would become the Sortierliste's file.
    set("C:\\OUT\\SORT.DOC", program->settings.linked_list);
    const std::string disk = list_diskette(two_insurers, practice_cases());
    write_diskette(disk);
    run_lists();
    EXPECT_NE(window().find("Liste C:\\OUT\\SORT.ges l"), std::string::npos) << window();
    EXPECT_NE(list("SORT.ges").find("SORTIERLISTE"), std::string::npos);
    EXPECT_EQ(list("SORT.ges").find("KLAMMERLISTE"), std::string::npos);

    // The summary would become the data file of diskette 01: it is neither deleted nor written.
    set("C:\\OUT\\KLAMMER.TXT", program->settings.linked_list);
    set("A:X0112345.TXT", program->settings.case_summary);
    run_lists();
    EXPECT_NE(window().find("Liste A:X0112345.ges l"), std::string::npos) << window();
    EXPECT_EQ(test_support::read_file(drive_a() / "X0112345.ges"), disk);
}

TEST_F(ListRun, MoreCasesThanKeyIndexesEndTheRunWithMessage55) {
    std::string cases;
    CaseSource a;
    a.name = "A";
    const std::string one = case_record(a);
    cases.reserve(one.size() * 65536);
    for (int i = 0; i < 65536; ++i) cases += one;
    std::string file = test_support::sized_record("0020", {});
    file += test_support::sized_record("0022", {{"9204", "194"}, {"9205", "1"}});
    file += cases;
    file += test_support::sized_record("0023", {});
    file += test_support::sized_record("0021", {});
    write_diskette(file);
    run_lists();
    EXPECT_EQ(reported, std::vector<int>({55, 27}));
    EXPECT_TRUE(work_files_gone());
}

// Every file operation of a list run, made to fail one at a time: the run never reports all lists
// made unless they are exactly those of a run without failure, and its work files are always gone. A
// list that cannot be created or written is named as the window's last line, and neither it nor an
// older list stands under its name; a failed write-back after a complete Sortierliste is message 55
// (keys) or 52 (insurers).
TEST_F(ListRun, EachFailingFileOperationIsReportedOrHarmless) {
    write_diskette(list_diskette(two_insurers, practice_cases()));
    host::testing::fail_file_operation(0);
    const long before = host::testing::file_operations();
    run_lists();
    const long operations = host::testing::file_operations() - before;
    const std::string good_sorted = list("SORT.ges");
    const std::string good_linked = list("KLAMMER.ges");
    const std::string good_summary = list("FALL.ges");
    ASSERT_NE(window().find("Alle Listen sind erstellt."), std::string::npos);
    std::set<int> messages;
    std::set<std::string> lists_failed;
    std::set<std::vector<int>> write_backs;
    for (long n = 1; n <= operations; ++n) {
        reported.clear();
        set_window(1, 1, 80, 25);
        clear_window();
        for (const char* name : {"SORT.ges", "KLAMMER.ges", "FALL.ges"})
            test_support::write_file(dir / "OUT" / name, "an older list");
        // A key after F2 answers a diskette prompt: the diskette is tried again.
        host::testing::set_keys(std::string(terminal_keys::f2) + "x");
        host::testing::fail_file_operation(n);
        zor04::run_lists(*program);
        host::testing::fail_file_operation(0);
        messages.insert(reported.begin(), reported.end());
        const std::string w = window();
        const bool sorted_made = std::filesystem::exists(dir / "OUT" / "SORT.ges");
        const std::string sorted = sorted_made ? list("SORT.ges") : std::string();
        if (w.find("Alle Listen sind erstellt.") != std::string::npos) {
            EXPECT_TRUE(reported.empty()) << "operation " << n;
            EXPECT_EQ(sorted, good_sorted) << "operation " << n;
            EXPECT_EQ(list("KLAMMER.ges"), good_linked) << "operation " << n;
            EXPECT_EQ(list("FALL.ges"), good_summary) << "operation " << n;
        } else if (const auto at = w.find("Liste C:\\OUT\\"); at != std::string::npos) {
            const std::string line = w.substr(at, w.find('\n', at) - at);
            const std::string tail = cp437_string(" läßt sich nicht erstellen"_cp437);
            ASSERT_GT(line.size(), 13 + tail.size()) << line;
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << "operation " << n;
            EXPECT_EQ(w.substr(at + line.size()), "\n") << "operation " << n << ": the last line\n" << w;
            const std::string failed = line.substr(13, line.size() - 13 - tail.size());
            lists_failed.insert(failed);
            EXPECT_FALSE(std::filesystem::exists(dir / "OUT" / failed)) << "operation " << n;
            EXPECT_TRUE(reported.empty()) << "operation " << n;
        } else {
            EXPECT_FALSE(reported.empty()) << "operation " << n << "\n" << w;
            if (sorted == good_sorted) write_backs.insert(reported);
        }
        EXPECT_TRUE(work_files_gone()) << "operation " << n;
    }
    // The failures reach the work files' own messages, and the sort's.
    for (int m : {51, 52, 53, 54, 55}) EXPECT_TRUE(messages.count(m) == 1) << m;
    EXPECT_EQ(lists_failed, std::set<std::string>({"SORT.ges", "KLAMMER.ges", "FALL.ges"}));
    EXPECT_EQ(write_backs, std::set<std::vector<int>>({{52, 27}, {55, 27}}));
}

}  // namespace
}  // namespace zor04_test
