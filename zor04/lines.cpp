#include "zor04/lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "lib/german.h"
#include "lib/numbers.h"
#include "lib/video.h"

namespace zor04 {
namespace {

// The line buffer size of a read: at most size - 1 characters, as a line read always leaves room for
// its terminator.
constexpr std::size_t adt_line_buffer = max_line_length + 1;

// Text mode takes nothing from a byte 1Ah on.
constexpr char end_of_text = 0x1A;

// Makes room at the buffer's end and reads more of the file; false when nothing more came. A byte 1Ah
// ends the file where it stands, so that the lines cut from the buffer never hold one.
bool refill(AdtReader& reader) {
    if (reader.stream_ended) return false;
    const std::size_t left = reader.stream_end - reader.stream_pos;
    std::memmove(reader.stream.data(), reader.stream.data() + reader.stream_pos, left);
    reader.stream_pos = 0;
    reader.stream_end = left;
    const std::size_t got = reader.file.read(std::span<char>(reader.stream).subspan(left));
    if (got == 0) reader.stream_ended = true;
    const char* fresh = reader.stream.data() + left;
    if (const void* eof = std::memchr(fresh, end_of_text, got); eof != nullptr) {
        reader.stream_ended = true;
        reader.stream_end += static_cast<std::size_t>(static_cast<const char*>(eof) - fresh);
    } else {
        reader.stream_end += got;
    }
    return reader.stream_end > left;
}

// The next line of the file as text mode gives it: at most buffer.size() - 1 characters, up to and
// including a line feed, CR LF read as LF, nothing from a byte 1Ah on. Returns its length, or -1 when
// nothing was left. The file is read in large blocks and the lines are cut from them, so a line costs
// no call into the file layer.
int read_stream_line(AdtReader& reader, std::span<char> buffer) {
    const std::size_t limit = buffer.size() - 1;
    const char* lf = nullptr;
    for (;;) {
        const std::size_t avail = reader.stream_end - reader.stream_pos;
        // A line of `limit` characters may come with a CR before its LF.
        const std::size_t look = std::min(avail, limit + 1);
        lf = static_cast<const char*>(std::memchr(reader.stream.data() + reader.stream_pos, '\n', look));
        if (lf != nullptr || avail > limit || !refill(reader)) break;
    }
    const char* start = reader.stream.data() + reader.stream_pos;
    const std::size_t avail = reader.stream_end - reader.stream_pos;
    std::size_t raw = lf != nullptr ? static_cast<std::size_t>(lf - start) + 1 : std::min(avail, limit);
    const bool crlf = lf != nullptr && raw >= 2 && start[raw - 2] == '\r';
    std::size_t n = crlf ? raw - 1 : raw;
    bool whole = true;
    if (n > limit) {
        // Too long for the buffer: its first characters now, the rest as the next line.
        raw = n = limit;
        whole = false;
    }
    if (n == 0) return -1;
    if (crlf && whole) {
        std::memcpy(buffer.data(), start, n - 1);
        buffer[n - 1] = '\n';
    } else {
        std::memcpy(buffer.data(), start, n);
    }
    buffer[n] = '\0';
    reader.stream_pos += raw;
    return static_cast<int>(n);
}

// The common line read at once: it stands whole in the buffer, is not too long, and holds nothing that
// the search for foreign characters or the 7-bit conversion would look at, so that it is copied and
// found eight bytes at a time. Returns its length as read_stream_line would give it, or 0 when the
// line needs the careful read.
std::size_t read_plain_line(AdtReader& reader, std::span<char> buffer, bool seven_bit) {
    using german_words::every_byte;
    constexpr std::size_t word = sizeof(std::uint64_t);
    // Byte i of a word is the text's byte i only on a little-endian machine.
    if constexpr (std::endian::native != std::endian::little) return 0;
    const char* start = reader.stream.data() + reader.stream_pos;
    const std::size_t avail = reader.stream_end - reader.stream_pos;
    for (std::size_t k = 0; k + word <= avail && k + word <= buffer.size(); k += word) {
        std::uint64_t w = 0;
        std::memcpy(&w, start + k, word);
        std::memcpy(buffer.data() + k, &w, word);
        const std::uint64_t look = german_words::looked_at(w, seven_bit);
        // The high bit of the first line feed is the lowest bit set.
        const std::uint64_t x = w ^ every_byte('\n');
        const std::uint64_t lf = (x - every_byte(1)) & ~x & every_byte(0x80);
        if (lf == 0) {
            if (look != 0) return 0;
            continue;
        }
        const auto at = static_cast<std::size_t>(std::countr_zero(lf)) / 8;
        const std::uint64_t before = (std::uint64_t{1} << (8 * at)) - 1;
        if ((look & before) != 0) return 0;
        const std::size_t raw = k + at + 1;
        const bool crlf = raw >= 2 && start[raw - 2] == '\r';
        const std::size_t n = crlf ? raw - 1 : raw;
        if (n >= buffer.size()) return 0;
        if (crlf) buffer[n - 1] = '\n';
        reader.stream_pos += raw;
        return n;
    }
    return 0;
}

// One line into `buffer`, the held-back one first; returns its length (up to a zero byte) or -1 at the
// end of the file.
int read_disk_line(DisketteWalk& walk, std::span<char> buffer) {
    AdtReader& reader = walk.reader;
    if (reader.held_back[0] != '\0') {
        // A held-back line was converted or tested when it was first read.
        const std::size_t n = std::min(reader.held_back_length, buffer.size() - 1);
        std::memcpy(buffer.data(), reader.held_back.data(), n);
        buffer[n] = '\0';
        forget_unread_line(reader);
        return static_cast<int>(n);
    }
    if (const std::size_t n = read_plain_line(reader, buffer, walk.position.name.seven_bit); n != 0)
        return static_cast<int>(n);
    const int raw = read_stream_line(reader, buffer);
    if (raw < 0) return -1;
    // The line is a terminated text: it ends at its first zero byte, and a line that starts with one
    // reads as the end of the file. The conversion finds that end on its way.
    const auto read = buffer.first(static_cast<std::size_t>(raw));
    if (walk.position.name.seven_bit) return static_cast<int>(din_to_cp437(read));
    const TextScan scan = scan_foreign_chars(std::string_view(read.data(), read.size()));
    if (scan.foreign != 0) {
        walk.position.message_line = walk.position.line_counter;
        report_message(walk.reporter, message::invalid_character,
                       {static_cast<std::int16_t>(static_cast<std::int8_t>(scan.foreign))});
    }
    return static_cast<int>(scan.length);
}

// Holds the line back for the next read; false when a line is held back already.
bool unread_disk_line(AdtReader& reader, std::string_view line) {
    if (reader.held_back[0] != '\0') return false;
    const std::size_t n = std::min(line.size(), reader.held_back.size() - 1);
    std::memcpy(reader.held_back.data(), line.data(), n);
    reader.held_back[n] = '\0';
    reader.held_back_length = n;
    // An empty line cannot be held back: the slot counts as empty when its first byte is 0.
    return true;
}

// The next line of the data file into `buffer` (at most 999 characters with the line feed); counts
// it, also at the end of the file. Returns its length, 0 at the end.
int read_adt_line(DisketteWalk& walk, std::span<char> buffer) {
    ++walk.position.line_counter;
    const int n = read_disk_line(walk, buffer.first(std::min(buffer.size(), adt_line_buffer)));
    return n < 0 ? 0 : n;
}

}  // namespace

void forget_unread_line(AdtReader& reader) {
    reader.held_back[0] = '\0';
    reader.held_back_length = 0;
}

bool open_adt_file(AdtReader& reader, std::string_view name) {
    reader.file = host::open_file(name, host::Mode::read, false);
    reader.stream_pos = reader.stream_end = 0;
    reader.stream_ended = false;
    return reader.file.is_open();
}

int read_record_lines(DisketteWalk& walk) {
    line_table& lines = walk.record.lines;
    // While the table is refilled it describes no record: a heading printed meanwhile names the
    // record type alone.
    lines.line_count = 0;
    lines.skipped_9901_bytes = 0;
    std::size_t fill = 0;
    std::size_t i = 0;
    while (fill < record_fill_limit && i < max_record_lines) {
        const auto free = std::span<char>(lines.buffer).subspan(fill);
        const int n = read_adt_line(walk, free);
        if (n == 0) return static_cast<int>(i);
        const std::string_view line(free.data(), static_cast<std::size_t>(n));
        const std::int16_t number = line_field_number(line);
        if (number == field::filler) {
            lines.skipped_9901_bytes = static_cast<std::uint16_t>(lines.skipped_9901_bytes + n + 1);
            continue;
        }
        if (number == field::record_type && fill != 0) {
            unread_disk_line(walk.reader, line);
            --walk.position.line_counter;
            return static_cast<int>(i);
        }
        line_entry& e = lines.entries[i];
        e.field = number;
        e.length = static_cast<std::int16_t>(n);
        e.line_number = walk.position.line_counter;
        e.offset = static_cast<std::uint16_t>(fill);
        fill += static_cast<std::size_t>(n);
        ++i;
    }
    report_fatal(walk.reporter, message::record_too_long, {walk.position.line_counter});
}

std::int16_t next_record_type(DisketteWalk& walk) {
    line_table& lines = walk.record.lines;
    lines.line_count = static_cast<std::int16_t>(read_record_lines(walk));
    if (lines.line_count == 0 || lines.entries[0].field != field::record_type) return 0;
    const std::string_view first = lines.line(0);
    return first.size() > 7 ? leading_int(first.substr(7, 4)) : std::int16_t{0};
}

int dump_line_table(const line_table& lines, int n) {
    for (int i = 0; i < n; ++i) {
        const line_entry& e = lines.entries[static_cast<std::size_t>(i)];
        window_printf("* zeile %ld , len %d , ofs %d kennung %04d  %s\n",
                      {e.line_number, e.length, e.offset, e.field, lines.line(i)});
    }
    return n;
}

}  // namespace zor04
