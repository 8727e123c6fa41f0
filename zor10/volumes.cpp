#include "zor10/volumes.h"

#include <algorithm>

#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/text.h"
#include "platform/files.h"
#include "zor10/case_lists.h"
#include "zor10/checker.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/reporter.h"
#include "zor10/status_screen.h"

namespace zor10 {

namespace {

constexpr std::array<std::string_view, 4> extensions{"GES", "PKA", "EKK", "SKT"};

void build_volume_path(checker& c, int volume) {
    auto& name = c.vol.input_name;
    if (volume <= 99) {
        name[1] = static_cast<char>('0' + volume / 10);
        name[2] = static_cast<char>('0' + volume % 10);
    }
    c.vol.input_path = std::string(c.cfg.drive()) + std::string(c.vol.name());
    // The page heads show the name of the volume in hand.
    c.out.input_name = std::string(c.vol.name());
}

// The volume just opened stays guarded until the data set ends; at the first volume so do the data
// set's later volumes that are there already, before the protocol is created.
void guard_volumes(checker& c) {
    std::vector<host::InputGuard>& guards = c.ds.volume_guards;
    guards.push_back(host::guard_input(c.vol.input_path));
    if (c.run_state != 1) return;
    std::string pattern(c.vol.name());
    pattern[1] = pattern[2] = '?';
    for (const host::FoundFile& f : host::find_files(std::string(c.cfg.drive()) + pattern)) {
        if (f.name.size() > 2 && is_digit(f.name[1]) && is_digit(f.name[2]))
            guards.push_back(host::guard_input(std::string(c.cfg.drive()) + f.name));
    }
}

// The data set starts at its first volume: header data, protocol, insurer index.
int start_data_set(checker& c) {
    if (const int header = prescan_header(c.out, c.vol.input); header != 0) {
        if (header != prescan_unreadable) emit_error(c, msg::header_incomplete);
        return -1;
    }
    show_physician(c.out.header.practice);
    show_quarter(c.out.header.quarter);
    show_values();
    if (open_channel(c.out, protocol_channel, c.cfg.protocol(), mode_create) != 0) {
        if (!c.out.channels[protocol_channel].open())
            emit_error(c, msg::cannot_open_file, {c.cfg.protocol()});
        return -1;
    }
    if (open_insurer_temp(c) != 0) return -1;
    return hook_open();
}

}  // namespace

int group_of_name(std::string_view name) {
    if (name.size() <= 3) return 0;
    const std::string_view ext = name.substr(name.size() - 3);
    for (std::size_t k = 0; k < extensions.size(); ++k) {
        if (equal_ignoring_ascii_case(ext, extensions[k])) return static_cast<int>(k);
    }
    return 0;
}

int find_input_file(checker& c) {
    const std::string_view physician = c.cfg.physician();
    const std::string_view digits = physician.size() > 2 ? physician.substr(2, 5) : std::string_view();
    const std::int32_t number = leading_long(digits);
    for (;;) {
        bool restart = false;
        for (int k = 0; k < 8 && !restart; ++k) {
            const char prefix = k < 4 ? 'X' : 'S';
            std::array<char, input_name_length + 1> name{};
            format_to(name, "%c01%05ld.%s", {prefix, number, extensions[static_cast<std::size_t>(k % 4)]});
            const std::string path = std::string(c.cfg.drive()) + name.data();
            if (host::file_exists(path)) {
                c.vol.input_name = name;
                c.vol.charset_check = prefix == 'X';
                c.vol.billing_kind = k % 4;
                return 0;
            }
            const int disk = poll_disk_error();
            if (disk < 0) return -1;
            if (disk > 0) restart = true;
        }
        if (!restart) return -1;
    }
}

int open_volume(checker& c) {
    volume_state& v = c.vol;
    v.pushed = false;
    v.line_count = 0;
    ++c.run_state;
    build_volume_path(c, c.run_state);
    v.input = host::open_file(v.input_path, host::Mode::read, false);
    while (!v.input) {
        if (c.run_state >= single_file_base) return -1;
        emit_error(c, msg::insert_volume, {v.name()});
        if (wait_start_key() == key_leave) return -1;
        v.input = host::open_file(v.input_path, host::Mode::read, false);
    }
    show_file_name(v.name());
    guard_volumes(c);
    if (c.run_state == 1 || c.run_state >= single_file_base) {
        if (start_data_set(c) != 0) {
            close_channel(c.out, protocol_channel);
            close_volume(c);
            remove_insurer_temp(c);
            hook_close();
            return -1;
        }
    }
    return 0;
}

void close_volume(checker& c) {
    if (c.vol.input) c.vol.input.close();
    c.vol.input = host::File{};
}

bool read_data_line(checker& c, std::string_view& line) {
    volume_state& v = c.vol;
    if (v.pushed) {
        v.pushed = false;
        const std::size_t n = std::min(v.pushback_length, v.line.size() - 1);
        std::copy_n(v.pushback.begin(), n, v.line.begin());
        v.line[n] = '\0';
        line = std::string_view(v.line.data(), n);
        ++v.line_count;
        return true;
    }
    const int n = v.input.gets(v.line);
    if (n < 0) return false;
    // A line is a text: a zero byte ends it, and what follows it up to the line feed is lost.
    line = std::string_view(v.line.data(), static_cast<std::size_t>(n));
    line = up_to_zero(line);
    ++v.line_count;
    return true;
}

bool push_back_line(checker& c, std::string_view line) {
    volume_state& v = c.vol;
    if (v.pushed) return false;
    const std::size_t n = std::min(line.size(), v.pushback.size() - 1);
    std::copy_n(line.begin(), n, v.pushback.begin());
    v.pushback_length = n;
    v.pushed = true;
    --v.line_count;
    return true;
}

}  // namespace zor10
