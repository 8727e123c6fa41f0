/*
 * Locates a data set's first volume by trying fixed name patterns, then steps from volume to
 * volume and delivers their lines. All state sits in the caller's volume_state: find_input_file
 * fills in the name, next_volume rewrites its volume digits and builds the path, and
 * open_volume_file opens that path, so they are called in this order. read_data_line and
 * push_back_line share one buffer, line, and a flag saying that its content is to be delivered
 * again.
 */
#include "zor10/volumes.h"

#include <algorithm>
#include <cstring>

#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/text.h"
#include "platform/files.h"

namespace zor10 {

namespace {

// The position is the billing kind, used both by the search and by get_group_of_name, so
// reordering changes results.
constexpr std::array<std::string_view, 4> extensions{"GES", "PKA", "EKK", "SKT"};

// The name of volume `volume` and its path below the drive.
void build_volume_path(volume_state& v, int volume, std::string_view drive) {
    auto& name = v.input_name;
    // Volume 7 writes 0 and 7 over the two characters after the prefix; larger numbers than 99 do
    // not fit there and leave the name as it is.
    if (volume <= 99) {
        name[1] = static_cast<char>('0' + volume / 10);
        name[2] = static_cast<char>('0' + volume % 10);
    }
    v.input_path = std::string(drive) + std::string(v.name());
}

}  // namespace

int get_group_of_name(std::string_view name) {
    // Keeps size() - 3 from wrapping around on short names.
    if (name.size() <= 3) return 0;
    const std::string_view ext = name.substr(name.size() - 3);
    for (std::size_t k = 0; k < extensions.size(); ++k) {
        if (equal_ignoring_ascii_case(ext, extensions[k])) return static_cast<int>(k);
    }
    return 0;
}

int find_input_file(const settings& config, volume_state& v, disk_poll poll_disk_error) {
    const std::string_view physician = config.physician();
    const std::string_view digits = physician.size() > 2 ? physician.substr(2, 5) : std::string_view();
    const std::int32_t number = leading_long(digits);
    for (;;) {
        bool restart = false;
        // Tries X with all four extensions before S: k = 5 gives S and PKA. The first hit wins,
        // and v is written only then.
        for (int k = 0; k < 8 && !restart; ++k) {
            const char prefix = k < 4 ? 'X' : 'S';
            std::array<char, input_name_length + 1> adt_file_name{};
            format_to(adt_file_name, "%c01%05ld.%s",
                      {prefix, number, extensions[static_cast<std::size_t>(k % 4)]});
            const std::string path = std::string(config.drive()) + adt_file_name.data();
            if (host::file_exists(path)) {
                v.input_name = adt_file_name;
                v.charset_check = prefix == 'X';
                v.billing_kind = k % 4;
                return 0;
            }
            const int disk = poll_disk_error();
            if (disk < 0) return -1;
            // A disk error abandons this pass and begins again at k = 0, as often as the poll
            // reports one.
            if (disk > 0) restart = true;
        }
        if (!restart) return -1;
    }
}

void next_volume(volume_state& v, int& run_state, std::string_view drive) {
    // A line pushed back from the previous volume must not turn up as the first line of this one.
    clear_pushback(v);
    v.line_count = 0;
    // Counted before use, so a run_state of 0 names volume 01.
    ++run_state;
    build_volume_path(v, run_state, drive);
}

bool open_volume_file(volume_state& v) {
    v.input = host::open_file(v.input_path, host::Mode::read, false);
    return static_cast<bool>(v.input);
}

void close_volume(volume_state& v) {
    if (v.input) v.input.close();
    v.input = host::File{};
}

bool read_data_line(volume_state& v, std::string_view& line) {
    if (v.pushed) {
        v.pushed = false;
        // The view points into v.line, so the next read from the file overwrites what the caller
        // holds.
        line = std::string_view(v.line.data(), v.line_length);
        ++v.line_count;
        return true;
    }
    const int n = v.input.gets(v.line);
    // Only a negative count is the end; an empty line gives 0 and is returned as a line.
    if (n < 0) return false;
    // A line is a text: a zero byte ends it, and what follows it up to the line feed is lost.
    line = std::string_view(v.line.data(), strnlen(v.line.data(), static_cast<std::size_t>(n)));
    v.line_length = line.size();
    ++v.line_count;
    return true;
}

bool push_back_line(volume_state& v) {
    // There is room for one line only. Call this after a successful read, since whatever v.line
    // holds is what comes back.
    if (v.pushed) return false;
    v.pushed = true;
    --v.line_count;
    return true;
}

}  // namespace zor10
