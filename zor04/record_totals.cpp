/*
 * Compares the totals that the data announces with those counted while its records are checked,
 * and finishes each record once its lines are through. The counters live in ctx.state: a case is
 * reset by begin_case, must get its status and insurer row while its lines are checked, and is
 * added up by end_record through count_case, so that record 0023 can compare the sums.
 * check_one_record calls end_record after the last line but before check_field_presence, so
 * messages about missing fields come later. A clean result is therefore only noted at 0023 and
 * reported by a separate call to report_clean_check.
 */
#include "zor04/record_totals.h"

#include <array>
#include <string_view>

#include "lib/screen.h"
#include "lib/text.h"
#include "zor04/field_checks.h"
#include "zor04/field_handlers.h"
#include "zor04/main_screen.h"
#include "zor04/placeholders.h"
#include "zor04/record.h"
#include "zor04/report.h"

namespace zor04 {
namespace {

namespace msg {
inline constexpr int kind_cases = 3;           // Abrechnungsart '%s' - Fallzahlen IST : %d SOLL : %d
inline constexpr int checked_clean = 25;       // Daten ohne Fehler geprüft
inline constexpr int insurer_cases = 31;       // Kasse Nr. '%s' - Fallzahlen IST : %d SOLL : %d
inline constexpr int ktug_missing = 37;        // Kostenträgeruntergruppe zu Kasse Nr. %ld fehlt
inline constexpr int kind_insurers = 42;       // Abrechnungsart '%s' - Kassenzahl IST : %d SOLL : %d
inline constexpr int insurer_incomplete = 48;  // Unvollständiger Kassensatz, Feld '%s' fehlt
}  // namespace msg

// Billing kinds count from 1, so entry 0 stays empty and the loops below start at 1.
constexpr std::array<std::string_view, billing_kinds + 1> kind_names{"", "RVO", "EKK", "SKT"};
constexpr int doctor_name_width = practice_name_width;
constexpr int doctor_number_width = practice_number_width;

void check_billing_kind_cases(CheckContext& ctx) {
    for (int k = 1; k <= billing_kinds; ++k) {
        const BillingKindTotals& t = ctx.state.kinds[static_cast<std::size_t>(k)];
        if (t.ist_cases != t.soll_cases)
            report_message(ctx.reporter, msg::kind_cases,
                           {kind_names[static_cast<std::size_t>(k)], t.ist_cases, t.soll_cases});
    }
}

void check_billing_kind_insurers(CheckContext& ctx) {
    for (int k = 1; k <= billing_kinds; ++k) {
        const BillingKindTotals& t = ctx.state.kinds[static_cast<std::size_t>(k)];
        if (t.ist_insurers != t.soll_insurers) {
            report_message(ctx.reporter, msg::kind_insurers,
                           {kind_names[static_cast<std::size_t>(k)], t.ist_insurers, t.soll_insurers});
        }
    }
}

// The counters are summed over all statuses of an insurer before they are compared, so a
// difference shows only in the insurer's total: 3 and 1 counted against 2 and 2 announced gives 4
// on both sides and no message.
void check_insurer_case_counts(CheckContext& ctx) {
    const InsurerTable& t = ctx.state.insurers;
    for (int i = 0; i < t.count; ++i) {
        const insurer_row& row = t.rows[static_cast<std::size_t>(i)];
        std::int16_t ist = 0;
        std::int16_t soll = 0;
        for (const InsurerCounts& c : row.counts) {
            ist = static_cast<std::int16_t>(ist + c.ist_ambulant + c.ist_stationary);
            soll = static_cast<std::int16_t>(soll + c.soll);
        }
        if (ist != soll) {
            std::array<char, 24> text{};
            report_message(ctx.reporter, msg::insurer_cases,
                           {format_insurer_number(text, row.kasse_key), ist, soll});
        }
    }
}

// Message 48 for every insurer field of record 0012 that occurs less often than the most frequent one.
void check_insurer_completeness(CheckContext& ctx) {
    const FieldCounts& f = ctx.state.fields;
    const auto is_insurer_field = [](int number) {
        return number >= field::kasse_number && number <= field::kasse_subgroup;
    };
    // If 2001 occurs 5 times and 2007 only 4 times, most is 5 and 2007 is reported, once however
    // many are lacking. With no insurer field in the record most stays 0 and nothing is reported.
    std::int16_t most = 0;
    for (std::size_t i = 0; i < f.list->rows.size(); ++i) {
        if (is_insurer_field(f.list->rows[i].field)) most = std::max(most, f.counts[i]);
    }
    for (std::size_t i = 0; i < f.list->rows.size(); ++i) {
        const record_field_entry& row = f.list->rows[i];
        if (is_insurer_field(row.field) && f.counts[i] < most) {
            report_message(ctx.reporter, msg::insurer_incomplete, {get_field_name(ctx.tables, row.field)});
        }
    }
}

}  // namespace

void begin_case(CheckContext& ctx, int record_type) {
    CaseState& c = ctx.state.current_case;
    c.case_quarter_code = 0;
    c.stationary = record_type == record_type::b_schein;
    // Status and row start at -1 so that a case whose lines supply neither is left out by
    // count_case instead of being added to the previous case's insurer.
    c.status = -1;
    ctx.state.insurers.current = -1;
}

void count_case(CheckContext& ctx) {
    insurer_row* row = current_row(ctx.state.insurers);
    const CaseState& c = ctx.state.current_case;
    if (row == nullptr || c.status < 0) return;
    // The status is the index into the row's counters, so the test for a negative one has to come
    // first.
    InsurerCounts& counts = row->counts[static_cast<std::size_t>(c.status)];
    if (c.stationary)
        ++counts.ist_stationary;
    else
        ++counts.ist_ambulant;
}

namespace {

// The end of a case record: its repeated dates, then its count into its insurer's row.
void end_case(CheckContext& ctx) {
    check_duplicate_dates(ctx);
    count_case(ctx);
}

}  // namespace

void end_record(CheckContext& ctx, int record_type) {
    switch (record_type) {
        case record_type::practice:
            show_practice_mask(ctx);
            break;
        case record_type::insurers: {
            const insurer_row* last = current_row(ctx.state.insurers);
            // Looks only at the row still current when the record ends. The division drops the
            // last two decimal digits of the key, so 1234500 is printed as 12345.
            if (!ctx.state.insurers.ktug_seen && last != nullptr)
                report_message(ctx.reporter, msg::ktug_missing, {last->kasse_key / 100});
            check_billing_kind_insurers(ctx);
            check_insurer_completeness(ctx);
            index_insurers(ctx.state.insurers);
            break;
        }
        case record_type::package_trailer:
            // Both comparisons must run before clean_pending is set, because a mismatch raises
            // message_count and so rules out message 25.
            check_billing_kind_cases(ctx);
            check_insurer_case_counts(ctx);
            // Message 25 waits until the closing 0021 has been checked as well.
            ctx.state.clean_pending = ctx.reporter.message_count == 0;
            // check_line has left message_line at the record's last line; it is kept here because
            // the lines of the next record overwrite it.
            ctx.state.clean_line = ctx.position.message_line;
            break;
        default:
            break;
    }
    // Case types have no branch in the switch and are finished here: 101 is above the limit of
    // 100, 23 is not.
    if (record_type > record_type::last_non_case) end_case(ctx);
}

void report_clean_check(CheckContext& ctx) {
    // The count is tested again because check_field_presence and the records after 0023 may have
    // reported something since the flag was set.
    if (!ctx.state.clean_pending || ctx.reporter.message_count != 0) return;
    ctx.state.clean_pending = false;
    const std::int16_t type = ctx.record.type;
    // The heading is chosen by the record type, so 0023 is put in for the two calls and the real
    // type restored afterwards. Types up to 99 take nothing from the record's lines, which no
    // longer need to be those of 0023.
    ctx.record.type = record_type::package_trailer;
    ctx.position.message_line = ctx.state.clean_line;
    // Number 0 prints and counts nothing; it only makes the next message print a new heading.
    report_message(ctx.reporter, 0);
    report_message(ctx.reporter, msg::checked_clean);
    ctx.record.type = type;
}

void fill_practice_mask(const CheckState& state, PracticeMask& mask) {
    // The kept texts are read up to their terminating zero, so they must be terminated.
    copy_padded(mask.name, std::string_view(state.doctor_name.data()));
    copy_padded(mask.number, std::string_view(state.doctor_number.data()));
}

void show_practice_mask(CheckContext& ctx) {
    PracticeMask mask;
    fill_practice_mask(ctx.state, mask);
    // The mask arrays are filled to their full width without a terminator, so the views take their
    // length from the array size.
    const std::string_view name(mask.name.data(), mask.name.size());
    const std::string_view number(mask.number.data(), mask.number.size());
    print_field_at(doctor_column, doctor_name_row, name, doctor_name_width, attr::normal);
    print_field_at(doctor_column, doctor_number_row, number, doctor_number_width, attr::normal);
    keep_text(ctx.practice.doctor_name, name, doctor_name_width);
    keep_text(ctx.practice.doctor_number, number, doctor_number_width);
}

}  // namespace zor04
