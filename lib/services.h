// Small services that the library and both programs lean on: today's date, allocation that cannot
// fail quietly, the fatal stop, date and time, paths and extensions, a search by halving over a
// numbered range, loading a whole file, and trimming blanks. None keeps state between calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/format.h"

// Today's date as "DD.MM.YY" (the year's last two digits).
std::string today_ddmmyy();

// Prints the formatted text on the console without a line end and ends the program with exit code 1.
[[noreturn]] void fatal_exit(std::string_view format, std::span<const FormatArg> args);
[[noreturn]] inline void fatal_exit(std::string_view format, std::initializer_list<FormatArg> args = {}) {
    fatal_exit(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// A zero-filled block of count * size bytes (size bytes when count is 0). When no memory is left the
// program ends with "bcmalloc"; it never returns an empty block for a non-zero size.
std::vector<std::uint8_t> bcmalloc(std::uint32_t count, std::uint16_t size);

// `count` value-initialised elements, or the fatal stop "bcmalloc" when no memory is left.
template <class T>
std::vector<T> bcmalloc_array(std::size_t count) {
    try {
        return std::vector<T>(count);
    } catch (const std::bad_alloc&) {
        fatal_exit("bcmalloc");
    } catch (const std::length_error&) {
        fatal_exit("bcmalloc");
    }
}

// The time of day: hour 0-23, minute, second.
void get_time(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second);
// The date: day, month, year with four digits.
void get_date(std::uint16_t& day, std::uint16_t& month, std::uint16_t& year);

// dir, a '\' and name; just name when dir is empty. The '\' is added even when dir ends with one.
std::string path_join_alloc(std::string_view dir, std::string_view name);

// Search by halving over the entry numbers lo..hi (hi >= lo - 1). compare(k) is < 0 when the key lies
// below entry k, 0 when entry k matches, > 0 when it lies above. Returns the matching entry; without a
// match the first entry above the key, lo when the key lies below all, hi when above all. There is no
// separate not-found value: a caller that must know calls compare on the result again.
template <class Compare>
std::int32_t bsearch_long(std::int32_t lo, std::int32_t hi, Compare&& compare) {
    std::int32_t l = lo;
    std::int32_t h = hi;
    while (h >= l) {
        const auto m = static_cast<std::int32_t>((static_cast<std::int64_t>(l) + h) >> 1);
        const int r = compare(m);
        if (r <= 0) h = m - 1;
        if (r >= 0) l = m + 1;
        if (r == 0) return m;
    }
    if (h < lo) return lo;
    if (h < hi) return h + 1;
    return hi;
}

// Results of load_file.
inline constexpr int load_ok = 0;
inline constexpr int load_cannot_open = 1;
inline constexpr int load_too_large = 2;   // longer than load_file_max, or no memory
inline constexpr int load_unreadable = 3;  // length unknown, empty, or the read failed
inline constexpr std::size_t load_file_max = 65500;

// A file read whole: `nwords` header words for the caller, a 16-bit count of the bytes read, then
// the bytes.
struct loaded_file {
    int code = load_cannot_open;
    std::uint16_t nwords = 0;
    std::vector<std::uint8_t> block;  // 2 * (nwords + 1) + length bytes; empty unless code is 0

    // The caller's header words (2 * nwords bytes, zero at first).
    std::span<std::uint8_t> header() { return std::span<std::uint8_t>(block).first(2u * nwords); }
    // The file's bytes.
    std::span<const std::uint8_t> bytes() const {
        return block.empty() ? std::span<const std::uint8_t>()
                             : std::span<const std::uint8_t>(block).subspan(2u * nwords + 2u);
    }
};

// Reads the whole file (bytes unchanged) behind `nwords` header words and the count word.
loaded_file load_file(std::uint16_t nwords, std::string_view path);

// src with its extension replaced by ext (which includes its '.'), or ext appended. An extension is a
// '.' among the last four characters, not at the first position and not before a path separator.
std::string change_extension(std::string_view src, std::string_view ext);

// Removes leading and trailing bytes 01h-20h (blanks and control characters) in place; bytes from
// 80h up stay.
std::string& trim(std::string& text);
// The same as a view into text.
std::string_view trimmed(std::string_view text);
