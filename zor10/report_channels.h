// The three report channels (0 the error protocol, 1 and 2 the ambulant and stationary case summaries)
// with their pages and page heads; the header data of the data set that the heads show, found by a
// scan of the first volume; and the titles of the current and the previous record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/text.h"
#include "platform/files.h"
#include "zor10/tevql04/record.h"

namespace zor10 {

inline constexpr int protocol_channel = 0;
inline constexpr int ambulant_channel = 1;
inline constexpr int stationary_channel = 2;
inline constexpr int channel_count = 3;

// Open modes of open_channel.
inline constexpr int mode_create = 0;
inline constexpr int mode_append = 1;

// A record title is at most this long.
inline constexpr std::size_t title_length = 72;
inline constexpr int current_title = 0;
inline constexpr int previous_title = 1;

// The header data of the data set.
struct header_info {
    std::string practice;     // first 203, at most 58 characters
    std::string physician;    // last 201, at most 10 characters
    std::string quarter_raw;  // last 9204, at most 6 characters
    std::string quarter;      // "Q / JJJJ"
    int package_kind = -1;    // 0-3, 4 unknown
    std::string date;         // DD.MM.YY
    std::string time;         // HH:MM
};

// The totals of a case summary, printed at the end of its last page.
struct list_totals {
    std::int32_t m = 0, f = 0, r = 0, other_quarter = 0, all = 0;
};

struct report_channel {
    host::File file;
    std::string path;
    int lines_per_page = 66;
    int line = 0;
    int page = 0;
    bool failed = false;  // a write or the close failed
    bool open() const { return file.is_open(); }
};

struct record_title {
    std::array<char, 128> text{};
    bool pending = false;
    std::string_view view() const { return up_to_zero(text); }
};

// The titles of the current and the previous record, by current_title and previous_title.
struct record_titles {
    std::array<record_title, 2> slots;
    record_title& operator[](int which) { return slots[static_cast<std::size_t>(which)]; }
    const record_title& operator[](int which) const { return slots[static_cast<std::size_t>(which)]; }
};

struct reports {
    std::array<report_channel, channel_count> channels;
    bool line_start = true;
    int page_lines = 66;
    header_info header;
    record_titles titles;
    list_totals totals;
    // The current volume's file name for the page heads.
    std::string input_name;
    // The channels whose write or close failed and that were not reported yet.
    std::array<bool, channel_count> unreported_failure{};
};

// Scans the first volume for the header data and rewinds it; -1 when a case record comes before the
// header is complete (the caller raises message 5), prescan_unreadable when the volume could not be
// read or rewound.
inline constexpr int prescan_unreadable = -2;
int prescan_header(header_info& h, host::File& volume);

// 0, or -1 for a bad channel, one already open, or a file that cannot be opened (the caller raises
// message 7 for the last). A file that another open channel writes, by any name or route, counts as
// one that cannot be opened.
int open_channel(reports& r, int channel, std::string_view path, int mode);
// Ends the current page and closes; -1 for a bad or closed channel.
int close_channel(reports& r, int channel);
// 0, or -1 for a bad or closed channel.
int write_channel(reports& r, int channel, std::string_view text, bool line_end);
// The line on the current page, 0 when the page is full.
int get_channel_line(const reports& r, int channel);

// Builds the current record's title; the one before becomes the previous title.
void build_title(record_titles& titles, const record& rec);
// The title texts, and whether each is still to be shown.
std::string_view title_text(const record_titles& titles, int which);

// The texts of the billing kinds that the heads show.
std::string_view group_text(int kind);

}  // namespace zor10
