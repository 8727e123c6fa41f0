/*
 * Feeds whole records one after another into a checker and compares the messages, counters and
 * tables that come out. State carries over from record to record, so the order inside a test
 * matters: the insurers of a 0012 record come before the cases counted on them, and the 0023
 * record after which totals are compared comes after both. Reading the messages uses them up, so
 * each look covers what was reported since the one before. Some tests call reset_check_state to
 * hold two runs in one test, and the last test works on an insurer table alone.
 */
#include "zor04/field_handlers.h"

#include <memory>
#include <utility>
#include <vector>

#include "lib/cp437.h"
#include "tests/zor04/check_fixture.h"
#include "zor04/field_checks.h"
#include "zor04/insurer_table.h"
#include "zor04/record_totals.h"
#include "zor04/report.h"

namespace zor04_test {
namespace {

using test_support::sized_record;
using V = std::vector<int>;

// GoogleTest builds a new fixture for each test, so a test needs reset_check_state only where it
// starts a second run itself.
class FieldHandlers : public CheckFixture {
  protected:
    // Goes through messages() and so uses up the batch: in FileExtensionFollowsThePackage message
    // 46 counts 1 and, after a further record, 0. A test that needs several numbers from one batch
    // takes messages() once and searches that copy.
    int count(int number) {
        const V m = messages();
        return static_cast<int>(std::count(m.begin(), m.end(), number));
    }
    // A case of insurer `number` (field 4104) with KTUG 01, billing kind `kind` and status `status`.
    void check_case(std::string_view type, std::string_view number, std::string_view status = "1",
                    std::string_view kind = "2", std::string_view subgroup = "00") {
        // Quarter 1 of 94 in 4101 takes in the 15 January 94 of 5000; whoever changes one has to
        // change the other to keep them consistent.
        check(type, {{"3101", "Huber"},
                     {"3102", "Anna"},
                     {"3103", "010150"},
                     {"3108", status},
                     {"4100", "1"},
                     {"4101", "194"},
                     {"4104", number},
                     {"4106", "01"},
                     {"4107", kind},
                     {"4239", subgroup},
                     {"5000", "150194"},
                     {"5001", "1"},
                     {"6000", "Grippe"}});
    }
    // Puts all numbers into a single 0012 record, one group of lines per insurer. 2001 opens a row
    // and the KTUG in 2008 completes its key: 12345 with 01 becomes 1234501. The 1 in 2003 is the
    // announced count that message 31 later shows as SOLL.
    void check_insurers(std::initializer_list<std::string_view> numbers) {
        std::string body;
        for (const std::string_view n : numbers) {
            body += test_support::adt_line("2001", n) + test_support::adt_line("2002", "K") +
                    test_support::adt_line("2003", "1") + test_support::adt_line("2004", "0") +
                    test_support::adt_line("2005", "0") + test_support::adt_line("2006", "1") +
                    test_support::adt_line("2007", "2") + test_support::adt_line("2008", "01");
        }
        check(test_support::sized_record_of_lines("0012", body));
    }
    const zor04::InsurerTable& insurers() const { return state->insurers; }
};

// The second row is stored although its key is already there, and message 32 comes once for the
// pair, not once per row.
TEST_F(FieldHandlers, SameInsurerTwiceIsNamedAndKept) {
    check_insurers({"12345", "12345"});
    EXPECT_EQ(count(32), 1);
    EXPECT_TRUE(shown("(32) Kasse-Nr. 12345 ist mehrfach."));
    EXPECT_EQ(insurers().count, 2);
}

TEST_F(FieldHandlers, LongInsurerNumbersAreRenumbered) {
    check_insurers({"1234567"});
    EXPECT_TRUE(shown("(13) Kassen-Nr. 1234567 (>5 Stellen)"));
    // The checks see the renumber_table content "00001\n": the kept message 45 of the 2001 line.
    EXPECT_EQ(count(45), 1);
    // The key is built from the substitute number: 1 × 100 + KTUG 1 = 101. The number as given
    // would have led to 123456701.
    EXPECT_EQ(insurers().rows[0].kasse_key, 101);
    // The case brings the seven-digit number too and must reach row 0, so cases have to be
    // renumbered in the same way as the 0012 record.
    check_case("0101", "1234567");
    EXPECT_EQ(insurers().rows[0].counts[0].ist_ambulant, 1);
    check_case("0101", "7654321");
    EXPECT_EQ(count(7), 1);
    EXPECT_TRUE(shown("(7)  Nicht angekündigte Kasse (Nr. 7654321)"_cp437.view()));
    EXPECT_EQ(insurers().rows[0].counts[0].ist_ambulant, 1);
}

TEST_F(FieldHandlers, AnnouncedAndCountedCasesPerBillingKind) {
    // 1101 selects billing kind 2 and 1102 announces 3 cases for it. Message 3 sets this against
    // the cases with 2 in field 4107, message 31 sets the cases of one insurer against its own
    // 2003: here 2 against 3 and 2 against 1.
    check(sized_record("0011", {{"1101", "2"}, {"1102", "3"}, {"1103", "1"}}));
    check_insurers({"12345"});
    EXPECT_EQ(messages(), V{});
    for (int i = 0; i < 2; ++i) check_case("0101", "12345");
    // IST has to hold every case before it is compared with SOLL, so this record follows the last
    // case.
    check(sized_record("0023", {}));
    EXPECT_TRUE(shown("(3)  Abrechnungsart 'EKK' - Fallzahlen  IST : 2   SOLL : 3"));
    EXPECT_TRUE(shown("(31) Kasse Nr. '12345/01' - Fallzahlen  IST : 2  SOLL : 1"));
    EXPECT_EQ(count(3), 1);

    reset_check_state(*ctx);
    check(sized_record("0011", {{"1101", "2"}, {"1102", "2"}, {"1103", "1"}}));
    check_insurers({"12345"});
    check_case("0101", "12345");
    // Status 3 goes to another counter of the insurer than status 1, but both cases are of kind 2:
    // 1 + 1 reaches the announced 2, and message 3 stays away.
    check_case("0101", "12345", "3");
    check(sized_record("0023", {}));
    EXPECT_EQ(count(3), 0);
}

TEST_F(FieldHandlers, BillingKindFieldsInTheWrongOrderOrTooOften) {
    // The values 2, 1 and 3 use up the three places for 1101. The fourth 1101 repeats a value and
    // the fifth brings a new one, yet both get message 21: the number already taken decides, not
    // the value.
    check(sized_record(
        "0011", {{"1102", "40"}, {"1101", "2"}, {"1101", "1"}, {"1101", "3"}, {"1101", "1"}, {"1101", "7"}}));
    const V m = messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), 16), 2);  // 1102 without 1101; 1103 missing
    EXPECT_EQ(std::count(m.begin(), m.end(), 21), 2);  // the fourth and the fifth 1101
    EXPECT_EQ(std::count(m.begin(), m.end(), 22), 0);  // not tested once three were taken
    EXPECT_TRUE(shown("(16) Feld '1101: Abrechnungsart' fehlt"));
}

TEST_F(FieldHandlers, VersionsOtherThan004EndTheRun) {
    // Only 9210 varies while 9211 and 9212 stay at 004, so a difference between the two calls
    // comes from 9210 alone.
    const auto header = [](std::string_view structure) {
        return sized_record("0022", {{"9201", "x"},
                                     {"9202", "00001000"},
                                     {"9203", "001"},
                                     {"9204", "194"},
                                     {"9205", "1"},
                                     {"9206", "1"},
                                     {"9207", "1"},
                                     {"9208", "0"},
                                     {"9210", structure},
                                     {"9211", "004"},
                                     {"9212", "004"}});
    };
    check(header("004"));
    EXPECT_EQ(count(18), 0);
    EXPECT_THROW(check(header("005")), zor04::RunAborted);
    const V m = messages();  // 9203 breaks rule 320 first: no 9104 was seen
    EXPECT_EQ(V(m.end() - 2, m.end()), (V{18, 27}));
    // Quarter 1 of 94 gives 377, a running number in which neighbouring quarters differ by 1.
    EXPECT_EQ(program->practice.billing_quarter, 1 + 4 * 94);
    EXPECT_EQ(screen_row(6).substr(28, 3), "194");
}

TEST_F(FieldHandlers, FileExtensionFollowsThePackage) {
    // The extension is compared with the parsed name in program->position.name, so the name has to
    // be set before the 0022 record is checked.
    zor04::parse_adt_file_name("X0112345.ekk", program->position.name, program->settings);
    check(sized_record("0022", {{"9205", "1"}, {"9206", "2"}}));
    EXPECT_EQ(count(46), 1);
    EXPECT_TRUE(shown("(46) Falsche Dateinamenerweiterung (ekk)"));
    // The file name is unchanged; 3 instead of 1 in 9205 is enough to make ekk the right extension
    // for package 2.
    check(sized_record("0022", {{"9205", "3"}, {"9206", "2"}}));
    EXPECT_EQ(count(46), 0);
}

TEST_F(FieldHandlers, InsuredStatusDecidesHowTheCaseCounts) {
    check_insurers({"12345"});
    // Drops what the insurer record reported, so that the counts below concern the cases alone.
    messages();
    check_case("0101", "12345", "7");
    EXPECT_EQ(count(23), 1);
    EXPECT_EQ(insurers().rows[0].counts[0].ist_ambulant, 1);  // counted as M
    check_case("0101", "12345", "+1");
    EXPECT_EQ(count(23), 1);
    EXPECT_EQ(insurers().rows[0].counts[0].ist_ambulant, 1);  // not counted
    // Statuses 1, 3 and 5 lead to counts[0], counts[1] and counts[2]; in these cases type 0101
    // raises the ambulant counter, 0102 with subgroup 26 and 0103 the stationary one.
    check_case("0102", "12345", "5", "2", "26");
    EXPECT_EQ(insurers().rows[0].counts[2].ist_stationary, 1);
    check_case("0103", "12345", "3");
    EXPECT_EQ(insurers().rows[0].counts[1].ist_stationary, 1);
}

TEST_F(FieldHandlers, TheLastInsurerThatFitsIsTakenWhole) {
    std::string body;
    // Makes 1301 insurers for 1300 rows. The numbers run from 10000 to 11300, all different and of
    // five digits, so neither message 32 nor renumbering comes into play.
    for (int i = 0; i < zor04::max_insurers + 1; ++i) {
        const std::string n = std::to_string(10000 + i);
        body += test_support::adt_line("2001", n);
        // The last two insurers come with all their fields, the others with their KTUG alone.
        if (i >= zor04::max_insurers - 1) {
            body += test_support::adt_line("2002", "K") + test_support::adt_line("2003", "1") +
                    test_support::adt_line("2006", "3") + test_support::adt_line("2007", "3");
        }
        body += test_support::adt_line("2008", "02");
    }
    check(test_support::sized_record_of_lines("0012", body));
    EXPECT_EQ(insurers().count, zor04::max_insurers);
    // When this row is opened the count already equals the maximum, yet its remaining fields must
    // still be stored. A test for a full table at each field, instead of at 2001, would lose them.
    // The key is 11299 × 100 + 2 = 1129902.
    const zor04::insurer_row& last = insurers().rows[zor04::max_insurers - 1];
    EXPECT_EQ(last.kasse_key, (10000 + zor04::max_insurers - 1) * 100 + 2);
    EXPECT_EQ(last.counts[0].soll, 1);
    EXPECT_EQ(last.insurer_group, 3);
    // The six are 2001, 2002, 2003, 2006, 2007 and 2008.
    EXPECT_EQ(count(24), 6);  // every field of the 1,301st insurer
    EXPECT_TRUE(shown("(24) Zu viele Krankenkassen (Maximum ist 1300) (ABBRUCH)"));
}

TEST_F(FieldHandlers, InsurerFieldsBeforeTheFirstNumberFillNothing) {
    // The first three fields have no row to go to. The 5 in the early 2003 must not turn up in the
    // row opened afterwards, whose announced count is 1.
    check(sized_record("0012", {{"2002", "K"},
                                {"2003", "5"},
                                {"2008", "01"},
                                {"2001", "12345"},
                                {"2002", "K"},
                                {"2003", "1"},
                                {"2004", "0"},
                                {"2005", "0"},
                                {"2006", "1"},
                                {"2007", "2"},
                                {"2008", "01"}}));
    const V m = messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), 37), 0);
    ASSERT_EQ(insurers().count, 1);
    EXPECT_EQ(insurers().rows[0].kasse_key, 1234501);
    EXPECT_EQ(insurers().rows[0].counts[0].soll, 1);
}

TEST_F(FieldHandlers, InsurerGroupOutsideItsRangeCountsAsZero) {
    check(sized_record("0012", {{"2001", "12345"}, {"2006", "7"}, {"2007", "9"}, {"2008", "01"}}));
    // The row keeps the 7 as read; only the look-up by key turns it into 0, so code that reads the
    // row directly sees the raw value.
    EXPECT_EQ(insurers().rows[0].insurer_group, 7);
    EXPECT_EQ(zor04::get_insurer_group(insurers(), 1234501), 0);
    // Its cases take the context of group 0: subtype 0 is 0x41.
    check_case("0101", "12345");
    EXPECT_EQ(state->rule_context, 0x41u);
}

TEST_F(FieldHandlers, ACaseWithoutInsurerNumberTakesThatOfTheCaseBefore) {
    check_insurers({"12345"});
    check_case("0101", "12345");
    messages();
    // The same fields as in check_case, less 4104.
    check("0101", {{"3101", "Huber"},
                   {"3102", "Anna"},
                   {"3103", "010150"},
                   {"3108", "1"},
                   {"4100", "1"},
                   {"4101", "194"},
                   {"4106", "01"},
                   {"4107", "2"},
                   {"4239", "00"},
                   {"5000", "150194"},
                   {"5001", "1"},
                   {"6000", "Grippe"}});
    EXPECT_EQ(messages(), (V{16, 10}));
    EXPECT_EQ(insurers().rows[0].counts[0].ist_ambulant, 2);
}

TEST_F(FieldHandlers, InsurerKeysWrapIn32Bits) {
    // 12345 × 100 + 2147483647 does not fit: the key wraps as 32-bit arithmetic does.
    check(sized_record("0012", {{"2001", "12345"}, {"2008", "2147483647"}}));
    // 1234500 + 2147483647 = 2148718147, and less 2^32 that is -2146249149.
    EXPECT_EQ(insurers().rows[0].kasse_key, -2146249149);
    messages();
    // A case whose unrenumbered insurer number times 100 leaves 32 bits still finds no insurer.
    check_case("0101", "99999999");
    // Wrapped to 32 bits, 99999999 × 100 + 1 would be 1410065309, a key that no row holds.
    EXPECT_EQ(count(7), 1);
    EXPECT_EQ(state->rule_context, 0x41u);
}

TEST_F(FieldHandlers, CleanDataIsReportedOnlyAfterTheClosingTrailer) {
    // The closing 0021 names its diskette: rule 302 compares it with the total that 0020 gave.
    state->headers.volume_total = 1;
    line_counter = 10;
    check(sized_record("0023", {}));  // lines 11 and 12
    EXPECT_EQ(messages(), V{});
    check(sized_record("0021", {{"9199", "001"}}));
    zor04::report_clean_check(*ctx);
    EXPECT_EQ(messages(), V{25});
    EXPECT_TRUE(shown("Datenpaket-Abschluss :"));
    // The line shown is 12, the last one of the 0023 record, although the 0021 record was checked
    // after it.
    EXPECT_TRUE(shown(" 1     12 (25) Daten ohne Fehler geprüft"_cp437.view()));

    // A message of the closing 0021 takes it back.
    reset_check_state(*ctx);
    state->headers.volume_total = 1;
    // The count belongs to the reporter and is set back here by hand, so the second run starts
    // with no message counted.
    program->reporter.message_count = 0;
    check(sized_record("0023", {}));
    check(sized_record("0021", {}));  // 9199 missing
    zor04::report_clean_check(*ctx);
    EXPECT_EQ(messages(), V{16});
}

TEST_F(FieldHandlers, ARunStartsWithNothingOfTheRunBefore) {
    check(sized_record("0011", {{"1101", "2"}, {"1102", "3"}, {"1103", "1"}}));
    check_insurers({"12345"});
    check(sized_record("0022", {{"9204", "194"}, {"9205", "3"}, {"9206", "2"}}));
    reset_check_state(*ctx);
    EXPECT_EQ(insurers().count, 0);
    EXPECT_EQ(state->kinds[2].soll_cases, 0);
    // Here -1 stands for nothing read, as it does for current_kind, while counters and the quarter
    // go back to 0.
    EXPECT_EQ(state->headers.package_split, -1);
    // This value lies in program and not in state, and the reset has to cover it as well.
    EXPECT_EQ(program->practice.billing_quarter, 0);
    EXPECT_EQ(state->current_kind, -1);
}

// The look-up gives the first row of a key whether the row stands in the index, came after it, or
// had its key changed since.
TEST(InsurerTable, LookUpFindsTheFirstRowOfAKey) {
    auto table = std::make_unique<zor04::InsurerTable>();
    zor04::InsurerTable& t = *table;
    // The argument is the old count, so the keys go to rows 0 to 3, and the count is already
    // raised when set_kasse_key runs.
    for (const std::int32_t key : {500, 300, 500, 700}) zor04::set_kasse_key(t, t.count++, key);
    zor04::index_insurers(t);
    zor04::set_kasse_key(t, t.count++, 900);  // after the index
    zor04::set_kasse_key(t, t.count++, 300);
    // 500 stands in rows 0 and 2, 300 in row 1 of the index and in row 5 behind it; the lower row
    // wins both times. 100 lies below all keys and 800 between two of them.
    for (const auto& [key, row] : std::vector<std::pair<std::int32_t, int>>{
             {500, 0}, {300, 1}, {700, 3}, {900, 4}, {100, -1}, {800, -1}}) {
        EXPECT_EQ(zor04::find_insurer(t, key), row) << key;
    }
    // Row 0 leaves key 500, so row 2 becomes its first row, without a new call of index_insurers.
    zor04::set_kasse_key(t, 0, 800);  // a row of the index
    EXPECT_EQ(zor04::find_insurer(t, 500), 2);
    EXPECT_EQ(zor04::find_insurer(t, 800), 0);
    zor04::index_insurers(t);
    EXPECT_EQ(zor04::find_insurer(t, 300), 1);
    EXPECT_EQ(zor04::find_insurer(t, 500), 2);
    // The index built just before must not find rows that are gone.
    zor04::clear_insurers(t);
    EXPECT_EQ(zor04::find_insurer(t, 300), -1);
}

}  // namespace
}  // namespace zor04_test
