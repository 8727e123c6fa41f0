// The printing of the lists through the form file: the Sortierliste (every case in key order, linked
// followers right after their head, counted per insurer), the Klammerliste (the linked runs only) and
// the case summaries per insurer, ambulant and stationary, with their page and insurer heads.
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "lib/cp437.h"
#include "lib/form.h"
#include "lib/services.h"
#include "lib/video.h"
#include "zor04/lists/list_files.h"
#include "zor04/lists/list_pages.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

namespace {

// The insurer whose cases are being listed: its place in the insurer table, or none for a case whose
// insurer the insurer records do not name.
struct CurrentInsurer {
    std::ptrdiff_t at = -1;
};

void write_back_insurer(ListRun& run, const CurrentInsurer& current) {
    if (current.at < 0 || run.line.insurer.kasse_key() == 0) return;
    run.insurer_table[static_cast<std::size_t>(current.at)] = run.line.insurer;
}

// Makes the insurer of `kasse_key` current. An insurer that the insurer records do not name is shown
// under its own number with a blank name, and its cases count nowhere.
void load_case_insurer(ListRun& run, CurrentInsurer& current, std::int32_t kasse_key, CaseList list) {
    if (list == CaseList::sorted) write_back_insurer(run, current);
    const auto& table = run.insurer_table;
    current.at = -1;
    if (!table.empty()) {
        const auto compare_insurer_at = [&](std::int32_t i) {
            const std::int32_t have = table[static_cast<std::size_t>(i)].kasse_key();
            return kasse_key < have ? -1 : kasse_key > have ? 1 : 0;
        };
        const std::int32_t k =
            bsearch_long(0, static_cast<std::int32_t>(table.size()) - 1, compare_insurer_at);
        if (table[static_cast<std::size_t>(k)].kasse_key() == kasse_key) current.at = k;
    }
    if (current.at >= 0) {
        run.line.insurer = table[static_cast<std::size_t>(current.at)];
    } else {
        run.line.insurer = kasse_record{};
        run.line.insurer.set_kasse_key(kasse_key);
        const std::span<std::uint8_t> name = run.line.insurer.name();
        std::fill(name.begin(), name.end(), static_cast<std::uint8_t>(' '));
    }
}

// Which kinds of case the Sortierliste counted for an insurer of the insurer records.
struct Seen {
    bool ambulant_seen = false;
    bool stationary_seen = false;
};

void count_list_case(ListRun& run, const CurrentInsurer& current, Seen& seen) {
    const kvkey_record& c = run.line.current_case;
    kasse_record& insurer = run.line.insurer;
    const std::uint8_t subtype = c.case_subtype();
    const int kind =
        subtype == subtype_bed_case || subtype == subtype_referral_order ? kind_stationary : kind_ambulant;
    const std::uint8_t status = c.status_bits();
    const int column = status == status_bit::member   ? count_m
                       : status == status_bit::family ? count_f
                                                      : count_r;
    const auto bump = [&](int col) {
        insurer.set_count(kind, col, static_cast<std::uint16_t>(insurer.count(kind, col) + 1));
    };
    bump(column);
    if (c.quarter_offset() < 0) bump(count_n);
    if (current.at < 0) return;  // an insurer of no insurer record takes no part in the summaries
    (kind == kind_stationary ? seen.stationary_seen : seen.ambulant_seen) = true;
}

// Prints the followers of a linked run right after its head; in the Sortierliste they take the head's
// number. True when the Sortierliste printed one. Each record is followed at most once, whatever the
// links say.
bool print_followers(ListRun& run, ListPrinter& p, const kvkey_record& head, CaseList list,
                     std::uint16_t number) {
    const bool sorted_list = list == CaseList::sorted;
    bool printed = false;
    std::size_t steps = 0;
    for (std::uint16_t next = head.next();
         next != no_record && next < run.sorted.size() && steps < run.sorted.size(); ++steps) {
        kvkey_record& follower = run.sorted[next];
        if (sorted_list) {
            follower.set_number(number);
            printed = true;
        }
        run.line.current_case = follower;
        print_list_line(p, false, list);
        next = follower.next();
    }
    return printed;
}

// Prints one case list; 1 when the Sortierliste printed a linked follower, 0 otherwise, -1 when the
// list could not be made.
int print_case_list(ListRun& run, CaseList list, const ListTarget& target, Seen& seen) {
    if (target.path.empty()) return 0;
    if (target.blocked || reaches_earlier_file(target)) return -1;
    host::File file = host::open_file(target.path, host::Mode::create_update, true);
    if (!file.is_open()) return -1;
    std::unique_ptr<print_form> form =
        open_placeholder_form(run.program.settings.form.view(), file, run.source);
    if (!form) {
        drop_list_file(target, file);
        return -1;
    }

    ListPrinter p{run, *form};
    kvkey_record group_head;  // zero bytes: the first record compares against them
    run.line.insurer = kasse_record{};
    CurrentInsurer current;
    begin_list_pages(p);
    const auto compare_length = static_cast<std::ptrdiff_t>(run.choice.compare_length);
    const bool sorted_list = list == CaseList::sorted;
    int result = 0;
    std::uint16_t running = 0;
    for (kvkey_record& record : run.sorted) {
        if (p.failed) break;
        const std::uint8_t position = record.position();
        if (sorted_list ? position >= 2 : position != 1) continue;
        bool insurer_change = false;
        if (!std::equal(record.bytes.begin(), record.bytes.begin() + compare_length,
                        group_head.bytes.begin())) {
            group_head = record;
            running = 0;
            if (record.kasse_key() != run.line.insurer.kasse_key()) {
                insurer_change = true;
                load_case_insurer(run, current, record.kasse_key(), list);
            }
        }
        if (sorted_list) {
            record.set_number(++running);
            run.line.current_case = record;
            count_list_case(run, current, seen);
        }
        run.line.current_case = record;
        print_list_line(p, insurer_change, list);
        if (print_followers(run, p, record, list, running)) result = 1;
    }
    if (sorted_list) write_back_insurer(run, current);
    end_list(p);
    const bool failed = p.failed;
    const bool closed = form_close(std::move(form)) == 0 && file.close();
    if (failed || !closed) {
        drop_list_file(target, file);
        return -1;
    }
    return result;
}

// Prints one case summary into the open summary file; false when it could not be written.
bool print_case_summary(ListRun& run, int kind, host::File& file) {
    std::unique_ptr<print_form> form =
        open_placeholder_form(run.program.settings.form.view(), file, run.source);
    if (!form) return false;
    ListPrinter p{run, *form};
    run.line.insurer = kasse_record{};
    begin_summary_pages(p, kind);
    for (const kasse_record& insurer : run.insurer_table) {
        if (p.failed) break;
        run.line.insurer = insurer;
        if (insurer.cases(kind) != 0) print_summary_line(p);
    }
    end_summary(p);
    const bool failed = p.failed;
    form_close(std::move(form));
    return !failed && file.flush();
}

// Reads the sorted insurer file whole for the lists.
void load_insurer_table(ListRun& run) {
    host::File& file = run.insurers.file;
    const std::int64_t size = file.size();
    if (size < 0 || !file.seek(0)) list_fatal(run, list_message::insurer_write_failed);
    run.insurer_table.assign(static_cast<std::size_t>(size) / insurer_record_size, kasse_record{});
    const std::size_t bytes = run.insurer_table.size() * insurer_record_size;
    auto* data = reinterpret_cast<char*>(run.insurer_table.data());
    if (file.read(std::span<char>(data, bytes)) != bytes) list_fatal(run, list_message::insurer_write_failed);
}

// Writes the insurers with their counts back into the insurer file (message 52 when that fails).
void write_back_insurers(ListRun& run) {
    host::File& file = run.insurers.file;
    const auto* data = reinterpret_cast<const char*>(run.insurer_table.data());
    const std::size_t bytes = run.insurer_table.size() * insurer_record_size;
    if (!file.seek(0) || !file.write(std::span<const char>(data, bytes)) || !file.flush()) {
        list_fatal(run, list_message::insurer_write_failed);
    }
}

// Both case summaries, the ambulant one and then the stationary one, into the one summary file, each
// only when the Sortierliste counted such cases; false when the file could not be made or written.
bool print_case_summaries(ListRun& run, const ListTarget& target, const Seen& seen) {
    host::File file;
    if (!target.blocked && !reaches_earlier_file(target))
        file = host::open_file(target.path, host::Mode::create_update, true);
    if (!file.is_open()) return false;
    bool ok = true;
    if (seen.ambulant_seen) {
        put_string("Fallzusammenstellung (ambulant) wird erstellt ...\n");
        ok = print_case_summary(run, kind_ambulant, file);
    }
    if (ok && seen.stationary_seen) {
        put_string("Fallzusammenstellung (stationär) wird erstellt ...\n"_cp437.view());
        ok = print_case_summary(run, kind_stationary, file);
    }
    const bool whole = file.close() && ok;
    if (!whole) drop_list_file(target, file);
    return whole;
}

}  // namespace

bool make_lists(ListRun& run) {
    put_string("Sortierliste wird erstellt ...\n");
    Seen seen;
    load_insurer_table(run);
    const ListTargets targets = list_targets(run);
    prepare_list_file(targets.sorted);
    prepare_list_file(targets.summary);
    prepare_list_file(targets.linked);

    const int sorted = print_case_list(run, CaseList::sorted, targets.sorted, seen);
    if (sorted < 0) {
        show_list_failed(run.program.reasons, targets.sorted);
        return false;
    }
    if (!targets.sorted.path.empty()) {
        write_back_keys(run);
        write_back_insurers(run);
    }
    if (sorted == 1) {
        put_string("Klammerliste wird erstellt ...\n");
        if (print_case_list(run, CaseList::linked, targets.linked, seen) < 0) {
            show_list_failed(run.program.reasons, targets.linked);
            return false;
        }
    }
    if (targets.summary.path.empty()) return true;  // without a summary file, nothing more is said
    if (!print_case_summaries(run, targets.summary, seen)) {
        show_list_failed(run.program.reasons, targets.summary);
        return false;
    }
    put_string("Alle Listen sind erstellt.\n");
    return true;
}

}  // namespace zor04
