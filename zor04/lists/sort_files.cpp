// The sorts of the work files: the insurers by insurer key, the case keys by their key text (writing
// one name record per key and numbering the keys within each group), and the name records by name.
#include <algorithm>
#include <new>

#include "lib/german.h"
#include "lib/sort.h"
#include "lib/video.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

static_assert(sizeof(kvkey_record) == key_record_size && sizeof(nmkey_record) == name_record_size &&
              sizeof(kasse_record) == insurer_record_size);

namespace {

template <class Record>
std::span<const char> bytes_of(std::span<const Record> records) {
    return {reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record)};
}

// The read callback over a work file: whole records from its current position; a failed read is a
// failure of the sort, never a short input.
auto reader_of(host::File& file, std::size_t record_size) {
    return [&file, record_size](std::span<char> buffer, int n) -> int {
        const std::size_t want = static_cast<std::size_t>(n) * record_size;
        const std::size_t got = file.read(buffer.first(std::min(want, buffer.size())));
        if (file.error()) return -1;
        return static_cast<int>(got / record_size);
    };
}

// The write callback that puts the sorted records back from the start of the file. Each batch is
// flushed, so that a short write fails the sort at the batch that was lost.
auto rewriter_of(host::File& file, std::size_t record_size) {
    return [&file, record_size, first = true](std::span<const char> buffer, int n) mutable -> int {
        if (first && !file.seek(0)) return 0;
        first = false;
        const std::size_t count = static_cast<std::size_t>(n) * record_size;
        return file.write(buffer.first(count)) && file.flush() ? n : 0;
    };
}

// The folded comparison of the first 58 bytes. Bytes that are equal fold equal, so the comparison
// starts where the two first differ (most keys share their quarter, insurer and status).
int compare_key_prefix(const char* a, const char* b) {
    const auto differ = std::mismatch(a, a + key_text_size, b);
    if (differ.first == a + key_text_size) return 0;
    const auto equal = static_cast<std::size_t>(differ.first - a);
    return compare_folded_din(differ.first, differ.second, key_text_size - equal);
}

// Sorts a whole work file; an empty one needs no sort. A failure ends the run with message 53.
void sort_file(ListRun& run, WorkFile& work, std::uint16_t record_size, const sort_callbacks& callbacks,
               int write_message) {
    if (!work.file.flush()) list_fatal(run, write_message);
    const std::int64_t size = work.file.size();
    if (size == 0) return;
    if (!work.file.seek(0)) list_fatal(run, list_message::sort_failed, {sort_read_failed});
    const int code = sort_records(record_size, callbacks);
    if (code != sort_ok) list_fatal(run, list_message::sort_failed, {code});
}

// The name record of a key: its name part from `key_width` on, the birth date as six digits over bytes
// 38-43, the key's four last bytes, its index in the sorted keys and its early-detection byte.
nmkey_record name_record_of(const kvkey_record& key, std::size_t key_width, std::uint16_t index) {
    nmkey_record name;
    std::fill_n(name.bytes.begin(), name_part_size, static_cast<std::uint8_t>(' '));
    std::copy(key.bytes.begin() + static_cast<std::ptrdiff_t>(key_width),
              key.bytes.begin() + static_cast<std::ptrdiff_t>(key_blank_size), name.bytes.begin());
    const std::array<char, 6> birth = unpack_birth_date(key.birth_date());
    std::copy(birth.begin(), birth.end(), name.bytes.begin() + name_birth_date_at);
    std::copy_n(key.bytes.begin() + key_blank_size, key_text_size - key_blank_size,
                name.bytes.begin() + name_part_size);
    name.set_key_index(index);
    name.set_early_detection_byte(key.early_detection_byte());
    return name;
}

// The output step of the key sort: one name record per key into the name file, and the keys, numbered
// within each run of equal compare prefix, back into the key file and into memory.
struct SortedKeyWriter {
    ListRun& run;
    std::vector<nmkey_record> batch;
    kvkey_record previous;
    bool first = true;
    std::uint16_t running = 0;

    int operator()(std::span<const char> buffer, int n) {
        if (first) {
            first = false;
            if (!run.keys.file.seek(0)) return 0;
            std::fill(previous.bytes.begin(), previous.bytes.end(), static_cast<std::uint8_t>(' '));
        }
        const auto count = static_cast<std::size_t>(n);
        batch.resize(count);
        const std::size_t start = run.sorted.size();
        const auto key_width = static_cast<std::size_t>(run.choice.key_width);
        const auto compare_length = static_cast<std::size_t>(run.choice.compare_length);
        for (std::size_t k = 0; k < count; ++k) {
            kvkey_record key;
            std::copy_n(buffer.data() + k * key_record_size, key_record_size,
                        reinterpret_cast<char*>(key.bytes.data()));
            batch[k] = name_record_of(key, key_width, static_cast<std::uint16_t>(start + k));

            if (!std::equal(key.bytes.begin(),
                            key.bytes.begin() + static_cast<std::ptrdiff_t>(compare_length),
                            previous.bytes.begin())) {
                running = 0;
            }
            previous = key;
            key.set_number(++running);
            run.sorted.push_back(key);
        }
        // One write for the names and one for the keys of the batch; a short one of either fails the
        // sort.
        const bool names_ok =
            run.names.file.write(bytes_of(std::span<const nmkey_record>(batch))) && run.names.file.flush();
        const bool keys_ok =
            run.keys.file.write(bytes_of(std::span<const kvkey_record>(run.sorted).subspan(start, count))) &&
            run.keys.file.flush();
        return names_ok && keys_ok ? n : 0;
    }
};

// Orders two insurer records by their insurer key, as a signed 32-bit number, ascending.
int compare_insurer_records(const char* a, const char* b) {
    kasse_record x, y;
    std::copy_n(a, 4, reinterpret_cast<char*>(x.bytes.data()));
    std::copy_n(b, 4, reinterpret_cast<char*>(y.bytes.data()));
    return x.kasse_key() < y.kasse_key() ? -1 : x.kasse_key() > y.kasse_key() ? 1 : 0;
}

}  // namespace

void sort_insurer_file(ListRun& run) {
    sort_callbacks callbacks;
    callbacks.read = reader_of(run.insurers.file, insurer_record_size);
    callbacks.write = rewriter_of(run.insurers.file, insurer_record_size);
    callbacks.compare = compare_insurer_records;
    sort_file(run, run.insurers, insurer_record_size, callbacks, list_message::insurer_write_failed);
}

void sort_work_files(ListRun& run) {
    flush_key_block(run);
    put_string("Listen werden erstellt\n");
    try {
        run.sorted.clear();
        run.sorted.reserve(run.key_count);
    } catch (const std::bad_alloc&) {
        list_fatal(run, list_message::out_of_memory);
    }
    SortedKeyWriter write_sorted_key_batch{run, {}, {}, true, 0};
    sort_callbacks keys;
    keys.read = reader_of(run.keys.file, key_record_size);
    keys.write = std::ref(write_sorted_key_batch);
    keys.compare = compare_key_prefix;
    sort_file(run, run.keys, key_record_size, keys, list_message::key_write_failed);
    write_sorted_key_batch.batch = {};

    sort_callbacks names;
    names.read = reader_of(run.names.file, name_record_size);
    names.write = rewriter_of(run.names.file, name_record_size);
    names.compare = compare_key_prefix;
    sort_file(run, run.names, name_record_size, names, list_message::key_write_failed);
}

void write_back_keys(ListRun& run) {
    if (run.sorted.empty()) return;
    if (!run.keys.file.seek(0) || !run.keys.file.write(bytes_of(std::span<const kvkey_record>(run.sorted))) ||
        !run.keys.file.flush()) {
        list_fatal(run, list_message::key_write_failed);
    }
}

}  // namespace zor04
