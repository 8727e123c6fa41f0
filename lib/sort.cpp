#include "lib/sort.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "lib/format.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// Paragraphs of the largest free block that stay free for the rest of the program.
constexpr std::uint32_t kept_paragraphs = 256;
constexpr std::uint32_t paragraphs_per_extra_page = 4096;
constexpr int min_pages = 3;
// A page stays below 64 KB.
constexpr std::uint32_t max_page_paragraphs = 4095;
// Pending ranges: the larger part is pushed, so 32 places cover every 32-bit count.
constexpr std::size_t range_stack_size = 32;

struct SortFailure {
    int code;
};

[[noreturn]] void sort_fail(int code) {
    throw SortFailure{code};
}

struct Slot {
    std::vector<char> buffer;
    std::int32_t page = 0;
    bool dirty = true;
};

// A new name for the temporary file, in the directory named by TMP or else the working directory. The
// host keeps it apart from every other file of the same name, so the clock alone makes it.
std::string temp_file_name() {
    const unsigned unique = host::bios_ticks() % 100000u;
    const std::string name = format_text("TEV%05u", {unique});
    const char* dir = std::getenv("TMP");
    if (dir == nullptr || *dir == '\0') return name;
    std::string path(dir);
    if (path.back() != '\\' && path.back() != '/') path.push_back('\\');
    return path + name;
}

// One sort: the caller's record size and callbacks, the memory pages and their slots, the two
// one-record buffers and the temporary file. The clean-up runs after success and failure alike.
struct sort_run {
    std::uint16_t size;
    const sort_callbacks& cb;
    std::uint32_t count = 0;
    int pages = 0;
    std::int32_t per_page = 0;
    std::size_t page_bytes = 0;
    std::array<Slot, sort_max_pages> slots;
    std::vector<char> swap;
    std::vector<char> pivot;
    host::File temp;
    std::string temp_name;

    sort_run(std::uint16_t record_size, const sort_callbacks& callbacks) : size(record_size), cb(callbacks) {}
    ~sort_run() {
        if (temp.is_open()) {
            temp.close();
            host::remove_file(temp_name);
        }
    }
    sort_run(const sort_run&) = delete;
    sort_run& operator=(const sort_run&) = delete;

    Slot& slot(int k) { return slots[static_cast<std::size_t>(k)]; }
    Slot& last_slot() { return slot(pages - 1); }
    std::int32_t page_of(std::int32_t index) const { return index / per_page; }
};

void allocate(std::vector<char>& buffer, std::size_t bytes, int code) {
    try {
        buffer.assign(bytes, '\0');
    } catch (const std::bad_alloc&) {
        sort_fail(code);
    }
}

// As many pages as the largest free block allows while 256 paragraphs stay free, at least three.
void plan_pages(sort_run& s) {
    const std::uint32_t largest = host::largest_free_paragraphs();
    const std::uint32_t free = largest > kept_paragraphs ? largest - kept_paragraphs : 0;
    std::uint32_t pages = free / paragraphs_per_extra_page + 1;
    pages = std::clamp<std::uint32_t>(pages, min_pages, sort_max_pages);
    const std::uint32_t page_paragraphs = std::min(free / pages, max_page_paragraphs);
    const std::uint32_t records = page_paragraphs * 16 / s.size;
    if (records == 0) sort_fail(sort_record_too_large);
    s.pages = static_cast<int>(pages);
    s.per_page = static_cast<std::int32_t>(records);
    s.page_bytes = records * s.size;
}

void sort_write_page(sort_run& s, const std::vector<char>& buffer, std::int32_t page) {
    if (!s.temp.seek(static_cast<std::int64_t>(page) * static_cast<std::int64_t>(s.page_bytes)))
        sort_fail(sort_temp_write_failed);
    if (!s.temp.write(std::span<const char>(buffer)) || !s.temp.flush()) sort_fail(sort_temp_write_failed);
}

void sort_read_page(sort_run& s, std::vector<char>& buffer, std::int32_t page) {
    if (!s.temp.seek(static_cast<std::int64_t>(page) * static_cast<std::int64_t>(s.page_bytes)))
        sort_fail(sort_temp_read_failed);
    if (s.temp.read(std::span<char>(buffer)) != buffer.size()) sort_fail(sort_temp_read_failed);
}

void create_temp(sort_run& s) {
    s.temp = host::create_private(s.temp_name);
    if (!s.temp) sort_fail(sort_temp_create_failed);
    // The places of the pages that stay in memory are reserved.
    for (int k = 0; k < s.pages - 1; ++k) {
        if (!s.temp.write(std::span<const char>(s.slot(0).buffer))) sort_fail(sort_temp_reserve_failed);
    }
    if (!s.temp.flush()) sort_fail(sort_temp_reserve_failed);
}

void sort_read_input(sort_run& s) {
    for (int k = 0;; ++k) {
        if (k >= s.pages) {
            if (k == s.pages) create_temp(s);
            sort_write_page(s, s.last_slot().buffer, s.last_slot().page);
            ++s.last_slot().page;
        }
        const int index = k < s.pages ? k : s.pages - 1;
        Slot& slot = s.slot(index);
        const int n = s.cb.read(std::span<char>(slot.buffer), s.per_page);
        if (n < 0 || n > s.per_page) sort_fail(sort_read_failed);
        if (n == 0) {
            // The slot still holds the previous page, which is already in the file.
            if (slot.page != index) --slot.page;
            if (s.count == 0) sort_fail(sort_no_records);
            return;
        }
        s.count += static_cast<std::uint32_t>(n);
        if (n < s.per_page) return;
    }
}

// The lowest slot that holds the page of the record, or -1.
int sort_find_page(sort_run& s, std::int32_t index) {
    const std::int32_t page = s.page_of(index);
    for (int k = 0; k < s.pages; ++k) {
        if (s.slot(k).page == page) return k;
    }
    return -1;
}

// The address of a record in slot k, which holds its page.
char* sort_record_ptr(sort_run& s, int k, std::int32_t index) {
    const auto in_page = static_cast<std::size_t>(index - s.slot(k).page * s.per_page);
    return s.slot(k).buffer.data() + in_page * s.size;
}

// Makes the record's page resident and returns its slot; the victim is the lowest slot holding
// neither the page of kept1 nor that of kept2.
int sort_page_in(sort_run& s, std::int32_t index, std::int32_t kept1, std::int32_t kept2) {
    const int found = sort_find_page(s, index);
    if (found >= 0) return found;
    const std::int32_t p1 = s.page_of(kept1);
    const std::int32_t p2 = s.page_of(kept2);
    int victim = 0;
    while (s.slot(victim).page == p1 || s.slot(victim).page == p2) ++victim;
    Slot& v = s.slot(victim);
    if (v.dirty) sort_write_page(s, v.buffer, v.page);
    sort_read_page(s, v.buffer, s.page_of(index));
    v.page = s.page_of(index);
    v.dirty = false;
    return victim;
}

// The record's address, its page brought in first.
char* resident(sort_run& s, std::int32_t index, std::int32_t kept1, std::int32_t kept2) {
    return sort_record_ptr(s, sort_page_in(s, index, kept1, kept2), index);
}

// Exchanges two records whose pages are resident.
void sort_swap(sort_run& s, std::int32_t i, std::int32_t j) {
    const int si = sort_find_page(s, i);
    const int sj = sort_find_page(s, j);
    char* a = sort_record_ptr(s, si, i);
    char* b = sort_record_ptr(s, sj, j);
    std::copy_n(a, s.size, s.swap.data());
    std::copy_n(b, s.size, a);
    std::copy_n(s.swap.data(), s.size, b);
    s.slot(si).dirty = true;
    s.slot(sj).dirty = true;
}

// Hoare's partition of lo..hi around its middle record: returns where the two scans stopped, so that
// lo..j and i..hi remain to be sorted.
std::pair<std::int32_t, std::int32_t> partition(sort_run& s, std::int32_t lo, std::int32_t hi) {
    std::int32_t i = lo;
    std::int32_t j = hi;
    const auto mid = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
    std::copy_n(resident(s, mid, lo, hi), s.size, s.pivot.data());
    do {
        // The bounds only matter for a compare callback that contradicts itself.
        for (;;) {
            const char* record = resident(s, i, j, mid);
            if (i >= hi || s.cb.compare(record, s.pivot.data()) >= 0) break;
            ++i;
        }
        for (;;) {
            const char* record = resident(s, j, i, mid);
            if (j <= lo || s.cb.compare(s.pivot.data(), record) >= 0) break;
            --j;
        }
        if (i <= j) {
            if (i != j) sort_swap(s, i, j);
            ++i;
            --j;
        }
    } while (i <= j);
    return {i, j};
}

// The smaller side is sorted first and the larger one waits on the stack, so that the stack never holds
// more than log2 of the count.
void sort_quick(sort_run& s) {
    std::array<std::pair<std::int32_t, std::int32_t>, range_stack_size> stack{};
    std::size_t depth = 0;
    stack[depth++] = {0, static_cast<std::int32_t>(s.count - 1)};
    while (depth > 0) {
        auto [lo, hi] = stack[--depth];
        while (lo < hi) {
            const auto [i, j] = partition(s, lo, hi);
            if (j - lo < hi - i) {
                if (i < hi) stack[depth++] = {i, hi};
                hi = j;
            } else {
                if (lo < j) stack[depth++] = {lo, j};
                lo = i;
            }
        }
    }
}

// The records leave in whole pages and one last partial batch.
void sort_write_output(sort_run& s) {
    const std::uint32_t full = s.count / static_cast<std::uint32_t>(s.per_page);
    std::int32_t pos = 0;
    for (std::uint32_t p = 0; p < full; ++p) {
        const int k = sort_page_in(s, pos, pos + s.per_page, pos + 2 * s.per_page);
        const int n = s.cb.write(std::span<const char>(s.slot(k).buffer), s.per_page);
        if (n != s.per_page) sort_fail(sort_write_short);
        pos += s.per_page;
    }
    const auto rest = static_cast<std::int32_t>(s.count - static_cast<std::uint32_t>(pos));
    if (rest > 0) {
        const int k = sort_page_in(s, pos, -1, -1);
        const auto bytes = static_cast<std::size_t>(rest) * s.size;
        const int n = s.cb.write(std::span<const char>(s.slot(k).buffer).first(bytes), rest);
        if (n != rest) sort_fail(sort_write_short);
    }
}

void run_sort(sort_run& s) {
    s.temp_name = temp_file_name();
    if (s.size == 0) sort_fail(sort_record_too_large);
    allocate(s.swap, s.size, sort_no_swap_buffer);
    allocate(s.pivot, s.size, sort_no_pivot_buffer);
    plan_pages(s);
    for (int k = 0; k < s.pages; ++k) {
        allocate(s.slot(k).buffer, s.page_bytes, sort_no_page_buffer);
        s.slot(k).page = k;
        s.slot(k).dirty = true;
    }
    sort_read_input(s);
    sort_quick(s);
    sort_write_output(s);
}

}  // namespace

int sort_records(std::uint16_t record_size, const sort_callbacks& callbacks) {
    sort_run run(record_size, callbacks);
    try {
        run_sort(run);
    } catch (const SortFailure& failure) {
        return failure.code;
    }
    return sort_ok;
}
