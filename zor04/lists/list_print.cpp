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
#include "zor04/diskettes.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

namespace {

enum class CaseList { sorted = 0, linked = 1 };

// An open list form and its paging. A form without "ADZ" cannot page, so its list is one page: no feet
// between its lines and no filling at its end. An "ADZ" of 0 or less is a page size like any other: every
// line finds its page full.
struct ListPrinter {
    ListRun& run;
    print_form& form;
    bool failed = false;  // a line could not be written; nothing more is printed
    bool has_lines_per_page = false;
    int lines_per_page = 0;

    bool paging() const { return has_lines_per_page; }
    int counter() { return form_line_counter(form, -1); }

    void section(std::string_view name) {
        if (failed) return;
        if (form_print_section(form, name) == 0) return;
        // -1 also stands for a section the form does not have, which prints nothing and is no error.
        if (form.out != nullptr && form.out->error()) failed = true;
    }

    // Fills the page with "leer" up to its last line; a "leer" that prints no line ends the filling.
    void fill_page() {
        if (!paging()) return;
        for (int before = counter(); before < lines_per_page && !failed;) {
            section("leer");
            const int after = counter();
            if (after <= before) break;
            before = after;
        }
    }
};

void begin_list_pages(ListPrinter& p) {
    FormState& page = p.run.page;
    p.has_lines_per_page = start_form_pages(page, p.form);
    p.lines_per_page = page.lines_per_page;
    page.insurer_page = 1;
    page.insurer_records = static_cast<std::int32_t>(p.run.insurer_table.size());
}

void print_list_line(ListPrinter& p, bool insurer_change, CaseList list) {
    FormState& page = p.run.page;
    if (p.paging() && p.counter() >= p.lines_per_page) p.section("fuss");
    if (p.counter() == 0) {
        p.section(list == CaseList::linked ? "kkopf" : "skopf");
        p.section("kopf");
        if (!insurer_change) {
            p.section("kassf");
            ++page.insurer_page;
        }
        ++page.page;
    }
    if (insurer_change) {
        page.insurer_page = 1;
        p.section("kasse");
    }
    p.section("zle");
}

void end_list(ListPrinter& p) {
    if (p.counter() == 0) return;
    p.fill_page();
    p.section("fuss");
}

void print_summary_line(ListPrinter& p, int kind) {
    if (p.paging() && p.counter() >= p.lines_per_page) p.section("zfuss");
    if (p.counter() == 0) {
        p.section(kind == kind_stationary ? "zkopfs" : "zkopfa");
        p.section("zkopf");
        ++p.run.page.page;
    }
    p.section("zzle");
}

void end_summary(ListPrinter& p) {
    p.fill_page();
    p.section("zfussg");
}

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
        const std::int32_t k =
            bsearch_long(0, static_cast<std::int32_t>(table.size()) - 1, [&](std::int32_t i) {
                const std::int32_t have = table[static_cast<std::size_t>(i)].kasse_key();
                return kasse_key < have ? -1 : kasse_key > have ? 1 : 0;
            });
        if (table[static_cast<std::size_t>(k)].kasse_key() == kasse_key) current.at = k;
    }
    if (current.at >= 0) {
        run.line.insurer = table[static_cast<std::size_t>(current.at)];
    } else {
        run.line.insurer = InsurerRecord{};
        run.line.insurer.set_kasse_key(kasse_key);
        const std::span<std::uint8_t> name = run.line.insurer.name();
        std::fill(name.begin(), name.end(), static_cast<std::uint8_t>(' '));
    }
}

struct Seen {
    bool ambulant = false;
    bool stationary = false;
};

void count_list_case(ListRun& run, const CurrentInsurer& current, Seen& seen) {
    const KeyRecord& c = run.line.current_case;
    InsurerRecord& insurer = run.line.insurer;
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
    (kind == kind_stationary ? seen.stationary : seen.ambulant) = true;
}

// A list file of the run: its path with the data file's extension, and whether making it would
// overwrite the protocol, a data file of the set or another list.
struct ListTarget {
    std::string path;
    bool blocked = false;
};

struct ListTargets {
    ListTarget sorted;
    ListTarget linked;
    ListTarget summary;
};

// The host's name of a path, for comparing: names are found without regard to the case of A-Z.
std::string file_identity(std::string_view dos_path) {
    std::string p = host::host_path(dos_path);
    for (char& c : p) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return p;
}

ListTargets list_targets(ListRun& run) {
    const Settings& settings = run.program.settings;
    const AdtName& name = run.program.position.name;
    const std::string_view ext = name.extension();
    std::vector<std::string> taken;
    if (!settings.protocol.empty()) {
        taken.push_back(file_identity(settings.protocol.view()));
        taken.push_back(file_identity(change_extension(settings.protocol.view(), ext)));
    }
    AdtName disk = name;
    for (int n = 1; n <= std::max<int>(name.diskette_number, 1); ++n) {
        disk.diskette_number = static_cast<std::int16_t>(n);
        taken.push_back(file_identity(make_adt_file_name(disk).data()));
    }
    ListTargets targets;
    const auto settle = [&](ListTarget& target, std::string_view value) {
        if (value.empty()) return;
        target.path = change_extension(value, ext);
        const std::string id = file_identity(target.path);
        target.blocked = std::find(taken.begin(), taken.end(), id) != taken.end();
        if (!target.blocked) taken.push_back(id);
    };
    // In the order the lists are made: a later list never takes the file of an earlier one.
    settle(targets.sorted, settings.sorted_list.view());
    settle(targets.linked, settings.linked_list.view());
    settle(targets.summary, settings.case_summary.view());
    return targets;
}

// Deletes an older list of that name; never a file that another output of the run owns.
void prepare_list_file(const ListTarget& target) {
    if (!target.path.empty() && !target.blocked) host::remove_file(target.path);
}

void show_list_failed(const ListTarget& target) {
    window_printf("Liste %s läßt sich nicht erstellen\n"_cp437.view(), {target.path});
}

// Prints one case list; 1 when the Sortierliste printed a linked follower, 0 otherwise, -1 when the
// list could not be made.
int print_case_list(ListRun& run, CaseList list, const ListTarget& target, Seen& seen) {
    if (target.path.empty()) return 0;
    if (target.blocked) return -1;
    host::File file = host::open_file(target.path, host::Mode::create_update, true);
    if (!file.is_open()) return -1;
    std::unique_ptr<print_form> form =
        form_open(run.program.settings.form.view(), placeholder_table(), nullptr, file, &run.source);
    if (!form) return -1;

    ListPrinter p{run, *form};
    KeyRecord group_head;  // zero bytes: the first record compares against them
    run.line.insurer = InsurerRecord{};
    CurrentInsurer current;
    begin_list_pages(p);
    const auto compare_length = static_cast<std::ptrdiff_t>(run.choice.compare_length);
    const bool sorted_list = list == CaseList::sorted;
    int result = 0;
    std::uint16_t running = 0;
    for (KeyRecord& record : run.sorted) {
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
        // The followers of a linked run, with the head's number; at most every record once.
        std::size_t steps = 0;
        for (std::uint16_t next = record.next();
             next != no_record && next < run.sorted.size() && steps < run.sorted.size(); ++steps) {
            KeyRecord& follower = run.sorted[next];
            if (sorted_list) {
                follower.set_number(running);
                result = 1;
            }
            run.line.current_case = follower;
            print_list_line(p, false, list);
            next = follower.next();
        }
    }
    if (sorted_list) write_back_insurer(run, current);
    end_list(p);
    const bool failed = p.failed;
    const bool closed = form_close(std::move(form)) == 0 && file.close();
    return failed || !closed ? -1 : result;
}

// Prints one case summary into the open summary file; false when it could not be written.
bool print_case_summary(ListRun& run, int kind, host::File& file) {
    run.line.totals = {};
    std::unique_ptr<print_form> form =
        form_open(run.program.settings.form.view(), placeholder_table(), nullptr, file, &run.source);
    if (!form) return false;
    ListPrinter p{run, *form};
    run.line.insurer = InsurerRecord{};
    run.line.summary_kind = kind;
    begin_list_pages(p);
    p.lines_per_page -= 2;
    run.page.lines_per_page = static_cast<std::int16_t>(p.lines_per_page);
    for (const InsurerRecord& insurer : run.insurer_table) {
        if (p.failed) break;
        run.line.insurer = insurer;
        if (insurer.count(kind, count_m) != 0 || insurer.count(kind, count_f) != 0 ||
            insurer.count(kind, count_r) != 0) {
            print_summary_line(p, kind);
        }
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
    run.insurer_table.assign(static_cast<std::size_t>(size) / insurer_record_size, InsurerRecord{});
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
        show_list_failed(targets.sorted);
        return false;
    }
    if (!targets.sorted.path.empty()) {
        write_back_keys(run);
        write_back_insurers(run);
    }
    if (sorted == 1) {
        put_string("Klammerliste wird erstellt ...\n");
        if (print_case_list(run, CaseList::linked, targets.linked, seen) < 0) {
            show_list_failed(targets.linked);
            return false;
        }
    }
    if (targets.summary.path.empty()) return true;
    host::File file;
    if (!targets.summary.blocked)
        file = host::open_file(targets.summary.path, host::Mode::create_update, true);
    if (!file.is_open()) {
        show_list_failed(targets.summary);
        return false;
    }
    bool ok = true;
    if (seen.ambulant) {
        put_string("Fallzusammenstellung (ambulant) wird erstellt ...\n");
        ok = print_case_summary(run, kind_ambulant, file);
    }
    if (ok && seen.stationary) {
        put_string("Fallzusammenstellung (stationär) wird erstellt ...\n"_cp437.view());
        ok = print_case_summary(run, kind_stationary, file);
    }
    if (!file.close()) ok = false;
    if (!ok) {
        show_list_failed(targets.summary);
        return false;
    }
    put_string("Alle Listen sind erstellt.\n");
    return true;
}

}  // namespace zor04
