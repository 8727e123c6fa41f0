// Whole runs through the record checks: the grammar and the content of each field, the numbered field
// checks, the case order and multi-part cases, and the insurer records against what the cases added up
// to, each message with its title, position and in its order.
#include <gtest/gtest.h>

#include "lib/cp437.h"
#include "tests/zor10/run_fixture.h"

namespace zor10_test {
namespace {

using test_support::adt_rec;
using test_support::standard_case;

using lines = std::vector<std::string>;

// Replaces the first `what` after `after` in the bytes.
void replace_in(std::string& bytes, const std::string& what, const std::string& with, std::size_t after = 0) {
    // A miss ends only this helper: the test is marked as failed but runs on with the bytes
    // unchanged.
    const std::size_t at = bytes.find(what, after);
    ASSERT_NE(at, std::string::npos) << what;
    bytes.replace(at, what.size(), with);
}

// Adds to the number of `width` digits at `at`.
void add_to_number(std::string& bytes, std::size_t at, std::size_t width, int add) {
    // The number loses its leading zeros here and gets them back below, so nothing behind it
    // moves: 00123 with -1 becomes 122 and then 00122. The sum must not be negative and must still
    // fit the width.
    std::string digits = std::to_string(std::stol(bytes.substr(at, width)) + add);
    digits.insert(0, width - digits.size(), '0');
    bytes.replace(at, width, digits);
}

TEST_F(RunFixture, EachLineIsCheckedForOrderLengthCharactersAndTypeInThatOrder) {
    adt_rec c{"0101",
              {{"8100", ""},
               {"3101", str("Adém"_cp437)},
               {"3102", ""},
               {"3103", "3102199x"},
               {"3108", "12"},
               {"4101", "3199"},
               {"4104", "12345"},
               {"4106", "07"},
               {"4711", "x"},
               {"2001", "1"},
               {"3101", "Nochmal"}}};
    // The faults in the contents are built in, but a wrong length has to be written in afterwards,
    // because the builder computes the right ones.
    std::string bytes = test_support::build_volumes({one_volume({c, insurer_12345("1")})})[0];
    // The true length is 17: three digits of length, four of field number, eight characters and
    // the line end of two.
    replace_in(bytes, "0173103", "0183103");  // the declared length one too high
    write("X0134567.GES", bytes);
    EXPECT_EQ(run(), 1);
    const auto expected = lines_of({
        "    K-Schein :   3199  M2 Nochmal                       3102199x    12345 07",
        "    01/000016 M12: Name 130",
        "    01/000017 M18: Vorname",
        "    01/000018 M9: Geburtsdatum",
        "    01/000018 M8: Geburtsdatum",
        "    01/000019 M11: Versichertenstatus",
        "    01/000020 M10: Quartal",
        "    01/000020 M8: Quartal",
        "    01/000023 M14: Feld 4711",
        "    01/000024 M15: Kassennummer",
        "    01/000025 M16: Name",
        "    01/000025 M17: Name",
        "    01/000025 M22: Name",
        "    01/000025 M21: Vorname",
        // The quarter "3199" reads as quarter number 0, another than the package's.
        "    ",
        "    Kasse : 12345/07  AOK",
        str("    01/000031 M55: Fälle anderer Quartale 1"_cp437),
        str("    Ende der Prüfung"_cp437),
    });
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected);
}

TEST_F(RunFixture, NumberedChecksCompareWithWhatTheDataSetAddsUp) {
    // The head is built for diskette 2 but goes into a file named X01, which gives M32.
    auto v = test_support::standard_head("1234567", 2);
    v.push_back(standard_case("0101", "Adam", "Anna"));
    v.push_back(insurer_12345("1"));
    // The data set has one case and one diskette; the 5 here and the 3 below contradict both.
    v.push_back({"0023", {{"8100", ""}, {"9210", "5"}}});
    v.push_back({"0021", {{"8100", ""}, {"9107", "3"}}});
    std::string bytes = test_support::build_volumes({v})[0];
    // The new number matches neither the 1234567 the head was built with nor the 34567 in the file
    // name. It has the same length, so the line length still holds.
    replace_in(bytes, "01602011234567", "01602017654321");  // field 201 of the practice record
    // The offset of 7 skips the three digits of length and the four of field number.
    add_to_number(bytes, bytes.find("0179202") + 7, 8, 1);  // the package length one too high
    // 8100 occurs in other records as well, so the search starts at the line that opens the 0101
    // case.
    add_to_number(bytes, bytes.find("0148100", bytes.find("01380000101")) + 7, 5, -1);  // the case's
    write("X0134567.GES", bytes);
    EXPECT_EQ(run(), 1);
    // The wrong package length stands in the head but is reported last, since the real length is
    // only known once everything has been read.
    const auto expected = lines_of({
        str("    Datenträger-Header :"_cp437),
        str("    01/000004 M32: Datenträgernummer"_cp437),
        "    ",
        "    Praxisdaten :",
        "    01/000012 M39: Arztnummer",
        "    01/000012 M40: Arztnummer",
        "    ",
        "    K-Schein :   31993 M  Adam            Anna          01021950    12345 07",
        str("    01/000015 M19: Satzlänge"_cp437),
        "    ",
        "    Datenpaket-Abschluss :",
        str("    01/000031 M33: Anzahl Fälle"_cp437),
        "    ",
        str("    Datenträger-Abschluss :"_cp437),
        str("    01/000034 M25: Anzahl Datenträger"_cp437),
        // At the end the position is that of the attempt to read one more record: its first line.
        str("    01/000033 M20: Gesamtlänge Datenpaket"_cp437),
        str("    Ende der Prüfung"_cp437),
    });
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected);
}

// Makes one part of a multi-part case: 8110 tells how many parts there are and 8111 which one this
// is. Index 3 is the birth date, behind 8100, name and first name, so a test can make a part
// disagree with its first.
adt_rec part(const std::string& name, const std::string& first, const std::string& parts,
             const std::string& number, const std::string& birth = "01021950") {
    adt_rec c = standard_case("0101", name, first);
    c.fields[3].second = birth;
    c.fields.emplace_back("8110", parts);
    c.fields.emplace_back("8111", number);
    return c;
}

TEST_F(RunFixture, CasesKeepTheirOrderAndPartsOfACaseAgreeWithItsFirst) {
    data_set({one_volume({
        standard_case("0101", "Berg", "Bernd"), standard_case("0101", "Adam", "Anna"),
        part("Dorn", "Dora", "3", "1"), part("Dorn", "Dora", "3", "3", "01011960"),
        standard_case("0101", "Eck", "Emil"),
        insurer_12345("4"),  // the later part is not counted
    })});
    EXPECT_EQ(run(), 1);
    const std::string berg = "K-Schein :   31993 M  Berg            Bernd         01021950    12345 07";
    const auto expected = lines_of({
        "    K-Schein :   31993 M  Adam            Anna          01021950    12345 07",
        "    01/000031 M44: " + berg,
        "    ",
        "    K-Schein :   31993 M  Dorn            Dora          01011960    12345 07",
        "    01/000053 M46: Teil",
        "    01/000053 M47: ",
        "    ",
        "    K-Schein :   31993 M  Eck             Emil          01021950    12345 07",
        "    01/000054 M42: Teil",
        str("    Ende der Prüfung"_cp437),
    });
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected);
}

TEST_F(RunFixture, InsurerRecordsAreComparedWithTheirCasesAndIkNumbers) {
    // 22 cases of one insurer: IK numbers 1000001 ... 1000021 fill a block of 20 and begin a second,
    // and the last case uses the first again, which only the first block holds, so it is added twice.
    std::vector<adt_rec> body;
    for (int i = 1; i <= 22; ++i) {
        // Names run from A101 to A122. Three digits each keep them in key order, so that no order
        // message mixes in.
        auto c = standard_case("0101", "A" + std::to_string(100 + i), "Anna");
        c.fields.emplace_back("4111", std::to_string(1000000 + (i == 22 ? 1 : i)));
        body.push_back(c);
    }
    // A case of an earlier quarter keys behind those of the package's quarter.
    body.push_back(standard_case("0101", "Zorn", "Zora", "33333", "1", "31993", "01"));
    body.push_back(standard_case("0101", "Zorn", "Zora", "22222", "1", "21993", "01"));
    std::vector<std::pair<std::string, std::string>> iks;
    // The record lists 1000002 to 1000021 and so leaves out 1000001, which the cases hold twice;
    // hence M37 comes twice. The 9999999 added after the loop is used by no case and gives M38.
    for (int i = 2; i <= 21; ++i) iks.emplace_back("2003", std::to_string(1000000 + i));
    iks.emplace_back("2003", "9999999");
    body.push_back(insurer_12345("22", iks));
    body.push_back(
        {"0012", {{"8100", ""}, {"2001", "22222"}, {"2008", "01"}, {"2002", "BKK"}, {"2011", "1"}}});
    // Has no cases, which gives M34, and no 2002, so the heading says that the name is missing.
    body.push_back({"0012", {{"8100", ""}, {"2001", "99999"}, {"2008", "01"}}});
    data_set({one_volume(body)});
    EXPECT_EQ(run(), 1);
    auto got = protocol_lines(read("PROT.TXT"));
    const auto expected = lines_of({
        "    Kasse : 12345/07  AOK",
        "    01/000278 M37: IK 1000001",
        "    01/000278 M37: IK 1000001",
        "    01/000278 M38: IK 9999999",
        "    ",
        "    Kasse : 22222/01  BKK",
        str("    01/000284 M55: Fälle anderer Quartale 1"_cp437),
        "    ",
        "    Kasse : 99999/01  Name fehlt",
        "    01/000288 M34: ",
        "    ",
        "    Datenpaket-Abschluss :",
        "    01/000289 M36: Kasse 33333/01",
        str("    Ende der Prüfung"_cp437),
    });
    EXPECT_EQ(got, expected);
    // Both lists count the insurers in key order, with their names from the insurer records.
    const std::string list = read("FALL.TXT");
    const std::size_t a =
        list.find(" 12345/07 AOK                       22                                      22\r\n");
    const std::size_t b = list.find(" 22222/01 BKK" + std::string(24, ' ') + "1" + std::string(27, ' ') +
                                    "1" + std::string(11, ' ') + "1\r\n");
    const std::size_t c =
        list.find(" 33333/01                            1                                       1\r\n");
    EXPECT_NE(a, std::string::npos);
    // Not finding a text gives the largest value there is, so the order a < b < c together with a
    // found c proves that all three were found.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(c, std::string::npos);
    std::cout << list;
}

}  // namespace
}  // namespace zor10_test

namespace zor10_test {
namespace {

// Appends optional fields behind the record type's last fields: each may follow every rule after which
// the record may end, and the ones after it, itself too when it repeats.
void extend(test_support::record_def& r, const std::vector<std::pair<int, bool>>& fields) {
    // The index the first new rule will get. The old rules lead to this one, and the later new
    // ones are reached from it; the list of fields must therefore not be empty.
    const int first = static_cast<int>(r.rules.size());
    for (auto& rule : r.rules)
        if (rule.may_end) rule.next.push_back(first);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        test_support::field_rule_def rule;
        rule.field = fields[i].first;
        const int at = first + static_cast<int>(i);
        // Fields may be left out but not go back: with 205, 202, 207 and 208, rule 205 leads to
        // itself and the three behind it, 202 to 207 and 208, and 208 to nothing.
        if (fields[i].second) rule.next.push_back(at);
        for (int j = at + 1; j < first + static_cast<int>(fields.size()); ++j) rule.next.push_back(j);
        rule.may_end = true;
        r.rules.push_back(rule);
    }
}

TEST_F(RunFixture, ValuesCollectedPerDataSetAndKeptPerInsurerAreCompared) {
    // The fields must be in the table as well as in the record rules; a field that is unknown
    // there would give M14. The last member lists the numbered checks to run on it.
    table.fields.push_back({202, 1, 1, 2, "Partnerart", {}});
    table.fields.push_back({205, 1, 2, 2, "Kennziffer Praxis", {12}});
    table.fields.push_back({207, 1, 20, 1, "Partner", {}});
    table.fields.push_back({208, 1, 2, 2, "Anzahl Partner", {2}});
    table.fields.push_back({4122, 1, 2, 2, "Kennziffer", {6}});
    table.fields.push_back({4107, 1, 2, 2, "Abrechnungsart", {7}});
    table.fields.push_back({2006, 1, 2, 2, "Abrechnungsart der Kasse", {}});
    table.fields.push_back({2007, 1, 2, 2, "Kennziffer der Kasse", {}});
    // Rows 3, 4 and 8 are those of the practice record, the 0101 case and the insurer record.
    // Their new fields must be filled below in the same order.
    extend(table.rows[3], {{205, true}, {202, false}, {207, true}, {208, false}});
    extend(table.rows[4], {{4122, false}, {4107, false}});
    extend(table.rows[8], {{2006, false}, {2007, false}});
    auto head = test_support::standard_head();
    // 0205 collects 5 and 6 for the whole data set. 0207 comes twice, so the 3 in 0208 is one too
    // many and gives M23.
    head[2].fields.insert(
        head[2].fields.end(),
        {{"0205", "5"}, {"0205", "6"}, {"0202", "3"}, {"0207", "A"}, {"0207", "B"}, {"0208", "3"}});
    auto adam = standard_case("0101", "Adam", "Anna");
    adam.fields.insert(adam.fields.end(), {{"4122", "5"}, {"4107", "1"}});
    auto berg = standard_case("0101", "Berg", "Bernd");
    // Berg's 7 is not among the practice's 5 and 6, which is M41, and it differs from Adam's 5 for
    // the same insurer, which is M31. His 2 against Adam's 1 gives M31 again.
    berg.fields.insert(berg.fields.end(), {{"4122", "7"}, {"4107", "2"}});
    auto insurer = insurer_12345("2");
    // The 5 is Adam's value but not that of Berg, the later case, and gives M35; the 2 is Berg's
    // and passes.
    insurer.fields.insert(insurer.fields.end(), {{"2006", "2"}, {"2007", "5"}});
    std::vector<adt_rec> v = head;
    v.insert(v.end(), {adam, berg, insurer});
    const auto tail = test_support::standard_tail();
    v.insert(v.end(), tail.begin(), tail.end());
    data_set({v});
    EXPECT_EQ(run(), 1);
    const auto expected = lines_of({
        "    Praxisdaten :",
        "    01/000019 M23: Anzahl Partner",
        "    ",
        "    K-Schein :   31993 M  Berg            Bernd         01021950    12345 07",
        "    01/000040 M41: Kennziffer",
        "    01/000040 M31: Kennziffer",
        "    01/000041 M31: Abrechnungsart",
        "    ",
        "    Kasse : 12345/07  AOK",
        "    01/000049 M35: Kennziffer der Kasse",
        str("    Ende der Prüfung"_cp437),
    });
    EXPECT_EQ(protocol_lines(read("PROT.TXT")), expected);
}

}  // namespace
}  // namespace zor10_test

namespace zor10_test {
namespace {

TEST_F(RunFixture, TheNineThousandAndFirstInsurerFindsTheIndexFullAndIsNotCounted) {
    // None of the insurers has a record here, so M36 would come for thousands of them at the
    // package end; with this entry the protocol stays free of it.
    table.messages[36] = {36, 0x00, 0, 0, "M36: Kasse %s\n"};
    table.fields[8].checks = {9};  // 9210 compares the cases counted
    // An empty name in the configuration, so that no case list with thousands of insurers is asked
    // for.
    config.replace(config.find("FALL.TXT"), 8, "");
    // The four case types may now be followed directly by the package end, row 9, since this data
    // set has no insurer records between them.
    for (int row = 4; row <= 7; ++row) table.rows[static_cast<std::size_t>(row)].next.push_back(9);
    std::vector<adt_rec> body;
    body.reserve(9001);
    // Insurers run from 10001 to 19001, each with one case and in rising order, so the last is the
    // one too many.
    for (int i = 1; i <= 9001; ++i)
        body.push_back(standard_case("0101", "Adam", "Anna", std::to_string(10000 + i)));
    auto v = one_volume(body);
    // The last record but one is the package end. It declares 9000, one less than the cases
    // written, and passes its check because the refused case is not counted.
    v[v.size() - 2].fields.emplace_back("9210", "9000");
    data_set({v});
    EXPECT_EQ(run(), 1);
    // M27 names insurer 19001 with subgroup 07 and the limit. Its position is the first line of
    // the last case: 14 + 9000 * 9 = 81014.
    EXPECT_EQ(protocol_lines(read("PROT.TXT")),
              lines_of({"    K-Schein :   31993 M  Adam            Anna          01021950    19001 07",
                        "    01/081014 M27: 1900107 9000", str("    Ende der Prüfung"_cp437)}));
}

}  // namespace
}  // namespace zor10_test
