// The second pass over the diskette set: the practice, the insurer file, the sort definition of each
// data package and one sort key per case, into the work files.
#include <algorithm>

#include "lib/cp437.h"
#include "lib/numbers.h"
#include "lib/screen.h"
#include "lib/sort_order.h"
#include "lib/text.h"
#include "lib/video.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

namespace {

constexpr std::string_view key_file_name = "kvkey$$.$%$";
constexpr std::string_view name_file_name = "nmkey$$.$%$";
constexpr std::string_view insurer_file_name = "kasse$$.$%$";

// Key records written to the key file at once: as many as fit in 64 KB.
constexpr std::size_t key_block_records = 0xFFFF / key_record_size;

// Adds the backslash only where it is missing: both "C:\TMP" and "C:\TMP\" with "kvkey$$.$%$" give
// "C:\TMP\kvkey$$.$%$".
std::string work_path(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (path.empty() || path.back() != '\\') path += '\\';
    path += name;
    return path;
}

// The path is stored before the create, because remove_work_files deletes by path and skips a work
// file whose path is still empty.
void open_work_file(ListRun& run, WorkFile& file, std::string_view name, int message) {
    file.path = work_path(run.program.settings.work_directory.view(), name);
    file.file = host::create_private(file.path);
    if (!file.file.is_open()) list_fatal(run, message);
}

void take_practice_data(ListRun& run) {
    const line_table& lines = run.program.record.lines;
    copy_padded(run.program.practice.doctor_number, record_field(lines, field::doctor_number));
    copy_padded(run.program.practice.doctor_name, record_field(lines, field::doctor_name));
}

void append_insurer(ListRun& run, const kasse_record& record) {
    const auto* bytes = reinterpret_cast<const char*>(record.bytes.data());
    if (!run.insurers.file.write(std::span<const char>(bytes, record.bytes.size()))) {
        list_fatal(run, list_message::insurer_write_failed);
    }
}

// One insurer is spread over several lines, so its record is filled line by line and written only
// when the next insurer number turns up. The number line has to come first within an insurer, as
// it resets the record.
void build_insurer_file(ListRun& run) {
    put_string("Kassendatei wird erstellt ...\n");
    const line_table& lines = run.program.record.lines;
    kasse_record record;
    for (int i = 0; i < lines.line_count; ++i) {
        const std::string_view text = field_text(lines, i);
        switch (lines.field(i)) {
            case field::kasse_number:
                // A number line at index 0 to 2 counts as the first insurer, with nothing
                // collected before it to write.
                if (i > 2) append_insurer(run, record);
                record = kasse_record{};
                // The key leaves its two lowest decimal digits free for the subgroup, added below:
                // number 12345 with subgroup 7 gives 1234500, then 1234507. The unsigned
                // arithmetic wraps on a very large number, where a signed product would be
                // undefined.
                record.set_kasse_key(
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(leading_long(text)) * 100u));
                break;
            case field::kasse_name: {
                const std::span<std::uint8_t> name = record.name();
                // Fills the whole field: a longer name is cut, a shorter one is padded with
                // blanks.
                for (std::size_t k = 0; k < name.size(); ++k) {
                    name[k] = static_cast<std::uint8_t>(k < text.size() ? text[k] : ' ');
                }
                break;
            }
            case field::kasse_fee_schedule:
                record.set_fee_schedule(leading_int(text));
                break;
            case field::kasse_billing_kind:
                record.set_billing_kind(leading_int(text));
                break;
            case field::kasse_subgroup:
                record.set_kasse_key(
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(record.kasse_key()) +
                                              static_cast<std::uint32_t>(leading_int(text))));
                break;
            default:
                break;
        }
    }
    // The last insurer has no number line after it to trigger its write.
    append_insurer(run, record);
    put_string("Kassendatei wird sortiert ...\n");
    sort_insurer_file(run);
    put_string("Kassendatei ist erstellt ...\n");
}

// Has to run before the cases of its package, whose keys are built from the quarter and the
// definition set here. Each further package header replaces both.
void select_sort_variant(ListRun& run) {
    const line_table& lines = run.program.record.lines;
    run.program.practice.billing_quarter = billing_quarter_of(record_field(lines, field::billing_quarter));
    const std::int16_t variant = sort_variant_of(record_field(lines, field::package_split),
                                                 record_field(lines, field::package_number));
    select_sort_order(run.order, variant);
    choose_sort_definition(
        run.choice, std::span<const std::uint8_t, sort_def_at::size>(run.order.current.bytes), variant);
    // Set even when the definition turns out unusable; write_sort_key tests `valid` as well, so
    // the run ends at the first case and not at the header.
    run.choice_made = true;
    run.line.sort_variant = run.choice.sort_variant;
    run.line.key_width = run.choice.key_width;
}

void write_sort_key(ListRun& run, std::int16_t record_type) {
    // A case with no usable sort definition cannot be keyed; nor can a case beyond the last index.
    if (!run.choice_made || !run.choice.valid) report_invalid_district(run);
    // The name records hold a key's position as a 16-bit index, so the number of keys has to stay
    // bounded.
    if (run.key_count >= max_key_records) list_fatal(run, list_message::key_write_failed);
    run.key_block.emplace_back();
    build_case_key(run.program.record.lines, record_type, run.program.practice.billing_quarter, run.choice,
                   run.key_block.back());
    ++run.key_count;
    // Only full blocks are written here; the remainder stays in memory until sort_work_files
    // flushes it ahead of the key sort.
    if (run.key_block.size() == key_block_records) flush_key_block(run);
}

}  // namespace

// The district is taken before the trailing blanks are cut: "1234567  " is reported as district
// "12" and number "1234567".
void report_invalid_district(ListRun& run) {
    const auto& number = run.program.practice.doctor_number;
    std::string_view text = up_to_zero(number);
    const std::string_view district = text.substr(0, 2);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    list_fatal(run, list_message::invalid_district, {district, text});
}

// Control doesn't come back to the caller: the abort unwinds to run_lists, which then removes the
// work files. Callers therefore need no return after it.
void list_fatal(ListRun& run, int number, std::initializer_list<FormatArg> args) {
    report_fatal(run.program.reporter, number, args);
}

void flush_key_block(ListRun& run) {
    const auto* bytes = reinterpret_cast<const char*>(run.key_block.data());
    const std::size_t size = run.key_block.size() * key_record_size;
    const bool written = run.keys.file.write(std::span<const char>(bytes, size));
    // Emptied before the result is checked; clear() keeps the capacity reserved in
    // create_work_files, so the next block needs no new allocation.
    run.key_block.clear();
    if (!written) list_fatal(run, list_message::key_write_failed);
}

void create_work_files(ListRun& run) {
    run.key_block.reserve(key_block_records);
    open_work_file(run, run.keys, key_file_name, list_message::key_file_not_opened);
    open_work_file(run, run.names, name_file_name, list_message::key_file_not_opened);
    open_work_file(run, run.insurers, insurer_file_name, list_message::insurer_file_not_opened);
}

// Also works after a run that ended early: files that were not opened are not closed, and empty
// paths are skipped.
void remove_work_files(ListRun& run) {
    for (WorkFile* w : {&run.insurers, &run.keys, &run.names}) {
        if (w->file.is_open()) w->file.close();
        w->file = host::File{};
    }
    // A second loop, so that all three handles are closed before the first delete; Windows
    // normally refuses to delete a file that is still open.
    for (WorkFile* w : {&run.insurers, &run.keys, &run.names}) {
        if (!w->path.empty()) host::remove_file(w->path);
    }
}

int scan_record(ListRun& run, std::int16_t record_type) {
    switch (record_type) {
        case record_type::practice:
            take_practice_data(run);
            break;
        case record_type::insurers:
            build_insurer_file(run);
            break;
        case record_type::package_header:
            select_sort_variant(run);
            break;
        default:
            // Every type above `last_non_case` is a case and gets one key; other types not handled
            // above are passed over.
            if (record_type > record_type::last_non_case) write_sort_key(run, record_type);
            break;
    }
    return 0;
}

}  // namespace zor04
