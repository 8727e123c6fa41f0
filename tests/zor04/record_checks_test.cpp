/*
 * Feeds whole records to the record check and compares the message numbers, the texts shown and
 * the state the field handlers leave. Helpers build the records with a fitting declared length, so
 * a test upsets just the part it is about. State carries over between check() calls within a test:
 * a case is counted for an insurer only because the insurer's record was checked before it.
 * messages() hands over the numbers gathered so far and starts afresh, so tests also call it just
 * to drop those of the preparing records.
 */
#include "zor04/record_checks.h"

#include <algorithm>

#include "lib/cp437.h"
#include "tests/zor04/check_fixture.h"
#include "zor04/field_handlers.h"

namespace zor04_test {
namespace {

using test_support::adt_line;
using test_support::clean_practice_record;
using test_support::Fields;
using test_support::lf_only;
using test_support::sized_record;
using V = std::vector<int>;

class RecordChecks : public CheckFixture {};

TEST_F(RecordChecks, CompleteRecordGivesNoMessageAndShowsThePractice) {
    // A return of 0 goes with a known record type; an unknown one gives -1. The practice's name
    // and number must reach the screen as well as the program's own data.
    EXPECT_EQ(check(clean_practice_record()), 0);
    EXPECT_EQ(messages(), V{});
    EXPECT_EQ(screen_row(4).substr(28, 9), "Dr. Meier");
    EXPECT_EQ(screen_row(5).substr(28, 9), "1234567  ");
    EXPECT_EQ(std::string(program->practice.doctor_name.data(), 9), "Dr. Meier");
}

TEST_F(RecordChecks, MissingMandatoryFieldIsNamed) {
    // The argument false leaves out 0204, and the single message 16 must name that field with its
    // description.
    check(clean_practice_record(false));
    EXPECT_EQ(messages(), V{16});
    EXPECT_TRUE(shown("(16) Feld '0204: Arztgruppe verbal' fehlt"));
}

TEST_F(RecordChecks, RecordLengthCountsOneCrPerStoredLineAndTheFillerLines) {
    const Fields fields{{"0101", "9412001"},  {"9901", "frei"},    {"0102", "Firma"},  {"0103", "A"},
                        {"0104", "PC"},       {"0201", "1234567"}, {"0202", "1"},      {"0203", "Dr. Meier"},
                        {"0204", "Allg"},     {"0205", "Str"},     {"0206", "8000 M"}, {"0208", "089"},
                        {"9901", "noch mehr"}};
    const std::string crlf = sized_record("0010", fields);
    check(crlf);
    EXPECT_EQ(messages(), V{});
    // Declared lengths that count CR LF pass in a file of LF line ends.
    check(lf_only(crlf));
    EXPECT_EQ(messages(), V{});
    // A length that counts the LF-only file's bytes does not.
    const std::string lf = lf_only(crlf);
    // Adding 100000 and dropping the first digit pads the size to five digits: 250 becomes 100250
    // and then "00250". The declared length is thus the LF file's own byte count, which lacks one
    // CR for each line.
    std::string shorter =
        test_support::record_with_length("0010", std::to_string(100000 + lf.size()).substr(1), fields);
    check(lf_only(shorter));
    EXPECT_EQ(messages(), V{15});
}

TEST_F(RecordChecks, RecordLengthHoldsOverMoreThan64KOfFillerLines) {
    // 67 filler lines of 999 bytes: 66,933 bytes, which the 16-bit filler count holds as 1,397.
    std::string filler;
    // Each line has 990 characters of content and 9 more: three for the length, four for the field
    // number and two for CR LF.
    for (int i = 0; i < 67; ++i) filler += adt_line("9901", std::string(990, 'x'));
    ASSERT_EQ(filler.size(), 66933u);
    const std::string head = adt_line("8000", "0023");
    // The 14 is the 8100 line, which is not built yet: 3 + 4 + 5 digits + 2. With 13 for the 8000
    // line and 66,933 of filler the sum is 66,960.
    const std::size_t length = head.size() + 14 + filler.size();  // 66,960: the record's bytes
    // Counts only message 15, so other messages this bare record may draw do not matter. Declaring
    // one byte too many must give it once, which shows that the length is really compared and not
    // skipped for large records.
    const auto length_messages = [&](std::size_t declared) {
        check(head + adt_line("8100", std::to_string(declared)) + filler);
        const V m = messages();
        return std::count(m.begin(), m.end(), 15);
    };
    EXPECT_EQ(length_messages(length), 0);
    EXPECT_EQ(length_messages(length + 1), 1);
}

TEST_F(RecordChecks, LinesAreCheckedForLengthAndContent) {
    // A line of seven characters has no content (17); one of six is incomplete (43); a wrong declared
    // length is message 5; a field the record type does not know is message 9.
    const std::string record = sized_record("0010", {}) + "0090101\r\n" + "012345\r\n" + "0160102Firma\r\n" +
                               adt_line("4101", "194");
    // The lines are added behind a record whose length was already fixed, so other messages may
    // come too; hence each number is counted by itself. "0160102Firma" declares 16 but has 3 + 4 +
    // 5 + 2 = 14 bytes, while the 4101 line is well formed and fails only because type 0010 does
    // not know the field.
    check(record);
    const V m = messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), 17), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), 43), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), 5), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), 9), 1);
    EXPECT_TRUE(shown("(5)  Zeilenlänge falsch : '0160102Firma        ' ..."_cp437.view()));
    EXPECT_TRUE(shown("(9)  Feld '4101: Quartal' unbekannt"));
}

TEST_F(RecordChecks, OneLineRecordMissesItsLengthAtItsOwnLine) {
    line_counter = 41;
    check(adt_line("8000", "0023"));
    EXPECT_EQ(messages(), V{16});
    EXPECT_TRUE(shown(" 1     42 (16) Feld '8100: Satzlänge' fehlt"_cp437.view()));
}

TEST_F(RecordChecks, UnknownRecordType) {
    // The unknown type ends the matter: message 2 stands alone, with nothing about fields or
    // length.
    EXPECT_EQ(check(sized_record("0105", {})), -1);
    EXPECT_EQ(messages(), V{2});
}

// The insurer and the case's fields of a clean K-Schein, with some fields replaced or added.
std::string k_schein(std::vector<std::pair<std::string_view, std::string_view>> changes = {}) {
    std::vector<std::pair<std::string_view, std::string_view>> f{
        {"3101", "Huber"},  {"3102", "Anna"},  {"3103", "010150"}, {"3108", "1"}, {"4100", "1"},
        {"4101", "194"},    {"4104", "12345"}, {"4106", "01"},     {"4107", "2"}, {"4239", "00"},
        {"5000", "150194"}, {"5001", "1"},     {"6000", "Grippe"}};
    for (const auto& change : changes) {
        const auto [field, content] = change;
        // The lambda captures the whole pair because structured bindings cannot be captured before
        // C++20.
        auto it = std::find_if(f.begin(), f.end(), [&change](auto& p) { return p.first == change.first; });
        // A content of "-" removes the field, which must be in the list above, since erase needs a
        // valid element.
        if (content == "-") {
            // Any other content replaces the field's value, except for 5000, 5001 and 4203, which
            // are added as a further line so that a test can repeat them.
            f.erase(it);
        } else if (it != f.end() && field != "5000" && field != "5001" && field != "4203") {
            it->second = content;
        } else {
            // The list is kept in ascending field order, which the search relies on. A repeated
            // field goes behind its equals, and a new 4203 lands between 4107 and 4239.
            f.insert(std::upper_bound(f.begin(), f.end(), std::make_pair(field, content),
                                      [](auto& a, auto& b) { return a.first < b.first; }),
                     {field, content});
        }
    }
    std::string body;
    for (const auto& [field, content] : f) body += adt_line(field, content);
    // The length is worked out after all changes, so a changed case does not draw a length message
    // as well.
    return test_support::sized_record_of_lines("0101", body);
}

std::string insurers_record() {
    // The number in 2001 and the group in 2008 are the same as 4104 and 4106 in k_schein(), so the
    // case finds its insurer in the first row.
    return sized_record("0012", {{"2001", "12345"},
                                 {"2002", "AOK"},
                                 {"2003", "2"},
                                 {"2004", "0"},
                                 {"2005", "0"},
                                 {"2006", "1"},
                                 {"2007", "2"},
                                 {"2008", "01"},
                                 {"2009", "71"}});
}

std::string counts_record(std::string_view kind, std::string_view cases, std::string_view insurers) {
    return sized_record("0011", {{"1101", kind}, {"1102", cases}, {"1103", insurers}});
}

TEST_F(RecordChecks, CleanCaseAfterItsInsurer) {
    // The order is that of the data: the counts announce one case and one insurer, then the
    // insurer fills row 0, then the case is added to it.
    check(counts_record("2", "1", "1"));
    check(insurers_record());
    check(k_schein());
    EXPECT_EQ(messages(), V{});
    EXPECT_EQ(state->insurers.rows[0].counts[0].ist_ambulant, 1);
}

TEST_F(RecordChecks, PresenceAndRepetition) {
    check(insurers_record());
    // Drops whatever the insurer's record gave without a counts record before it.
    messages();
    check(k_schein({{"3108", "-"}}));
    // Leaving out one field gives two messages, and their order is checked too.
    EXPECT_EQ(messages(), (V{16, 10}));
    check(k_schein({{"4203", "010194"}, {"4203", "010194"}, {"4203", "010194"}, {"4203", "010194"}}));
    const V m = messages();
    // Four lines of 4203 must give one message 33, not one for each extra line.
    EXPECT_EQ(std::count(m.begin(), m.end(), 33), 1);
    EXPECT_TRUE(shown("(33) Feld '4203: Ausstelldatum Früherkennung' mehrfach,"_cp437.view()));
}

TEST_F(RecordChecks, HandlersSeeTrimmedContentAndChecksSeeItAsRead) {
    check(insurers_record());
    messages();
    // "1 " fails the one-character format of 3108 (rule 116), yet the handler takes status M.
    check(k_schein({{"3108", "1 "}}));
    EXPECT_EQ(messages(), V{44});
    // The same count as for a clean case: failing the format check does not keep the case from
    // being counted.
    EXPECT_EQ(state->insurers.rows[0].counts[0].ist_ambulant, 1);
}

TEST_F(RecordChecks, IncompleteInsurerEntries) {
    // Each 2001 begins a new insurer, and the first two are complete. The gap is in the last one,
    // where no further 2001 follows to reveal it, so the end of the record has to.
    check(sized_record(
        "0012", {{"2001", "11111"}, {"2002", "A"},     {"2003", "0"},  {"2004", "0"},     {"2005", "0"},
                 {"2006", "1"},     {"2007", "1"},     {"2008", "01"}, {"2001", "22222"}, {"2002", "B"},
                 {"2003", "0"},     {"2004", "0"},     {"2005", "0"},  {"2006", "1"},     {"2007", "1"},
                 {"2008", "01"},    {"2001", "33333"}, {"2002", "C"},  {"2003", "0"},     {"2004", "0"},
                 {"2005", "0"},     {"2006", "1"},     {"2007", "1"}}));
    // The third insurer lacks its 2008: 37 at the end of the record, 48 for 2008 and no 16 for it.
    const V m = messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), 48), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), 16), 0);
    EXPECT_EQ(std::count(m.begin(), m.end(), 37), 1);
    EXPECT_TRUE(shown("(48) Unvollständiger Kassensatz,"_cp437.view()));
    EXPECT_TRUE(shown("(37) Kostenträgeruntergruppe zu Kasse Nr. 33333 fehlt"_cp437.view()));
}

}  // namespace
}  // namespace zor04_test
