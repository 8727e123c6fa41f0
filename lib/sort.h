// The external record sort: fixed-size records that may exceed memory are read through a callback,
// held in a few large memory pages (those that do not fit live in a temporary file), ordered by an
// iterative quicksort over their indices, and handed back in order through a write callback. One sort
// runs at a time; the callbacks must not start another.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

// The callbacks of a sort. `buffer` holds room for n records (n * record size bytes).
struct sort_callbacks {
    // Places up to n records in the buffer and returns how many: n means more may follow, fewer than n
    // (but more than 0) was the last batch, 0 means the input is exhausted, -1 a failure.
    std::function<int(std::span<char> buffer, int n)> read;
    // Takes the n records of the buffer, in sorted order; returns how many it took.
    std::function<int(std::span<const char> buffer, int n)> write;
    // Negative, 0 or positive as the first record sorts before, equal to or after the second.
    std::function<int(const char* first, const char* second)> compare;
};

// Results of sort_records.
enum sort_error : int {
    sort_ok = 0,
    sort_read_failed = 2,          // the read callback returned -1
    sort_temp_create_failed = 3,   // creating the temporary file failed
    sort_temp_write_failed = 4,    // writing a page to the temporary file failed
    sort_temp_read_failed = 5,     // reading a page from the temporary file failed
    sort_write_short = 6,          // the write callback took fewer records than it was handed
    sort_no_records = 7,           // the input held no record at all
    sort_temp_reserve_failed = 8,  // reserving the memory pages' places in the new file failed
    sort_no_swap_buffer = 51,
    sort_no_pivot_buffer = 61,
    sort_record_too_large = 71,  // not even one record fits in a page
    sort_no_page_buffer = 81,
};

// The most memory pages a sort uses.
inline constexpr int sort_max_pages = 11;

// Sorts the records (not stably) and returns the result code; 0 on success. The temporary file, in
// the directory named by TMP or else the working directory, exists only while the sort needs it. On
// every failure the step stops at once and no further callback is called.
int sort_records(std::uint16_t record_size, const sort_callbacks& callbacks);
