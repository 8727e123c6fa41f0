// Whole runs through the record checks where what is kept between records, cases, volumes and data sets
// decides the outcome: the running count of equal case keys against the kept part count, the parts of a
// multi-part case, the physician number replaced by the practice record, the package header's billing
// kind choosing the key block, and lines that are no field lines.
#include <gtest/gtest.h>

#include "lib/cp437.h"
#include "tests/support/adt.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

using lines = std::vector<std::string>;

using test_support::terminal_keys::f2;

// The protocol line of a case record's title: the kind's name, then each field blank-padded at its
// column (quarter 13, status 19, name 22, first name 38, birth date 52, insurer 64, subgroup 70).
std::string case_title(const std::string& kind, const std::string& name, const std::string& first,
                       const std::string& birth = "01021950", const std::string& subgroup = "07") {
    std::string t(72, ' ');
    auto put = [&](std::size_t col, std::size_t width, const std::string& s) {
        t.replace(col, std::min(width, s.size()), s.substr(0, width));
    };
    put(0, kind.size(), kind);
    put(13, 5, "31993");
    put(19, 2, "M");
    put(22, 15, name);
    put(38, 13, first);
    put(52, 10, birth);
    put(64, 5, "12345");
    put(70, 2, subgroup);
    return "    " + t;
}

// Appends an optional field to the record types of the rows, after any field behind which the record
// may end.
void add_field(test_support::rule_table_def& table, std::initializer_list<std::size_t> rows, int field,
               bool repeats = false) {
    for (const std::size_t row : rows) {
        auto& rules = table.rows[row].rules;
        const int at = static_cast<int>(rules.size());
        for (auto& rule : rules)
            if (rule.may_end) rule.next.push_back(at);
        test_support::field_rule_def rule;
        rule.field = field;
        rule.may_end = true;
        if (repeats) rule.next.push_back(at);
        rules.push_back(rule);
    }
}

adt_rec with(adt_rec r, std::vector<std::pair<std::string, std::string>> more) {
    r.fields.insert(r.fields.end(), more.begin(), more.end());
    return r;
}

// The running count of cases with equal keys starts at 1 when the program starts and lives on from one
// data set to the next; a case without a class keys as zero bytes, like the cleared key before the first
// case, so it continues the count. A later part compares the count unchanged, unless it differs from
// its first part.
struct PartCount : RunFixture {
    PartCount() {
        table.fields.push_back({4100, 1, 3, 2, "Fallgruppe", {16}});
        table.messages[54] = {54, 0x0F, 1, 0, "M54: %s %ld %ld\n"};
        add_field(table, {4, 5, 6, 7}, 4100);
        auto a = standard_case("0101", "Adam", "Anna");
        auto part = [&](const std::string& number, const std::string& count) {
            return with(a, {{"8110", "3"}, {"8111", number}, {"4100", count}});
        };
        auto a5 = part("3", "9");
        a5.fields[3].second = "01011960";
        auto b = standard_case("0101", "Berg", "Bernd");
        data_set({one_volume({
            with(standard_case("0101", "Nobody", "Nix"), {{"4239", "05"}, {"4100", "1"}}),  // lines 14-24
            with(a, {{"4100", "1"}}),                                                       // 25-34
            a,                                                                              // 35-43
            part("1", "3"),                                                                 // 44-55
            part("2", "4"),                                                                 // 56-67
            a5,                                                                             // 68-79
            b,                                                                              // 80-88
            b,                                                                              // 89-97
            insurer_12345("6"),
        })});
    }

    lines expected(const std::string& first_count) const {
        const std::string adam = case_title("K-Schein :", "Adam", "Anna");
        return lines_of({
            case_title("K-Schein :", "Nobody", "Nix"),
            "    01/000024 M54: Fallgruppe " + first_count + " 1",
            "    ",
            adam,
            "    01/000043 M54: Fallgruppe 2 1",
            "    ",
            adam,
            "    01/000067 M54: Fallgruppe 3 4",
            "    ",
            case_title("K-Schein :", "Adam", "Anna", "01011960"),
            "    01/000079 M47: ",
            "    ",
            case_title("K-Schein :", "Berg", "Bernd"),
            "    01/000088 M54: Fallgruppe 1 9",
            "    ",
            case_title("K-Schein :", "Berg", "Bernd"),
            "    01/000097 M54: Fallgruppe 2 9",
            str("    Ende der Prüfung"_cp437),
        });
    }
};

TEST_F(PartCount, TheCountOfEqualKeysStartsAtOneWhenTheProgramStarts) {
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected("2"));
}

TEST_F(PartCount, TheCountOfEqualKeysGoesOnIntoTheNextDataSet) {
    config.replace(config.find("Starttaste=0"), 12, "Starttaste=");
    keys = std::string(f2) + f2;
    EXPECT_EQ(run(), 1);
    // The protocol is the second data set's: the first ended with a count of 2.
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected("3"));
}

// The parts of a multi-part case: a later part with another part total raises 43 and the larger total
// holds from then on; a later part without a part number raises 21; one part too many raises 45; a new
// first part closes the case with 42; a second class character lower than the first part's raises 49;
// and an insurer record closes an open case with 42.
TEST_F(RunFixture, LaterPartsOfACaseAreCountedAgainstTheTotalThatHoldsAtTheirTime) {
    const auto a = standard_case("0101", "Adam", "Anna");
    auto u = [&](const std::string& subgroup, const std::string& number) {
        auto r = standard_case("0102", "Adam", "Anna");
        r.fields.back().second = subgroup;  // field 4239: class 2 for 21, class 1 for 20
        return with(r, {{"8110", "2"}, {"8111", number}});
    };
    data_set({one_volume({
        with(a, {{"8110", "2"}, {"8111", "1"}}),                                      // lines 14-24
        with(a, {{"8110", "3"}, {"8111", "2"}}),                                      // 25-35
        with(a, {{"8110", "3"}}),                                                     // 36-45
        with(a, {{"8110", "3"}, {"8111", "3"}}),                                      // 46-56
        with(a, {{"8110", "3"}, {"8111", "4"}}),                                      // 57-67
        u("21", "1"),                                                                 // 68-79
        u("20", "2"),                                                                 // 80-91
        with(standard_case("0101", "Bach", "Bert"), {{"8110", "2"}, {"8111", "1"}}),  // 92-102
        insurer_12345("4"),  // the parts without a part number or with number 1 count: 103-108
    })});
    EXPECT_EQ(run(), 1);
    const std::string k = case_title("K-Schein :", "Adam", "Anna");
    const std::string u_title = case_title("U-Schein :", "Adam", "Anna");
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({
                                                    k,
                                                    "    01/000025 M43: Anzahl Teile",
                                                    "    ",
                                                    k,
                                                    "    01/000036 M21: Teil",
                                                    "    ",
                                                    k,
                                                    "    01/000067 M45: Teil",
                                                    "    ",
                                                    u_title,
                                                    "    01/000068 M42: Teil",
                                                    "    ",
                                                    u_title,
                                                    "    01/000091 M49: ",
                                                    "    ",
                                                    "    Kasse : 12345/07  AOK",
                                                    "    01/000103 M42: Teil",
                                                    str("    Ende der Prüfung"_cp437),
                                                }));
}

// The physician number of field 9100 is taken on volume 1 and replaced by field 201, which later
// volumes are compared with; volume numbers pass only as the number of the volume in hand.
TEST_F(RunFixture, ThePhysicianNumberOfThePracticeRecordHoldsForTheLaterVolumes) {
    auto first = test_support::standard_head();
    first[2].fields[1].second = "7654321";  // field 201
    first.push_back(standard_case("0101", "Adam", "Anna"));
    first.push_back({"0021", {{"8100", ""}, {"9107", "1"}}});
    std::vector<adt_rec> second{{"0020", {{"8100", ""}, {"9100", "7654321"}, {"9106", "2"}}},
                                standard_case("0101", "Berg", "Bernd"),
                                {"0021", {{"8100", ""}, {"9107", "2"}}}};
    std::vector<adt_rec> third{{"0020", {{"8100", ""}, {"9100", "1234567"}, {"9106", "2"}}},
                               standard_case("0101", "Cron", "Carl"),
                               insurer_12345("3")};
    const auto tail = test_support::standard_tail(3);
    third.insert(third.end(), tail.begin(), tail.end());
    data_set({first, second, third});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({
                                                    "    Praxisdaten :",
                                                    "    01/000012 M39: Arztnummer",
                                                    "    01/000012 M40: Arztnummer",
                                                    "    ",
                                                    str("    Datenträger-Header :"_cp437),
                                                    "    03/000003 M39: Arztnummer",
                                                    str("    03/000004 M32: Datenträgernummer"_cp437),
                                                    str("    Ende der Prüfung"_cp437),
                                                }));
}

// The package header's field 9206 chooses the key block, here seen in the insurer key's text: block 1
// puts the subgroup first. Two 9206 fields count as 0; a value outside 0-3 falls back to the file's
// billing kind; an empty one is not counted and is no kind of its own.
TEST_F(RunFixture, ThePackageHeadersBillingKindChoosesTheKeyBlock) {
    table.blocks[1].flags = 0x02;
    auto& kind_rule = table.rows[2].rules[4];  // 9206 may repeat
    kind_rule.next.insert(kind_rule.next.begin(), 4);
    kind_rule.once = false;
    struct row {
        std::vector<std::string> kinds;
        lines expected;
    };
    const std::string name = str("Kostenträgergruppe"_cp437);
    const std::string trailer = "    Datenpaket-Abschluss :";
    const std::string end = str("    Ende der Prüfung"_cp437);
    const std::vector<row> rows{
        {{"1"}, {trailer, "    01/000038 M36: Kasse 07/12345", end}},
        {{"1", "1"},
         {"    Datenpaket-Header :", "    01/000010 M24: " + name, "    ", trailer,
          "    01/000039 M36: Kasse 12345/07", end}},
        {{"7"},
         {"    Datenpaket-Header :", "    01/000009 M24: " + name, "    ", trailer,
          "    01/000038 M36: Kasse 07/12345", end}},
        {{""},
         {"    Datenpaket-Header :", "    01/000009 M18: " + name, "    01/000009 M21: " + name, "    ",
          trailer, "    01/000038 M36: Kasse 12345/07", end}},
    };
    for (const row& r : rows) {
        auto v = test_support::standard_head();
        auto& head = v[1].fields;
        head.pop_back();
        for (const auto& k : r.kinds) head.emplace_back("9206", k);
        v.push_back(standard_case("0101", "Adam", "Anna"));
        v.push_back(standard_case("0101", "Berg", "Bernd", "22222", "1", "31993", "01"));
        v.push_back(
            {"0012", {{"8100", ""}, {"2001", "22222"}, {"2008", "01"}, {"2002", "BKK"}, {"2011", "1"}}});
        const auto tail = test_support::standard_tail();
        v.insert(v.end(), tail.begin(), tail.end());
        data_set({v}, "PKA");
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(protocol_lines(read("PROT.TXT")), r.expected) << r.kinds.size() << " " << r.kinds[0];
    }
}

// A line that is no field line names the field of the line above it, which is no field either for a
// second such line: it is then named by the number 0.
TEST_F(RunFixture, ALineThatIsNoFieldLineNamesTheLineAboveIt) {
    std::string bytes = test_support::build_volumes(
        {one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})})[0];
    const std::string name_line = test_support::adt_line("3101", "Adam");
    const std::size_t at = bytes.find(name_line);
    ASSERT_NE(at, std::string::npos);
    bytes.insert(at + name_line.size(), "Notiz zum Fall\r\n\r\n");
    write("X0134567.GES", bytes);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({
                                                    case_title("K-Schein :", "Adam", "Anna"),
                                                    "    01/000017 M26: Name",
                                                    "    01/000018 M26: 0000",
                                                    str("    Ende der Prüfung"_cp437),
                                                }));
}

}  // namespace
}  // namespace zor10_test

namespace zor10_test {
namespace {

// Each check reads its content in its own width: the volume number of check 8 in 16 bits, the volume
// counter of check 3 and the insurer's case total in 32; the value kept per insurer is a signed byte,
// so a value of 200 never equals what was kept for it, and 65480 read in 16 bits equals it.
TEST_F(RunFixture, NumbersAreReadInTheWidthOfTheirCheckAndKeptValuesAreSignedBytes) {
    table.fields[3].max = 5;  // 9106
    table.fields[4].max = 5;  // 9107
    table.fields.push_back({4107, 1, 3, 2, "Abrechnungsart", {7}});
    table.fields.push_back({2006, 1, 5, 2, "Abrechnungsart der Kasse", {}});
    table.fields.push_back({2007, 1, 5, 2, "Kennziffer der Kasse", {}});
    add_field(table, {4, 5, 6, 7}, 4107);
    add_field(table, {8}, 2006);
    add_field(table, {8}, 2007);
    auto v = test_support::standard_head();
    v[0].fields[2].second = "65537";  // 9106: volume 1 in 16 bits
    auto adam = standard_case("0101", "Adam", "Anna");
    adam.fields.emplace_back("4107", "200");
    auto berg = standard_case("0101", "Berg", "Bernd");
    berg.fields.emplace_back("4107", "200");  // line 33
    v.insert(v.end(), {adam, berg});
    // Lines 34-41; 2007 finds nothing kept, 0xFF, which reads -1.
    v.push_back({"0012",
                 {{"8100", ""},
                  {"2001", "12345"},
                  {"2008", "07"},
                  {"2002", "AOK"},
                  {"2011", "65538"},
                  {"2006", "65480"},
                  {"2007", "65535"}}});
    auto tail = test_support::standard_tail();
    tail[1].fields[1].second = "65537";  // 9107, line 46
    v.insert(v.end(), tail.begin(), tail.end());
    data_set({v});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({
                                                    case_title("K-Schein :", "Berg", "Bernd"),
                                                    "    01/000033 M31: Abrechnungsart",
                                                    "    ",
                                                    "    Kasse : 12345/07  AOK",
                                                    str("    01/000041 M35: Anzahl Fälle"_cp437),
                                                    "    ",
                                                    str("    Datenträger-Abschluss :"_cp437),
                                                    str("    01/000046 M25: Anzahl Datenträger"_cp437),
                                                    str("    Ende der Prüfung"_cp437),
                                                }));
}

// Adds to the number of `width` digits at `at`.
void add_to_number(std::string& bytes, std::size_t at, std::size_t width, long add) {
    std::string digits = std::to_string(std::stol(bytes.substr(at, width)) + add);
    digits.insert(0, width - digits.size(), '0');
    bytes.replace(at, width, digits);
}

// A line of more than 1023 characters arrives as two lines: its first 1023 characters, a field line
// whose content holds no CR, and the rest, which is no field line. The line numbers behind it count
// both.
TEST_F(RunFixture, ALineOfMoreThan1023CharactersArrivesAsTwoLines) {
    std::string bytes = test_support::build_volumes(
        {one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})})[0];
    const std::string name_line = test_support::adt_line("3101", "Adam");  // 13 bytes
    const std::size_t at = bytes.find(name_line);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, name_line.size(), "9993101" + std::string(1100, 'a') + "\r\n");
    // The record and the package sum what the line lengths add up to: 1016 + 9 in place of 13.
    add_to_number(bytes, bytes.find("0148100", bytes.find("01380000101")) + 7, 5, 1012);
    add_to_number(bytes, bytes.find("0179202") + 7, 8, 1012);
    write("X0134567.GES", bytes);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({
                                                    case_title("K-Schein :", std::string(15, 'a'), "Anna"),
                                                    "    01/000016 M9: Name",
                                                    "    01/000016 M11: Name",
                                                    "    01/000017 M26: Name",
                                                    str("    Ende der Prüfung"_cp437),
                                                }));
}

// Check 12 keeps three distinct values of a data set and drops a fourth, which check 6 then reports; a
// case whose insurer cannot be made current (no subgroup) compares nothing with the value kept for the
// insurer of the case before it.
TEST_F(RunFixture, AValueIsComparedPerInsurerOnlyWhileTheCasesInsurerIsCurrent) {
    table.fields.push_back({205, 1, 2, 2, "Kennziffer Praxis", {12}});
    table.fields.push_back({4122, 1, 2, 2, "Kennziffer", {6}});
    add_field(table, {3}, 205, true);
    add_field(table, {4, 5, 6, 7}, 4122);
    auto v = test_support::standard_head();
    v[2].fields.insert(v[2].fields.end(), {{"0205", "1"}, {"0205", "2"}, {"0205", "3"}, {"0205", "4"}});
    auto adam = standard_case("0101", "Adam", "Anna");  // lines 18-27
    adam.fields.emplace_back("4122", "4");
    auto berg = standard_case("0101", "Berg", "Bernd");  // lines 28-36
    berg.fields.pop_back();                              // no 4106: 4122 stands out of order
    berg.fields.emplace_back("4122", "1");
    auto cron = standard_case("0101", "Cron", "Carl");  // lines 37-46
    cron.fields.emplace_back("4122", "4");
    v.insert(v.end(), {adam, berg, cron, insurer_12345("2")});
    const auto tail = test_support::standard_tail();
    v.insert(v.end(), tail.begin(), tail.end());
    data_set({v});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({
                  case_title("K-Schein :", "Adam", "Anna"),
                  "    01/000027 M41: Kennziffer",
                  "    ",
                  case_title("K-Schein :", "Berg", "Bernd", "01021950", ""),
                  "    01/000036 M16: Kennziffer",
                  str("    01/000036 M21: Kostenträger-Abrechnungsbereich"_cp437),
                  "    ",
                  case_title("K-Schein :", "Cron", "Carl"),
                  "    01/000046 M41: Kennziffer",
                  str("    Ende der Prüfung"_cp437),
              }));
}

// The second class character of a later part is compared with its first part's as a signed byte: 'é'
// (82h) is lower than any ASCII character.
TEST_F(RunFixture, TheSecondClassCharacterOfAPartComparesAsASignedByte) {
    table.blocks[0].class_chars.replace(2, 2, "U" + str("é"_cp437));  // class 1, 4239 = 20
    auto u = [&](const std::string& subgroup, const std::string& number) {
        auto r = standard_case("0102", "Adam", "Anna");
        r.fields.back().second = subgroup;
        return with(r, {{"8110", "2"}, {"8111", number}});
    };
    // 'é' first, '2' later: not lower. '2' first, 'é' later: lower, message 49 (lines 50-61).
    data_set({one_volume({u("20", "1"), u("21", "2"), u("21", "1"), u("20", "2"), insurer_12345("2")})});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({case_title("U-Schein :", "Adam", "Anna"),
                        "    01/000061 M49: ", str("    Ende der Prüfung"_cp437)}));
}

// Equal keys are counted over the block's compare length, the case order is checked over 62 characters:
// with a compare length of 7 (distance, insurer, status) all cases of one insurer count as one group,
// and a name out of order still raises 44, after the count's 54.
TEST_F(RunFixture, KeysAreCountedOverTheCompareLengthAndOrderedOverSixtyTwoCharacters) {
    table.fields.push_back({4100, 1, 3, 2, "Fallgruppe", {16}});
    table.messages[54] = {54, 0x0F, 1, 0, "M54: %s %ld %ld\n"};
    add_field(table, {4, 5, 6, 7}, 4100);
    table.blocks[0].compare_len = 7;
    data_set({one_volume({
        with(standard_case("0101", "Adam", "Anna"), {{"4100", "2"}}),  // lines 14-23
        standard_case("0101", "Berg", "Bernd"),                        // 24-32
        standard_case("0101", "Cron", "Carl"),                         // 33-41
        standard_case("0101", "Abel", "Anton"),                        // 42-50
        insurer_12345("4"),
    })});
    EXPECT_EQ(run(), 1);
    const std::string cron = case_title("K-Schein :", "Cron", "Carl");
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({
                                                    case_title("K-Schein :", "Adam", "Anna"),
                                                    "    01/000023 M54: Fallgruppe 1 2",
                                                    "    ",
                                                    cron,
                                                    "    01/000041 M54: Fallgruppe 3 2",
                                                    "    ",
                                                    case_title("K-Schein :", "Abel", "Anton"),
                                                    "    01/000050 M54: Fallgruppe 4 2",
                                                    "    01/000050 M44: " + cron.substr(4),
                                                    str("    Ende der Prüfung"_cp437),
                                                }));
}

// A later part that differs from its first part in the quarter distance raises 48; in the status only
// when the key block puts the status digit into the case line (flag bit 0).
TEST_F(RunFixture, ALaterPartDiffersInTheStatusOnlyWhenTheLineCarriesIt) {
    auto part = [](const std::string& name, const std::string& first, const std::string& status,
                   const std::string& quarter, const std::string& number) {
        return with(standard_case("0101", name, first, "12345", status, quarter),
                    {{"8110", "2"}, {"8111", number}});
    };
    data_set({one_volume({
        part("Adam", "Anna", "1", "31993", "1"),   // lines 14-24
        part("Adam", "Anna", "3", "31993", "2"),   // 25-35
        part("Berg", "Bernd", "1", "31993", "1"),  // 36-46
        part("Berg", "Bernd", "1", "21993", "2"),  // 47-57: one quarter earlier
        insurer_12345("2"),
    })});
    std::string adam = case_title("K-Schein :", "Adam", "Anna");
    adam[4 + 19] = 'F';
    std::string berg = case_title("K-Schein :", "Berg", "Bernd");
    berg.replace(4 + 13, 5, "21993");
    const std::string end = str("    Ende der Prüfung"_cp437);
    table.blocks[0].flags = 0x01;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({adam, "    01/000035 M48: ", "    ", berg, "    01/000057 M48: ", end}));
    table.blocks[0].flags = 0;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), lines_of({berg, "    01/000057 M48: ", end}));
}

// A content ends at a CR only within the line's first 1000 characters: a CR at the 1000th character ends
// it, one at the 1001st does not, and the content then holds CR and LF. The record length counts each
// content + 9, so the declared lengths below hold only with exactly these contents.
TEST_F(RunFixture, AContentEndsAtACrWithinTheFirstThousandCharactersOnly) {
    std::string bytes = test_support::build_volumes(
        {one_volume({standard_case("0101", "Adam", "Anna"), insurer_12345("1")})})[0];
    auto put = [&](const std::string& line, const std::string& with) {
        const std::size_t at = bytes.find(line);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, line.size(), with);
    };
    put(test_support::adt_line("3101", "Adam"), "9993101" + std::string(992, 'a') + "\r\n");  // CR at 1000
    put(test_support::adt_line("3102", "Anna"), "9993102" + std::string(993, 'b') + "\r\n");  // CR at 1001
    // 992 + 9 and 995 + 9 in place of 13 and 13.
    add_to_number(bytes, bytes.find("0148100", bytes.find("01380000101")) + 7, 5, 1001 + 1004 - 26);
    add_to_number(bytes, bytes.find("0179202") + 7, 8, 1001 + 1004 - 26);
    write("X0134567.GES", bytes);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({case_title("K-Schein :", std::string(15, 'a'), std::string(13, 'b')),
                        "    01/000016 M9: Name", "    01/000016 M11: Name", "    01/000017 M9: Vorname",
                        "    01/000017 M11: Vorname", str("    Ende der Prüfung"_cp437)}));
}

}  // namespace
}  // namespace zor10_test
