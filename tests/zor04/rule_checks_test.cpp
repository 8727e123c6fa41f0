/*
 * Calls the checks of the rule-check table one at a time and compares what each returns with an
 * expected number: 0 for a pass, otherwise the number of the broken rule. The case lists go
 * through run(), which loads a small record into a line table, builds a RuleEnv around it and
 * calls the check found under the case's slot. A rule applies where its mask in the table block
 * shares a bit with the context, so a case's context matters as much as its content. One test
 * swaps in masks that apply everywhere to reach checks the shipped tables leave idle, and the last
 * two cover the helpers that read numbers and field contents.
 */
#include "zor04/rule_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lib/cp437.h"
#include "tests/support/adt.h"
#include "tests/zor04/check_fixture.h"

namespace zor04_test {
namespace {

using zor04::field_format;
using zor04::header_values;
using zor04::RuleEnv;

// Parsed on the first call and then shared, as a const object, by every case that names no other
// block. A test that needs different masks parses a block of its own, so its changes cannot reach
// later tests.
const zor04::table_block& shipped() {
    static const zor04::table_block block = [] {
        zor04::table_block b;
        zor04::parse_table_block(shipped_table_block(), b);
        return b;
    }();
    return block;
}

// Searches the rows in table order. The reference points into the static block and so stays valid
// between cases. A field without a shipped row throws, which fails the test instead of checking
// the content against some other field's format.
const field_format& format_of(int field) {
    for (const field_format& f : shipped().field_format_table) {
        if (f.field == field) return f;
    }
    throw std::runtime_error("no format row");
}

// Context masks of the shipped block.
namespace context {
// Single bits, one for each kind of record. Rule 102, for example, has the mask 0x8 and so meets
// r0010 and none of the others here.
constexpr std::uint32_t r0010 = 0x8, r0011 = 0x10, r0012 = 0x20, r0020 = 0x2, r0022 = 0x4;
// Two bits each: 0x1, which the four share, and one of their own. The mask of rule 101 is 0x6180:
// 0x6180 & 0x81 leaves 0x80, so the rule applies to subtype1, while 0x6180 & 0x41 leaves 0, so it
// does not apply to subtype0.
constexpr std::uint32_t subtype0 = 0x41, subtype1 = 0x81, subtype3 = 0x101, subtype7 = 0x201;
// The same subtype for insurer group 3 has a different bit. It lies inside a wide mask such as
// 0x1ffc0 but outside 0x6180, so the group can change which rules apply.
constexpr std::uint32_t group3_subtype0 = 0x1000;
}  // namespace context

// The cases fill the members by position, so changing their order would silently shift values.
// Those with defaults come last, which lets a case that expects a pass stop after its context.
struct RuleCase {
    const char* what;
    int slot;
    int field;
    std::string_view content;
    std::uint32_t context;
    // Lines that follow the 8000 line of the record, in this order; a field may occur more than
    // once. Cross-field rules look for their partners here, while the content under test is handed
    // to the check directly and need not stand in the record.
    std::vector<std::pair<std::string_view, std::string_view>> other_lines = {};
    // The number of the rule, not of its slot: the check in slot 15 answers 101.
    int expected = 0;
    // Reaches the check through the RuleEnv alone. The record's own first line reads 0101 in every
    // case, whatever type is given here.
    std::int16_t record_type = 101;
    // Values that a check compares with although they do not stand in the loaded record, such as
    // the volume total or the package number.
    header_values headers = {};
};

// The block given here supplies what the checks read through the RuleEnv, the masks among it. The
// format row still comes from the shipped block, so a changed mask is tested against unchanged
// formats.
void run(const std::vector<RuleCase>& cases, const zor04::table_block& block = shipped()) {
    // One table serves all cases, so loading a record must leave nothing of the previous one
    // behind. The case with fees 151 and 154 follows the one with 141: a leftover 141 would let it
    // pass instead of giving 317.
    auto lines = std::make_unique<zor04::line_table>();
    for (const RuleCase& c : cases) {
        std::string bytes = test_support::adt_line("8000", "0101");
        for (const auto& [field, content] : c.other_lines) bytes += test_support::adt_line(field, content);
        std::int32_t counter = 0;
        load_record(*lines, bytes, counter);
        // Today is fixed as 15 March 2024, year first, so that the rule against future service
        // dates gives the same answer on any day the tests run.
        const RuleEnv env{block, c.context, c.record_type, *lines, c.headers, "20240315"};
        // The slot is the index into the table of checks, so a check that moves to another place
        // makes its cases fail.
        const auto check = zor04::rule_checks()[static_cast<std::size_t>(c.slot)];
        EXPECT_EQ(check(env, c.content, format_of(c.field)), c.expected) << c.what;
    }
}

// For rule 101 the format is tested before applicability. "11" is too long for field 4210 and
// gives 101 even under subtype0, where the rule does not apply; "2" has the right length, passes
// there and is refused under subtype1.
TEST(RuleChecks, OwnContentRules) {
    using namespace context;
    // Pairs of neighbouring contents mark the limits: ordinal 10 gives 117 and 11 passes. The
    // position of a part matters as well: "594" is quarter 5 of 94, "1394" is month 13 of 94, and
    // "9413001" has its month 13 after the year.
    run({
        {"quarter digit 5", 4, 4101, "594", subtype0, {}, 4},
        {"quarter 1/94", 4, 4101, "194", subtype0},
        {"two characters where one is allowed, rule not applying", 15, 4210, "11", subtype0, {}, 101},
        {"101 not applying: content untested", 15, 4210, "2", subtype0},
        {"101 applying", 15, 4210, "2", subtype1, {}, 101},
        {"101 ticked", 15, 4210, "1", subtype1},
        {"version 004", 22, 9210, "004", r0022},
        {"version 003", 23, 9211, "003", r0022, {}, 109},
        {"version of one digit fails the format", 24, 9212, "4", r0022, {}, 110},
        {"zone Z5", 25, 5018, "Z5", subtype0, {}, 111},
        {"zone Z3", 25, 5018, "Z3", subtype0},
        {"zone untested for subtype 7", 25, 5018, "Z5", subtype7},
        {"name mark '*'", 13, 207, "Müller/*"_cp437.view(), r0010},
        {"name mark '?'", 13, 207, "Müller/?"_cp437.view(), r0010, {}, 13},
        {"name mark on one character", 13, 207, "*", r0010, {}, 13},
        {"postal code and place", 2, 206, "8000 München"_cp437.view(), r0010},
        {"no blank after the postal code", 2, 206, "8000München"_cp437.view(), r0010, {}, 2},
        {"postal code too short", 2, 206, "800", r0010, {}, 2},
        {"billing kind 4", 20, 1101, "4", r0011, {}, 106},
        {"billing kind 2", 20, 1101, "2", r0011},
        {"sex 3", 26, 3110, "3", subtype0, {}, 112},
        {"ordinal 10", 31, 4240, "10", subtype7, {}, 117},
        {"ordinal 11", 31, 4240, "11", subtype7},
        {"practice type 6", 16, 202, "6", r0010, {}, 102},
        {"stay 01.01.94-31.12.94", 10, 4233, "010194311294", subtype7},
        {"stay ending on day 32", 10, 4233, "010194321294", subtype7, {}, 10},
        {"days: format only", 11, 4238, "12a", subtype7, {}, 11},
        {"days 012", 11, 4238, "012", subtype7},
        {"software version 94/12", 7, 101, "9412001", r0010},
        {"software version month 13", 7, 101, "9413001", r0010, {}, 7},
        {"card valid to month 13", 14, 4110, "1394", subtype0, {}, 14},
        {"insured status 2", 30, 3108, "2", subtype0, {}, 116},
        {"subgroup 04", 29, 4106, "04", subtype0, {}, 115},
        {"8000 line: no test at all", 21, 8000, "", subtype0},
        {"9901 line: no test at all", 71, 9901, "", subtype0},
    });
}

// The order here is the reverse of rule 101's. The mask 0x1ffc0 shares no bit with r0010 (0x8), so
// the too short "4" passes there; under subtype0 the same content gives 114. Testing the format
// first would report 114 in both cases.
TEST(RuleChecks, Rule114WeighsApplicabilityFirst) {
    using namespace context;
    // Which values are accepted depends on the record type: 26 passes in type 102, 00 in 101 and
    // 45 in 104, while 21 is refused in 101.
    run({
        {"referral 41", 28, 4239, "41", subtype1, {}, 114, 102},
        {"referral 26", 28, 4239, "26", subtype1, {}, 0, 102},
        {"K-Schein 00", 28, 4239, "00", subtype0, {}, 0, 101},
        {"K-Schein 21", 28, 4239, "21", subtype0, {}, 114, 101},
        {"N/V-Schein 45", 28, 4239, "45", subtype0, {}, 0, 104},
        {"format fault where 114 does not apply", 28, 4239, "4", r0010, {}, 0, 10},
        {"format fault where it applies", 28, 4239, "4", subtype0, {}, 114, 101},
    });
}

TEST(RuleChecks, RulesWithoutMasksNeverTestTheContent) {
    using namespace context;
    // Rule 8 has no mask in the shipped block; given one, it accepts '?' and refuses '*'.
    zor04::table_block block;
    // A copy of its own, because the mask is changed below and shipped() is shared.
    ASSERT_EQ(zor04::parse_table_block(shipped_table_block(), block), zor04::TableLoad::ok);
    // A mask of 0 meets no context, not even one with every bit set. The content ends in '*',
    // which the rule refuses once it applies, so the pass shows that the mask held it back.
    run({{"rule 8 without a mask", 8, 207, "Müller/*"_cp437.view(), 0xFFFFFFFF}});
    // 0x8 is the bit of r0010, the context of the next two cases. Rule 8 judges the marks the
    // other way round from rule 13, which accepts '*' and refuses '?', so the two checks must not
    // be merged.
    block.masks[8] = 0x8;
    run({{"rule 8, '?'", 8, 207, "Müller/?"_cp437.view(), r0010},
         {"rule 8, '*'", 8, 207, "Müller/*"_cp437.view(), r0010, {}, 8}},
        block);
}

TEST(RuleChecks, CrossFieldRules) {
    using namespace context;
    // With a total of 2, volume 3 gives 302 and volume 2 passes. Where the case names no header
    // values, the total keeps its default, and then even volume "000" is refused.
    const header_values two_volumes{.volume_total = 2};
    // Billing kind and package number differ on purpose, as this shows which of them a field is
    // compared with: "2" passes in 1101, which must equal package 2, and gives 318 in 2007, which
    // must equal billing kind 1. With a split of 1 the comparison is dropped.
    const header_values split_3_package_2{.billing_kind = 1, .package_split = 3, .package_number = 2};
    // One suitable fee among several 5001 lines is enough, so 99 followed by 141 passes, and
    // "0131" counts as 131. For rule 314 one late service is enough to fail: 1 April comes after
    // 31 March. As plain text "010494" would sort before "310394", so the dates have to be
    // compared year first.
    run({
        {"volume 3 of 2", 37, 9105, "003", r0020, {}, 302, 20, two_volumes},
        {"volume 2 of 2", 37, 9105, "002", r0020, {}, 0, 20, two_volumes},
        {"no 9104 seen", 37, 9199, "000", r0020, {}, 302, 20},
        {"9203 equal to 9104", 53, 9203, "002", r0022, {}, 0, 22, two_volumes},
        {"9203 other than 9104", 53, 9203, "003", r0022, {}, 320, 22, two_volumes},
        {"320 not applying: not even a format test", 53, 9203, "x", subtype0, {}, 0, 101, two_volumes},
        {"early detection with 141", 50, 4203, "010394", subtype0, {{"5001", "99"}, {"5001", "141"}}},
        {"early detection with 151 and 154",
         50,
         4203,
         "010394",
         subtype0,
         {{"5001", "151"}, {"5001", "154"}},
         317},
        {"early detection without fees", 50, 4203, "010394", subtype0, {}, 317},
        {"MuVo AK with 132 only", 44, 4213, "1", subtype3, {{"5001", "132"}}, 311},
        {"MuVo AK with 131", 44, 4213, "1", subtype3, {{"5001", "0131"}}},
        {"service after the card's date",
         47,
         4103,
         "310394",
         subtype0,
         {{"5000", "150394"}, {"5000", "010494"}},
         314},
        {"services within the card's date", 47, 4103, "310394", subtype0, {{"5000", "150394"}}},
        {"1101 equal to the package", 51, 1101, "2", r0011, {}, 0, 11, split_3_package_2},
        {"1101 other than the package", 51, 1101, "1", r0011, {}, 318, 11, split_3_package_2},
        {"2007 other than the billing kind", 51, 2007, "2", r0012, {}, 318, 12, split_3_package_2},
        {"one package: anything goes",
         51,
         1101,
         "1",
         r0011,
         {},
         0,
         11,
         {.package_split = 1, .package_number = 2}},
        {"4107 other than the package", 52, 4107, "1", subtype0, {}, 319, 101, split_3_package_2},
        {"practice type 3 without 0207", 54, 202, "3", r0010, {}, 400, 10},
        {"practice type 3 with 0207", 54, 202, "3", r0010, {{"0207", "Meier/$"}}, 0, 10},
        {"practice type 1", 54, 202, "1", r0010, {}, 0, 10},
        {"commission without 4220", 59, 4239, "21", subtype1, {}, 405, 102},
        {"commission without text", 61, 4239, "21", subtype1, {}, 407, 102},
        {"commission with text", 61, 4239, "21", subtype1, {{"4209", "Labor"}}, 0, 102},
        {"B-Schein without findings", 60, 8000, "0103", subtype7, {}, 406, 103},
        {"406 does not apply to a U-Schein", 60, 8000, "0102", subtype1, {}, 0, 102},
        {"member with a family member's name", 70, 3108, "1", subtype0, {{"3202", "Eva"}}, 416},
        {"member alone", 70, 3108, "1", subtype0},
        {"416 for insurer group 3 as well", 70, 3108, "1", group3_subtype0, {{"3202", "Eva"}}, 416},
    });
}

// Two-digit years are read as 1960-2059: a service date of the 1990s is not later than today.
TEST(RuleChecks, DatesOfTwoDigitYearsHoldAcrossTheCentury) {
    using namespace context;
    // "160324" is read as 20240316, one day past the fixed today, and gives 304; "311299" becomes
    // 19991231 and passes. Comparing the two-digit years alone would put 99 after 24 and refuse
    // it.
    run({
        {"tomorrow", 38, 5000, "160324", subtype0, {}, 304},
        {"today", 38, 5000, "150324", subtype0},
        {"a day of 1999", 38, 5000, "311299", subtype0},
        {"60 is 1960", 38, 5000, "010160", subtype0},
        {"59 is 2059", 38, 5000, "010159", subtype0, {}, 304},
        {"five characters fail the format", 38, 5000, "15032", subtype0, {}, 304},
        {"service of 1999 before a card of 2000", 47, 4103, "310300", subtype0, {{"5000", "150399"}}},
        {"service of 2000 after a card of 1999", 47, 4103, "311299", subtype0, {{"5000", "010100"}}, 314},
        // A card's date cut short compares as far as it goes: "" and then "9", against "20000101".
        {"card date without a year", 47, 4103, "3112", subtype0, {{"5000", "010100"}}, 314},
        {"card date with half a year", 47, 4103, "31129", subtype0, {{"5000", "010100"}}},
    });
}

// The rules that no shipped format row names, and those whose shipped mask is 0, given a mask that
// applies everywhere and a format row without a length test: only their own tests decide.
TEST(RuleChecks, EverySlotWhereItApplies) {
    // Has no field and no context, unlike RuleCase: the loop below uses one format row and one
    // context for all slots. The members are again filled by position.
    struct Slot {
        const char* what;
        int slot;
        // Just "x" where the other lines or the record type decide and the content plays no part.
        std::string_view content;
        std::vector<std::pair<std::string_view, std::string_view>> other_lines = {};
        int expected = 0;
        // Still counts when the mask applies everywhere, because some checks test the type
        // themselves: slot 45 gives 312 for type 102 and passes type 101 with the same lines.
        std::int16_t record_type = 101;
    };
    // Slot 57 accepts a card read in the quarter of field 4101 or the one after. For "194", the
    // first quarter of 94, 15 February and 15 April pass, while 15 July gives 403, as does a
    // missing 4101. In slot 18 the order of letters matters: "RF" passes and "FR" gives 104. Slot
    // 63 looks for an F in any place, so "MF" needs the family fields too, whereas slot 69 refuses
    // those fields for "M" but not for "MF".
    const std::vector<Slot> slots{
        {"physician group 47", 1, "47123"},
        {"physician group 75", 1, "75123", {}, 1},
        {"physician group 00", 1, "00123", {}, 1},
        {"date 31.12.94", 3, "311294"},
        {"date on day 32", 3, "321294", {}, 3},
        {"time 23:59", 5, "2359"},
        {"time 24:60", 5, "2460", {}, 5},
        {"times 08:00-12:30", 6, "08001230"},
        {"second minute 60", 6, "08001260", {}, 6},
        {"with a slash", 9, "a/b"},
        {"without a slash", 9, "ab", {}, 9},
        {"date of four-digit year", 12, "01011994"},
        {"month 13 of four-digit year", 12, "01131994", {}, 12},
        {"4 at most", 17, "4"},
        {"5", 17, "5", {}, 103},
        {"status M", 18, "M"},
        {"status RF", 18, "RF"},
        {"status FR", 18, "FR", {}, 104},
        {"status X", 18, "X", {}, 104},
        {"three letters", 18, "MFR", {}, 104},
        {"digit 4", 19, "4"},
        {"digit 5", 19, "5", {}, 105},
        {"split 3", 27, "3"},
        {"split 2", 27, "2", {}, 113},
        {"slot 32", 32, ""},
        {"slot 36", 36, "x"},
        {"early detection fee 155", 39, "x", {{"5001", "155"}}},
        {"early detection fee 151", 39, "x", {{"5001", "151"}}, 306},
        {"maternity fee 136", 40, "x", {{"5001", "136"}}},
        {"maternity fee 137", 40, "x", {{"5001", "137"}}, 307},
        {"fee 124", 41, "1", {{"5001", "124"}}},
        {"fee 125 for 308", 41, "1", {{"5001", "125"}}, 308},
        {"fee 125", 42, "1", {{"5001", "125"}}},
        {"fee 128", 43, "1", {{"5001", "128"}}},
        {"fee 127 for 310", 43, "1", {{"5001", "127"}}, 310},
        {"U-Schein without its kind", 45, "x", {}, 312, 102},
        {"U-Schein with 4226", 45, "x", {{"4226", "1"}}, 0, 102},
        {"K-Schein", 45, "x", {}, 0, 101},
        {"U-Schein with 4207 alone", 46, "x", {{"4207", "D"}}, 313, 102},
        {"U-Schein with 4207 and 4222", 46, "x", {{"4207", "D"}, {"4222", "1"}}, 0, 102},
        {"U-Schein without 4207", 46, "x", {}, 0, 102},
        {"early detection 3 with 4204", 48, "3", {{"4204", "010194"}}, 315},
        {"early detection 2 with 4204", 48, "2", {{"4204", "010194"}}},
        {"early detection 1 without dates", 48, "1"},
        {"emergency 43 with 4205", 49, "43", {{"4205", "010194"}}, 316},
        {"kind 42 with 4205", 49, "42", {{"4205", "010194"}}},
        {"card and insured number", 55, "x", {{"3105", "123"}, {"4108", "1"}}},
        {"card without insured number", 55, "x", {{"4108", "1"}}, 401},
        {"card valid date", 56, "x", {{"4110", "1294"}}},
        {"no card valid date", 56, "x", {}, 402},
        {"card read in the quarter", 57, "150294", {{"4101", "194"}}},
        {"card read in the next quarter", 57, "150494", {{"4101", "194"}}},
        {"card read two quarters on", 57, "150794", {{"4101", "194"}}, 403},
        {"card read without a quarter", 57, "150294", {}, 403},
        {"delivery date", 58, "x", {{"4206", "010194"}}},
        {"no delivery date", 58, "x", {}, 404},
        {"insured number of 12 digits", 62, "x", {{"3105", "123456789012"}}},
        {"insured number with a letter", 62, "x", {{"3105", "12345678901a"}}, 408},
        {"no insured number", 62, "x", {}, 408},
        {"family member with all fields",
         63,
         "F",
         {{"3201", "A"}, {"3202", "B"}, {"3203", "C"}, {"3206", "D"}}},
        {"family member with a name only", 63, "F", {{"3201", "A"}}, 409},
        {"second character F", 63, "MF", {}, 409},
        {"member", 63, "M"},
        {"K-Schein with a diagnosis", 64, "x", {{"6101", "D"}}},
        {"K-Schein without", 64, "x", {}, 410},
        {"B-Schein without", 64, "x", {}, 0, 103},
        {"commission text", 65, "x", {{"4211", "1"}}},
        {"no commission", 65, "x", {}, 411},
        {"early detection date", 66, "x", {{"4203", "010194"}}},
        {"no early detection date", 66, "x", {}, 412},
        {"diagnosis and group", 67, "x", {{"4207", "D"}, {"4220", "G"}}},
        {"diagnosis alone", 67, "x", {{"4207", "D"}}, 413},
        {"both maternity dates", 68, "x", {{"4205", "010194"}, {"4206", "010194"}}},
        {"one maternity date", 68, "x", {{"4205", "010194"}}, 414},
        {"member with family fields", 69, "M", {{"3204", "x"}}, 415},
        {"member and family with family fields", 69, "MF", {{"3204", "x"}}},
        {"pensioner alone", 69, "R"},
        {"family with family fields", 69, "F", {{"3204", "x"}}},
    };
    // Parsed afresh, since nearly all of its rule masks are overwritten below.
    zor04::table_block block;
    ASSERT_EQ(zor04::parse_table_block(shipped_table_block(), block), zor04::TableLoad::ok);
    // Covers the rule numbers 1 to 999. The context masks, which start at index 1005 of the same
    // array, keep their values.
    for (std::size_t rule = 1; rule < 1000; ++rule) block.masks[rule] = 0xFFFFFFFF;
    auto lines = std::make_unique<zor04::line_table>();
    // Repeats the steps of run() instead of calling it, because run() takes its row from
    // format_of(), which would throw for a slot whose field has no shipped row.
    for (const Slot& c : slots) {
        std::string bytes = test_support::adt_line("8000", "0101");
        for (const auto& [field, content] : c.other_lines) bytes += test_support::adt_line(field, content);
        std::int32_t counter = 0;
        load_record(*lines, bytes, counter);
        const header_values headers{};
        // With every bit set on both sides, each rule applies, and a result of 0 means that the
        // check's own test passed.
        const RuleEnv env{block, 0xFFFFFFFF, c.record_type, *lines, headers, "20240315"};
        field_format row;
        row.field = 1;
        const auto check = zor04::rule_checks()[static_cast<std::size_t>(c.slot)];
        EXPECT_EQ(check(env, c.content, row), c.expected) << c.what;
    }
}

// Other characters, a minus sign included, are passed over and not interpreted, so "-5" gives 5.
// Leading zeros do not end the number.
TEST(RuleChecks, ScanFirstNumberFindsTheFirstPositiveNumber) {
    EXPECT_EQ(zor04::scan_first_number("A123"), 123);
    EXPECT_EQ(zor04::scan_first_number("-5"), 5);
    EXPECT_EQ(zor04::scan_first_number("0005"), 5);
    // Zero is not a positive number, so the scan ends without a find and returns 0, just as for
    // empty text. A caller cannot tell the two apart.
    EXPECT_EQ(zor04::scan_first_number("00"), 0);
    EXPECT_EQ(zor04::scan_first_number(""), 0);
}

TEST(RuleChecks, FieldContentIsTheFirstLinesOfThatFieldCutTo29Characters) {
    auto lines = std::make_unique<zor04::line_table>();
    std::int32_t counter = 0;
    // The record holds one content longer than the limit and field 3102 twice, with different
    // contents, so that the result shows which line is taken.
    load_record(*lines,
                test_support::adt_line("8000", "0101") +
                    test_support::adt_line("3101", std::string(40, 'x')) +
                    test_support::adt_line("3102", " Anna ") + test_support::adt_line("3102", "Eva"),
                counter);
    EXPECT_EQ(zor04::get_field_content(*lines, 3101), std::string(29, 'x'));
    EXPECT_EQ(zor04::get_field_content(*lines, 3102), " Anna ");  // as read, blanks included
    // A field that the record lacks gives empty text, not an error.
    EXPECT_EQ(zor04::get_field_content(*lines, 3103), "");
    EXPECT_EQ(zor04::get_field_content(*lines, 8000), "0101");
}

}  // namespace
}  // namespace zor04_test
