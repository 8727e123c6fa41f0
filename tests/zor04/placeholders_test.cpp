/*
 * Checks what the placeholder handlers write into a form field, character by character. The
 * fixture keeps the form, practice, list and totals state that the handlers read, and a test sets
 * values there before it calls fill(). That helper looks a handler up by name in the placeholder
 * table and runs it on a field with guard characters around it. A '#' left in the result is
 * therefore a position the handler did not touch, while a blank is one it wrote. Printing a count
 * also changes the shared totals, so the order and number of fill() calls matter there.
 */
#include "zor04/placeholders.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "lib/cp437.h"

namespace zor04_test {
namespace {

using zor04::kvkey_record;

struct Placeholders : ::testing::Test {
    zor04::form_state page;
    zor04::PracticeData practice;
    zor04::ListLineState list;
    zor04::SummaryTotals totals;
    // Bound to the members above, so values a test sets after construction are seen by the next
    // fill(), and sums added by a handler show up in totals.
    zor04::PlaceholderSource source{page, practice, list, totals};

    // Fills a field of `width` inside a line of '#' through the named placeholder; returns the
    // line, so that a write outside the field shows.
    std::string fill(std::string_view name, std::size_t width) {
        // Two guard characters stand on either side of the field; the handler gets the span
        // between them.
        std::string line(width + 4, '#');
        for (const form_handler& h : zor04::placeholder_table()) {
            if (h.name == name)
                h.handler(std::span<char>(line.data() + 2, width), 0,
                          const_cast<zor04::PlaceholderSource*>(&source));
        }
        // A name that is not in the table also gives a line of '#' alone, the same result as a
        // handler that writes nothing.
        return line;
    }
};

TEST_F(Placeholders, TableHoldsTheTwentyNineNamesInOrder) {
    const char* names[] = {
        "d_seite", "d_datum", "d_zeit", "d_anam", "d_anum", "d_quart", "d_abrart", "d_pn",   "d_nm",  "d_q",
        "d_dat",   "d_mfr",   "d_sk",   "d_vor",  "d_kn",   "d_kg",    "d_knam",   "d_fs",   "d_M",   "d_F",
        "d_R",     "d_N",     "d_S",    "d_gesM", "d_gesF", "d_gesR",  "d_gesN",   "d_gesS", "d_pzle"};
    const auto table = zor04::placeholder_table();
    // Must stop the test on a mismatch, because the loop below indexes names by the table's size.
    ASSERT_EQ(table.size(), 29u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, names[i]);
        EXPECT_NE(table[i].handler, nullptr);
    }
}

TEST_F(Placeholders, PageDateTimeAndQuarter) {
    page.page = 7;
    std::copy_n("03.01.94", 9, page.date.begin());
    std::copy_n("09:41:07", 9, page.time.begin());
    // Quarters count from 1 for 1/00: 377 - 1 = 376, 376 mod 4 + 1 = 1 and 376 div 4 = 94.
    practice.billing_quarter = 377;  // 1/94
    EXPECT_EQ(fill("d_seite", 4), "##   7##");
    EXPECT_EQ(fill("d_datum", 10), "##03.01.94  ##");
    EXPECT_EQ(fill("d_datum", 5), "##03.01##");
    EXPECT_EQ(fill("d_zeit", 8), "##09:41:07##");
    EXPECT_EQ(fill("d_quart", 8), "##1 / 94  ##");
    // Before a package header names the quarter, and at the ends of a century.
    for (const auto& [quarter, text] : std::vector<std::pair<std::int16_t, std::string>>{
             {0, "0 / 00"}, {1, "1 / 00"}, {400, "4 / 99"}, {4, "4 / 00"}}) {
        // For 400, 399 gives 3 + 1 = 4 and 99; 0 is the case before any quarter is known and
        // prints as quarter 0.
        practice.billing_quarter = quarter;
        EXPECT_EQ(fill("d_quart", 6), "##" + text + "##") << quarter;
    }
    practice.billing_quarter = 377;
    practice.billing_quarter = 1;  // 1/00
    // One quarter before 1/00 wraps to the end of the century, 4/99, unlike a billing quarter of
    // 0, which d_quart prints as 0 / 00.
    list.current_case.set_quarter_offset(-1);
    EXPECT_EQ(fill("d_q", 4), "##4/99##");
}

TEST_F(Placeholders, CaseQuarterOnlyForAnotherQuarterAndNeverBeyondItsField) {
    practice.billing_quarter = 377;
    EXPECT_EQ(fill("d_q", 4), "########");  // a case of the billing quarter keeps the template
    list.current_case.set_quarter_offset(-1);
    EXPECT_EQ(fill("d_q", 4), "##4/93##");
    // Four characters are written and the rest of the field stays as it was; d_quart fills its
    // rest with blanks instead.
    EXPECT_EQ(fill("d_q", 6), "##4/93####");
    EXPECT_EQ(fill("d_q", 2), "##4/##");
}

TEST_F(Placeholders, PracticeFieldsWriteBlanksForZeroBytesAndStopAtTheirWidth) {
    std::copy_n("Dr. Huber", 9, practice.doctor_name.begin());  // the rest zero bytes
    std::copy_n("4711", 4, practice.doctor_number.begin());
    EXPECT_EQ(fill("d_anam", 12), "##Dr. Huber   ##");
    // 9 characters and 27 blanks make 36 written bytes; the last 4 of the 40 keep the template.
    EXPECT_EQ(fill("d_anam", 40), "##Dr. Huber" + std::string(27, ' ') + "######");
    EXPECT_EQ(fill("d_anum", 22), "##4711" + std::string(16, ' ') + "####");
}

TEST_F(Placeholders, CaseFields) {
    kvkey_record& k = list.current_case;
    k.bytes.fill(' ');
    const std::string name = "Meier               Hans              ";
    std::copy(name.begin(), name.end(), k.bytes.begin() + 9);
    k.bytes[12] = 0;  // a zero byte inside the name part
    list.key_width = 9;
    k.set_number(12);
    // 1957 had no 29 February, yet the date comes back unchanged below: packing keeps day, month
    // and year as given.
    k.set_birth_date(zor04::pack_birth_date("290257"));
    // The status sits in the low four bits below the type: 2 prints as F, and 0 further down as R.
    k.set_type_status(101 * 16 + 2);
    k.set_case_subtype(7);
    k.set_early_detection(true);
    EXPECT_EQ(fill("d_nm", 10), "##Mei r     ##");
    // The name part runs from key byte 9 to 53: 45 bytes, the rest of the field keeps the template.
    EXPECT_EQ(fill("d_nm", 60), "##" + std::string("Mei r               Hans              ") +
                                    std::string(7, ' ') + std::string(17, '#'));
    EXPECT_EQ(fill("d_pn", 4), "##12  ##");
    EXPECT_EQ(fill("d_dat", 8), "##29.02.57##");
    EXPECT_EQ(fill("d_mfr", 1), "##F##");
    EXPECT_EQ(fill("d_sk", 10), "##Belschein ##");
    EXPECT_EQ(fill("d_vor", 3), "##ja###");
    k.set_birth_date(0);
    k.set_type_status(101 * 16);
    k.set_early_detection(false);
    EXPECT_EQ(fill("d_dat", 8), "##        ##");
    EXPECT_EQ(fill("d_mfr", 1), "##R##");
    EXPECT_EQ(fill("d_vor", 2), "######");
    list.sort_variant = 3;
    EXPECT_EQ(fill("d_abrart", 22), "##" + std::string("Sonstige Kostenträger "_cp437.view()) + "##");
}

TEST_F(Placeholders, InsurerNumberGroupNameAndPageCounter) {
    // The last two decimal digits are the group and the rest is the insurer number, so 123401
    // splits into 01234 and 01.
    list.insurer.set_kasse_key(1234 * 100 + 1);
    EXPECT_EQ(fill("d_kn", 5), "##01234##");
    EXPECT_EQ(fill("d_kg", 2), "##01##");
    // An insurer with no name: blanks, not zero bytes.
    EXPECT_EQ(fill("d_knam", 6), "##      ##");
    page.insurer_page = 3;
    EXPECT_EQ(fill("d_fs", 3), "##  3##");
}

TEST_F(Placeholders, CountsOfTheSummaryKindAndTheirTotals) {
    list.summary_kind = zor04::kind_stationary;
    list.insurer.set_count(zor04::kind_stationary, zor04::count_m, 5);
    list.insurer.set_count(zor04::kind_stationary, zor04::count_r, 1);
    list.insurer.set_count(zor04::kind_stationary, zor04::count_n, 1);
    list.insurer.set_count(zor04::kind_ambulant, zor04::count_m, 100);  // another kind: not shown
    EXPECT_EQ(fill("d_M", 3), "##  5##");
    EXPECT_EQ(fill("d_F", 3), "##  0##");
    EXPECT_EQ(fill("d_N", 3), "##  1##");
    // The counts set for this kind add up to 7, but the sum shown is 6: R and N do not both go
    // into it.
    EXPECT_EQ(fill("d_S", 3), "##  6##");
    EXPECT_EQ(fill("d_M", 3), "##  5##");
    // Each count added to its total as it was printed, M twice; R was not printed.
    using Sums = std::array<std::int32_t, 5>;
    // The order is M, F, R, N, S; M holds 5 + 5 = 10.
    EXPECT_EQ(totals.sum, (Sums{10, 0, 0, 1, 6}));
    totals.sum = {12, 0, 3, 3, 10};
    EXPECT_EQ(fill("d_gesM", 4), "##  12##");
    EXPECT_EQ(fill("d_gesR", 4), "##   3##");
    EXPECT_EQ(fill("d_gesS", 4), "##  10##");
    EXPECT_EQ(fill("d_gesF", 4), "##   0##");
    EXPECT_EQ(totals.sum, (Sums{12, 0, 3, 3, 10}));  // printing a total adds nothing
}

TEST_F(Placeholders, ProtocolLine) {
    // 15 characters and the terminating zero, which ends the text: the field is filled up with 5
    // blanks.
    std::copy_n("(12) Feld fehlt", 16, page.protocol_line.begin());
    EXPECT_EQ(fill("d_pzle", 20), "##(12) Feld fehlt     ##");
}

}  // namespace
}  // namespace zor04_test
