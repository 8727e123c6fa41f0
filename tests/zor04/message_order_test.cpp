#include "lib/cp437.h"
#include "tests/support/scratch.h"
#include "tests/zor04/check_fixture.h"
#include "zor04/field_checks.h"
#include "zor04/field_handlers.h"
#include "zor04/lines.h"
#include "zor04/record_checks.h"

namespace zor04_test {
namespace {

using test_support::adt_line;
using test_support::Fields;
using test_support::sized_record;
using V = std::vector<int>;

class MessageOrder : public CheckFixture {
  protected:
    // The messages of one kind among those reported since the last call (which are forgotten).
    V only(std::initializer_list<int> numbers) {
        V m;
        for (const int n : messages()) {
            if (std::find(numbers.begin(), numbers.end(), n) != numbers.end()) m.push_back(n);
        }
        return m;
    }
    // Insurer 12345/01 of group `group` (through 2006 and 2007).
    void check_insurer(std::string_view number, std::string_view group_2006, std::string_view kind_2007) {
        check(sized_record("0012", {{"2001", number},
                                    {"2002", "K"},
                                    {"2003", "1"},
                                    {"2004", "0"},
                                    {"2005", "0"},
                                    {"2006", group_2006},
                                    {"2007", kind_2007},
                                    {"2008", "01"}}));
        messages();
    }
    // A K-Schein of insurer `number`/01 whose service lines follow its 5000 line.
    void check_case(std::string_view number, Fields services) {
        std::vector<std::pair<std::string_view, std::string_view>> f{
            {"3101", "Huber"}, {"3102", "Anna"}, {"3103", "010150"}, {"3108", "1"}, {"4100", "1"},
            {"4101", "194"},   {"4104", number}, {"4106", "01"},     {"4107", "2"}, {"4239", "00"}};
        f.insert(f.end(), services.begin(), services.end());
        f.emplace_back("6000", "Grippe");
        std::string body;
        for (const auto& [field, content] : f) body += adt_line(field, content);
        check(test_support::sized_record_of_lines("0101", body));
    }
};

TEST_F(MessageOrder, MissingJustificationsAreListedInBitOrderUpToTheNextServiceDate) {
    check_insurer("12345", "1", "2");
    // 20 needs a time and a free text; 19 the same, its 5007 gives the time; for 24 (time alone) the
    // scan stops at the next 5000 line, so the 5006 behind it does not count.
    check_case("12345", {{"5000", "150194"},
                         {"5001", "20"},
                         {"5001", "19"},
                         {"5007", "08000900"},
                         {"5000", "160194"},
                         {"5001", "24"},
                         {"5000", "170194"},
                         {"5006", "0800"}});
    EXPECT_EQ(only({44, 45, 47, 49}), (V{49, 49, 49}));
    EXPECT_TRUE(shown("(49) GNR 20 fordert 5006: Um-Uhrzeit,5009: freier Zusatztext"));
    EXPECT_TRUE(shown("(49) GNR 19 fordert 5009: freier Zusatztext"));
    EXPECT_TRUE(shown("(49) GNR 24 fordert 5006: Um-Uhrzeit"));
}

TEST_F(MessageOrder, TheContextTakesTheInsurerNumberAsWrittenBeforeItIsRenumbered) {
    // A long insurer number of group 3: its row has the number 1.
    check(sized_record("0012", {{"2001", "1234567"},
                                {"2002", "K"},
                                {"2003", "2"},
                                {"2004", "0"},
                                {"2005", "0"},
                                {"2006", "3"},
                                {"2007", "3"},
                                {"2008", "01"}}));
    messages();
    // Written as 1234567, the case's key is not in the table: group 0, and the fee number's missing
    // time is reported, although the case is counted into the insurer of group 3.
    check_case("1234567", {{"5000", "150194"}, {"5001", "24"}});
    EXPECT_EQ(state->rule_context, 0x41u);
    EXPECT_EQ(only({49}), V{49});
    EXPECT_EQ(state->insurers.rows[0].counts[0].ist_ambulant, 1);
    // Written as its new number, the case finds group 3: no justification check.
    check_case("00001", {{"5000", "150194"}, {"5001", "24"}});
    EXPECT_EQ(state->rule_context, 0x1000u);
    EXPECT_EQ(only({49}), V{});
    EXPECT_EQ(state->insurers.rows[0].counts[0].ist_ambulant, 2);
}

TEST_F(MessageOrder, EveryPairOfEqualServiceDatesIsReported) {
    check_insurer("12345", "1", "2");
    check_case("12345", {{"5000", "150194"},
                         {"5001", "1"},
                         {"5000", "150194"},
                         {"5001", "1"},
                         {"5000", "150194 "},
                         {"5000", "150194"}});
    // Four lines of the same date, one of them with a trailing blank: the other three make three pairs.
    EXPECT_EQ(only({47}), (V{47, 47, 47}));
    EXPECT_TRUE(shown("(47) Gleiches Leistungsdatum '150194' im Behandlungsfall mehr-"));
}

TEST_F(MessageOrder, InsurerRecordEndsWithKtugThenKindsThenIncompleteEntries) {
    check(sized_record("0011", {{"1101", "2"}, {"1102", "0"}, {"1103", "3"}}));
    messages();
    check(sized_record("0012", {{"2001", "12345"},
                                {"2002", "K"},
                                {"2003", "1"},
                                {"2004", "0"},
                                {"2005", "0"},
                                {"2006", "1"},
                                {"2007", "2"},
                                {"2008", "01"},
                                {"2001", "23456"},
                                {"2002", "K"},
                                {"2003", "1"},
                                {"2004", "0"},
                                {"2005", "0"},
                                {"2006", "1"},
                                {"2007", "2"}}));
    EXPECT_EQ(messages(), (V{37, 42, 48}));
    EXPECT_TRUE(shown("(37) Kostenträgeruntergruppe zu Kasse Nr. 23456 fehlt"_cp437.view()));
    EXPECT_TRUE(shown("(42) Abrechnungsart 'EKK' - Kassenzahl  IST : 2  SOLL : 3"));
}

TEST_F(MessageOrder, RejectedBillingKindsAreRememberedButNotCounted) {
    // A refused 1101 is not one of the three taken; every 1101 is remembered for the rules.
    check(sized_record("0011", {{"1101", "4"},
                                {"1101", "1"},
                                {"1102", "0"},
                                {"1103", "0"},
                                {"1101", "2"},
                                {"1102", "0"},
                                {"1103", "0"},
                                {"1101", "3"},
                                {"1102", "0"},
                                {"1103", "0"},
                                {"1101", "1"}}));
    EXPECT_EQ(only({21, 22}), (V{22, 21}));
    EXPECT_EQ(state->headers.billing_kind, 1);
    EXPECT_EQ(state->current_kind, -1);
}

TEST_F(MessageOrder, RecordLengthHoldsOverMoreThan64KOfFillerLines) {
    // 67 filler lines of 999 bytes: 66,933 bytes, which the 16-bit filler count holds as 1,397.
    std::string filler;
    for (int i = 0; i < 67; ++i) filler += adt_line("9901", std::string(990, 'x'));
    ASSERT_EQ(filler.size(), 66933u);
    const std::string head = adt_line("8000", "0023");
    const std::size_t length = head.size() + 14 + filler.size();  // 66,960: the record's bytes
    check(head + adt_line("8100", std::to_string(length)) + filler);
    EXPECT_EQ(only({15}), V{});
}

TEST_F(MessageOrder, RulesOfOneFieldAreReportedInTheOrderOfItsSlots) {
    check_insurer("12345", "1", "2");
    // A U-Schein of subgroup 21 (kind of case 1) without 4220, 4209 and 4210-4213: rule 114 passes,
    // 405 and 407 fail, in this order; rule 316 does not apply to this kind of case.
    const auto u_schein = [this](std::string_view subgroup) {
        check(sized_record("0102", {{"3101", "Huber"},
                                    {"3102", "Anna"},
                                    {"3103", "010150"},
                                    {"3108", "1"},
                                    {"4100", "1"},
                                    {"4101", "194"},
                                    {"4104", "12345"},
                                    {"4106", "01"},
                                    {"4107", "2"},
                                    {"4239", subgroup},
                                    {"5000", "150194"},
                                    {"5001", "1"},
                                    {"6000", "Grippe"}}));
    };
    u_schein("21");
    EXPECT_EQ(state->rule_context, 0x81u);
    EXPECT_EQ(only({44}), (V{44, 44}));
    const std::string s = screen_text();
    const auto r405 = s.find("(44) Feld '4239: Scheinuntergruppe' verletzt Regel 405:");
    const auto r407 = s.find("(44) Feld '4239: Scheinuntergruppe' verletzt Regel 407:");
    ASSERT_NE(r405, std::string::npos);
    ASSERT_NE(r407, std::string::npos);
    EXPECT_LT(r405, r407);
    // Subgroup 41 in a U-Schein is kind of case 8: rule 114 fails; 405 and 407 no longer apply, and
    // 316 passes without any of 4203-4206.
    clear_window();
    u_schein("41");
    EXPECT_EQ(state->rule_context, 0x801u);
    EXPECT_EQ(only({44}), V{44});
    EXPECT_TRUE(shown("(44) Feld '4239: Scheinuntergruppe' verletzt Regel 114:"));
}

TEST_F(MessageOrder, ACaseWithManyFaultsReportsThemLineByLineThenAtItsEnd) {
    check(test_support::record_with_length("0101", "00000",
                                           {{"3101", ""},
                                            {"3102", "Anna"},
                                            {"3103", "010150"},
                                            {"3108", "7"},
                                            {"4100", "1"},
                                            {"4101", "594"},
                                            {"4104", "1234567"},
                                            {"4106", "01"},
                                            {"4107", "2"},
                                            {"4239", "00"},
                                            {"5000", "150194"},
                                            {"5001", "24"},
                                            {"5000", "150194"}}));
    // The record length (at the first line); the empty 3101 is empty and of no format; 3108's handler
    // before its rules; 4101's quarter; 4104's handler before its format; 24's missing time, whose scan
    // ends at the next 5000 line; at the end the repeated date, then the missing 6000 (at the last line).
    EXPECT_EQ(messages(), (V{15, 17, 45, 23, 44, 44, 7, 45, 49, 47, 16}));
    EXPECT_TRUE(shown(" 1      1 (15) Falsche Satzl"));
    EXPECT_TRUE(shown(" 1      6 (23) Unbekannter Versichertenstatus (7)"));
    EXPECT_TRUE(shown(" 1      6 (44) Feld '3108: Versichertengruppe' verletzt Regel 116:"));
    EXPECT_TRUE(shown(" 1      9 (7)  Nicht angek"));
    EXPECT_TRUE(shown(" 1     14 (49) GNR 24 fordert 5006: Um-Uhrzeit"));
    EXPECT_TRUE(shown(" 1     15 (47) Gleiches Leistungsdatum '150194'"));
    EXPECT_TRUE(shown(" 1     15 (16) Feld '6000"));
    EXPECT_EQ(state->rule_context, 0x41u);  // an insurer that is not in the table is of group 0
}

TEST_F(MessageOrder, RenumberingComesBeforeTheMissingSubgroupOfTheInsurerBefore) {
    check(sized_record("0012", {{"2001", "12345"},
                                {"2002", "K"},
                                {"2003", "1"},
                                {"2004", "0"},
                                {"2005", "0"},
                                {"2006", "1"},
                                {"2007", "2"},
                                {"2001", "1234567"},
                                {"2002", "K"},
                                {"2003", "1"},
                                {"2004", "0"},
                                {"2005", "0"},
                                {"2006", "1"},
                                {"2007", "2"},
                                {"2008", "01"}}));
    // At the second 2001: its renumbering, then the first insurer's missing 2008, then the format of
    // the rewritten content "00001\n"; at the end only the incomplete entry, as the last one is whole.
    EXPECT_EQ(only({13, 37, 42, 45, 48}), (V{13, 37, 45, 42, 48}));
    EXPECT_TRUE(shown("(37) Kostenträgeruntergruppe zu Kasse Nr. 12345 fehlt"_cp437.view()));
    EXPECT_EQ(state->insurers.rows[1].kasse_key, 101);
}

class LineReading : public RunFixture {
  protected:
    zor04::DisketteWalk open(std::string_view bytes) {
        test_support::write_file(dir / "data", bytes);
        zor04::parse_adt_file_name("X0112345.ges", program->position.name, program->settings);
        zor04::open_adt_file(program->reader, "data");
        return program->walk();
    }
};

TEST_F(LineReading, ForeignByteOfTheHeldBackLineIsReportedOnceWhileTheRecordBeforeIsRead) {
    auto walk = open(adt_line("8000", "0101") + adt_line("3101", "Huber") + adt_line("8000", "0102≡"_cp437) +
                     adt_line("3101", "Meier"));
    // The first record's read meets the next 8000 line: its byte ≡ (F0h) is reported there, at line 3.
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    EXPECT_EQ(reported, V{1});
    EXPECT_EQ(program->position.message_line, 3);
    EXPECT_NE(screen_text().find(" 1      3 (1)  Ung"), std::string::npos);
    EXPECT_NE(screen_text().find("(-16)"), std::string::npos);
    // Read again as the next record's first line, it keeps its number and is not tested again.
    EXPECT_EQ(zor04::next_record_type(walk), 102);
    EXPECT_EQ(reported, V{1});
    EXPECT_EQ(program->record.lines.entries[0].line_number, 3);
    EXPECT_EQ(program->record.lines.content(0), "0102≡"_cp437.view());
}

TEST_F(LineReading, AZeroByteEndsItsLineAndALineOfZeroBytesEndsTheFile) {
    std::string data = adt_line("8000", "0101") + "0153101Hu";
    data += '\0';
    data += "ber\r\n" + adt_line("3102", "Anna") + adt_line("8000", "0021") + std::string(64, '\0');
    auto walk = open(data);
    // The bytes behind the zero byte are not part of the line, and the next line follows it directly.
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    const zor04::line_table& lines = program->record.lines;
    ASSERT_EQ(lines.line_count, 3);
    EXPECT_EQ(lines.line(1), "0153101Hu");
    EXPECT_EQ(lines.entries[2].offset, 12 + 9);
    EXPECT_EQ(lines.entries[2].line_number, 3);
    // Zero padding behind the last record is no line: that record ends with the file.
    EXPECT_EQ(zor04::next_record_type(walk), 21);
    EXPECT_EQ(lines.line_count, 1);
    EXPECT_EQ(zor04::next_record_type(walk), 0);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace zor04_test
