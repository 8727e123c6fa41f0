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

unsigned g_name_counter = 0;

// A new name for the temporary file, in the directory named by TMP or else the working directory.
std::string temp_file_name() {
    const unsigned unique = (host::bios_ticks() + ++g_name_counter * 7919u) % 100000u;
    const std::string name = format_text("TEV%05u", {unique});
    const char* dir = std::getenv("TMP");
    if (dir == nullptr || *dir == '\0') return name;
    std::string path(dir);
    if (path.back() != '\\' && path.back() != '/') path.push_back('\\');
    return path + name;
}

class Sorter {
  public:
    Sorter(std::uint16_t record_size, const sort_callbacks& callbacks) : size_(record_size), cb_(callbacks) {}

    ~Sorter() {
        // The clean-up runs after success and failure alike.
        if (temp_.is_open()) {
            temp_.close();
            host::remove_file(temp_name_);
        }
    }
    Sorter(const Sorter&) = delete;
    Sorter& operator=(const Sorter&) = delete;

    void run() {
        temp_name_ = temp_file_name();
        if (size_ == 0) sort_fail(sort_record_too_large);
        allocate(swap_, size_, sort_no_swap_buffer);
        allocate(pivot_, size_, sort_no_pivot_buffer);
        plan_pages();
        for (int k = 0; k < pages_; ++k) {
            allocate(slots_[static_cast<std::size_t>(k)].buffer, page_bytes_, sort_no_page_buffer);
            slots_[static_cast<std::size_t>(k)].page = k;
            slots_[static_cast<std::size_t>(k)].dirty = true;
        }
        read_input();
        quick();
        write_output();
    }

  private:
    static void allocate(std::vector<char>& buffer, std::size_t bytes, int code) {
        try {
            buffer.assign(bytes, '\0');
        } catch (const std::bad_alloc&) {
            sort_fail(code);
        }
    }

    void plan_pages() {
        const std::uint32_t largest = host::largest_free_paragraphs();
        const std::uint32_t free = largest > kept_paragraphs ? largest - kept_paragraphs : 0;
        std::uint32_t pages = free / paragraphs_per_extra_page + 1;
        pages = std::clamp<std::uint32_t>(pages, min_pages, sort_max_pages);
        const std::uint32_t page_paragraphs = std::min(free / pages, max_page_paragraphs);
        const std::uint32_t records = page_paragraphs * 16 / size_;
        if (records == 0) sort_fail(sort_record_too_large);
        pages_ = static_cast<int>(pages);
        per_page_ = static_cast<std::int32_t>(records);
        page_bytes_ = records * size_;
    }

    Slot& slot(int k) { return slots_[static_cast<std::size_t>(k)]; }
    Slot& last_slot() { return slot(pages_ - 1); }

    void write_page(const std::vector<char>& buffer, std::int32_t page) {
        if (!temp_.seek(static_cast<std::int64_t>(page) * static_cast<std::int64_t>(page_bytes_)))
            sort_fail(sort_temp_write_failed);
        if (!temp_.write(std::span<const char>(buffer)) || !temp_.flush()) sort_fail(sort_temp_write_failed);
    }

    void read_page(std::vector<char>& buffer, std::int32_t page) {
        if (!temp_.seek(static_cast<std::int64_t>(page) * static_cast<std::int64_t>(page_bytes_)))
            sort_fail(sort_temp_read_failed);
        if (temp_.read(std::span<char>(buffer)) != buffer.size()) sort_fail(sort_temp_read_failed);
    }

    void create_temp() {
        temp_ = host::create_private(temp_name_);
        if (!temp_) sort_fail(sort_temp_create_failed);
        // The places of the pages that stay in memory are reserved.
        for (int k = 0; k < pages_ - 1; ++k) {
            if (!temp_.write(std::span<const char>(slot(0).buffer))) sort_fail(sort_temp_reserve_failed);
        }
        if (!temp_.flush()) sort_fail(sort_temp_reserve_failed);
    }

    void read_input() {
        for (int k = 0;; ++k) {
            if (k >= pages_) {
                if (k == pages_) create_temp();
                write_page(last_slot().buffer, last_slot().page);
                ++last_slot().page;
            }
            const int index = k < pages_ ? k : pages_ - 1;
            Slot& s = slot(index);
            const int n = cb_.read(std::span<char>(s.buffer), per_page_);
            if (n < 0 || n > per_page_) sort_fail(sort_read_failed);
            if (n == 0) {
                // The slot still holds the previous page, which is already in the file.
                if (s.page != index) --s.page;
                if (count_ == 0) sort_fail(sort_no_records);
                return;
            }
            count_ += static_cast<std::uint32_t>(n);
            if (n < per_page_) return;
        }
    }

    std::int32_t page_of(std::int32_t index) const { return index / per_page_; }

    int find_page(std::int32_t index) {
        const std::int32_t page = page_of(index);
        for (int k = 0; k < pages_; ++k) {
            if (slot(k).page == page) return k;
        }
        return -1;
    }

    char* record_ptr(std::int32_t index) {
        const int k = find_page(index);
        return slot(k).buffer.data() + static_cast<std::size_t>(index % per_page_) * size_;
    }

    int page_in(std::int32_t index, std::int32_t kept1, std::int32_t kept2) {
        const int found = find_page(index);
        if (found >= 0) return found;
        const std::int32_t p1 = page_of(kept1);
        const std::int32_t p2 = page_of(kept2);
        int victim = 0;
        while (slot(victim).page == p1 || slot(victim).page == p2) ++victim;
        Slot& v = slot(victim);
        if (v.dirty) write_page(v.buffer, v.page);
        read_page(v.buffer, page_of(index));
        v.page = page_of(index);
        v.dirty = false;
        return victim;
    }

    void swap_records(std::int32_t i, std::int32_t j) {
        char* a = record_ptr(i);
        char* b = record_ptr(j);
        std::copy_n(a, size_, swap_.data());
        std::copy_n(b, size_, a);
        std::copy_n(swap_.data(), size_, b);
        slot(find_page(i)).dirty = true;
        slot(find_page(j)).dirty = true;
    }

    // Hoare's partition of lo..hi around its middle record: returns where the two scans stopped, so
    // that lo..j and i..hi remain to be sorted.
    std::pair<std::int32_t, std::int32_t> partition(std::int32_t lo, std::int32_t hi) {
        std::int32_t i = lo;
        std::int32_t j = hi;
        const auto mid = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
        page_in(mid, lo, hi);
        std::copy_n(record_ptr(mid), size_, pivot_.data());
        do {
            // The bounds only matter for a compare callback that contradicts itself.
            for (;;) {
                page_in(i, j, mid);
                if (i >= hi || cb_.compare(record_ptr(i), pivot_.data()) >= 0) break;
                ++i;
            }
            for (;;) {
                page_in(j, i, mid);
                if (j <= lo || cb_.compare(pivot_.data(), record_ptr(j)) >= 0) break;
                --j;
            }
            if (i <= j) {
                if (i != j) swap_records(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        return {i, j};
    }

    // The smaller side is sorted first and the larger one waits on the stack, so that the stack never
    // holds more than log2 of the count.
    void quick() {
        std::array<std::pair<std::int32_t, std::int32_t>, range_stack_size> stack{};
        std::size_t depth = 0;
        stack[depth++] = {0, static_cast<std::int32_t>(count_ - 1)};
        while (depth > 0) {
            auto [lo, hi] = stack[--depth];
            while (lo < hi) {
                const auto [i, j] = partition(lo, hi);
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

    void write_output() {
        const std::uint32_t full = count_ / static_cast<std::uint32_t>(per_page_);
        std::int32_t pos = 0;
        for (std::uint32_t p = 0; p < full; ++p) {
            const int k = page_in(pos, pos + per_page_, pos + 2 * per_page_);
            const int n = cb_.write(std::span<const char>(slot(k).buffer), per_page_);
            if (n != per_page_) sort_fail(sort_write_short);
            pos += per_page_;
        }
        const auto rest = static_cast<std::int32_t>(count_ - static_cast<std::uint32_t>(pos));
        if (rest > 0) {
            const int k = page_in(pos, -1, -1);
            const auto bytes = static_cast<std::size_t>(rest) * size_;
            const int n = cb_.write(std::span<const char>(slot(k).buffer).first(bytes), rest);
            if (n != rest) sort_fail(sort_write_short);
        }
    }

    std::uint16_t size_;
    const sort_callbacks& cb_;
    std::uint32_t count_ = 0;
    int pages_ = 0;
    std::int32_t per_page_ = 0;
    std::size_t page_bytes_ = 0;
    std::array<Slot, sort_max_pages> slots_;
    std::vector<char> swap_;
    std::vector<char> pivot_;
    host::File temp_;
    std::string temp_name_;
};

}  // namespace

int sort_records(std::uint16_t record_size, const sort_callbacks& callbacks) {
    Sorter sorter(record_size, callbacks);
    try {
        sorter.run();
    } catch (const SortFailure& failure) {
        return failure.code;
    }
    return sort_ok;
}
