#include "zor04/diskettes.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/keyboard.h"
#include "lib/numbers.h"
#include "lib/screen.h"
#include "lib/text.h"
#include "lib/video.h"
#include "platform/screen.h"
#include "zor04/lines.h"
#include "zor04/main_screen.h"

namespace zor04 {
namespace {

// The extensions of the billing kinds, in the order the search tries them.
constexpr std::array<std::string_view, 4> kind_extensions{"ges", "rvo", "ekk", "skt"};
// A diskette number has two digits.
constexpr int max_diskette_number = 99;

std::int16_t kind_of_extension(std::string_view ext) {
    for (std::size_t k = 0; k < kind_extensions.size(); ++k) {
        const std::string_view want = kind_extensions[k];
        bool same = ext.size() == want.size() + 1 && ext[0] == '.';
        for (std::size_t i = 0; same && i < want.size(); ++i) same = lower_ascii(ext[i + 1]) == want[i];
        if (same) return static_cast<std::int16_t>(k);
    }
    return 0;
}

// The code of the set found: it only matters whether it is zero.
std::int32_t set_code(const host::FoundFile& found) {
    const std::int32_t d = found.dos_date % 875;
    const std::int32_t s = static_cast<std::int32_t>(found.size % 789);
    const std::int32_t t = found.dos_time % 913;
    return (d * 1000 + s) * 1000 + t;
}

// The file of diskette 01 on the drive: of the first extension with a match, the first match. Only a
// search the user asked for (`ask`) puts a drive that is not ready to the critical-error prompt.
std::optional<host::FoundFile> find_diskette_01(char drive, bool ask) {
    // Without a drive letter the patterns are empty and find nothing.
    if (drive == '\0') return std::nullopt;
    for (const std::string_view ext : kind_extensions) {
        std::array<char, 32> pattern{};
        format_to(pattern, "%c:?01?????.%s", {drive, ext});
        auto found = ask ? host::find_files(pattern.data()) : host::find_files_unasked(pattern.data());
        if (!found.empty()) return std::move(found.front());
    }
    return std::nullopt;
}

// Guards a data file of the set, when the name reaches one.
void guard_data_file(AdtReader& reader, std::string_view name) {
    host::InputGuard guard = host::guard_input(name);
    if (guard.guards()) reader.set_guards.push_back(std::move(guard));
}

// Reads a key; an extended key is read whole, and its scan code is returned as its negative.
int read_whole_key() {
    const int k = get_key();
    return k == key::extended ? -get_key() : k;
}

// Opens the file of the current diskette, asking for the diskette until it can be opened. Esc ends the
// run without a message.
void open_diskette_file(DisketteWalk& walk, std::string_view name) {
    forget_unread_line(walk.reader);
    while (!open_adt_file(walk.reader, name)) {
        {
            const host::PictureHold prompt;
            window_printf("Bitte Diskette %02d einlegen und eine Taste drücken\n"_cp437.view(),
                          {walk.position.name.diskette_number});
            window_printf("oder mit Esc beenden\n");
        }
        if (read_whole_key() == key::esc) {
            close_diskette_file(walk.reader);
            clear_window();
            throw RunAborted{};
        }
    }
    // A diskette put in later than the run began is an input as well.
    guard_data_file(walk.reader, name);
}

// A key pressed during the walk offers to end it.
void offer_interrupt(DisketteWalk& walk) {
    while (key_ready()) read_whole_key();
    {
        const host::PictureHold prompt;
        window_printf("\nProgramm mit ESC beenden.\n");
        window_printf("Weiter mit einer anderen Taste\n");
    }
    if (read_whole_key() == key::esc) report_fatal(walk.reporter, message::program_abort);
}

int walk_diskette_file(DisketteWalk& walk, const RecordStep& step) {
    const auto adt_file_name = make_adt_file_name(walk.position.name);
    open_diskette_file(walk, adt_file_name.data());

    // What a record brings to the screen, the messages with their heading, the practice and the case
    // counter, reaches the terminal as one picture.
    std::optional<host::PictureHold> picture(std::in_place);
    std::int16_t t = next_record_type(walk);
    if (t != record_type::volume_header) report_fatal(walk.reporter, message::volume_header_missing);
    step(t);
    if (walk.position.name.diskette_number == 1) {
        picture.emplace();
        t = next_record_type(walk);
        if (t != record_type::package_header) report_fatal(walk.reporter, message::package_header_missing);
    }
    if (t == record_type::package_header) step(t);

    for (;;) {
        picture.emplace();
        t = next_record_type(walk);
        if (t == record_type::volume_trailer || t == record_type::package_trailer) break;
        if (walk.record.lines.line_count == 0) {
            close_diskette_file(walk.reader);
            return walk_file_ended;
        }
        if (t > record_type::last_non_case) ++walk.position.case_count;
        print_number_at(case_count_row, case_count_column, walk.position.case_count);
        if (step(t) == -1) report_fatal(walk.reporter, message::program_abort);
        if (key_ready()) offer_interrupt(walk);
    }
    const int result = t == record_type::package_trailer ? walk_set_complete : walk_more_diskettes;
    if (t == record_type::package_trailer) {
        step(t);
        picture.emplace();
        if (next_record_type(walk) != record_type::volume_trailer) {
            report_fatal(walk.reporter, message::volume_trailer_missing);
        }
    }
    step(record_type::volume_trailer);
    close_diskette_file(walk.reader);
    return result;
}

}  // namespace

bool parse_adt_file_name(std::string_view file_name, adt_name& name, Settings& settings) {
    name.file_kind = 0;
    std::string_view rest = file_name;
    if (rest.size() > 1 && rest[1] == ':') {
        name.drive = rest[0];
        settings.drive.bytes = {rest[0], ':', '\0'};
        rest.remove_prefix(2);
    }
    if (rest.empty()) return false;
    name.name_prefix = rest[0];
    name.seven_bit = rest[0] == 'S' || rest[0] == 's';
    rest.remove_prefix(1);
    name.diskette_number = leading_int(rest.substr(0, 2));
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    name.name_number = leading_long(rest.substr(0, 5));
    rest.remove_prefix(std::min<std::size_t>(5, rest.size()));
    if (rest.empty() || rest[0] != '.') return false;
    const std::string_view ext = rest.substr(0, 4);
    if (ext.size() < 4) return false;
    name.name_extension = {ext[0], ext[1], ext[2], ext[3], '\0'};
    name.file_kind = kind_of_extension(ext);
    return true;
}

std::array<char, 66> make_adt_file_name(const adt_name& name) {
    std::array<char, 66> out{};
    format_to(out, "%c:%c%02d%05ld%4s",
              {name.drive, name.name_prefix, name.diskette_number, name.name_number, name.extension()});
    return out;
}

bool find_first_adt_file(DisketteWalk& walk) {
    walk.position.diskette_set_code = 0;
    const char drive = walk.settings.drive_letter();
    const std::optional<host::FoundFile> found = find_diskette_01(drive, true);
    if (!found) return false;
    walk.position.diskette_set_code = set_code(*found);
    walk.position.name.drive = drive;
    parse_adt_file_name(found->name, walk.position.name, walk.settings);
    window_printf("Dateiname: %s\n", {found->name});
    return true;
}

void guard_diskette_set(DisketteWalk& walk) {
    const char drive = walk.settings.drive_letter();
    const std::optional<host::FoundFile> found = find_diskette_01(drive, false);
    if (!found) return;
    adt_name set;
    set.drive = drive;
    // A name that the search found has no drive part, so the drive setting stays.
    if (!parse_adt_file_name(found->name, set, walk.settings)) return;
    for (int n = 1; n <= max_diskette_number; ++n) {
        set.diskette_number = static_cast<std::int16_t>(n);
        guard_data_file(walk.reader, make_adt_file_name(set).data());
    }
}

void end_set_guards(AdtReader& reader) {
    reader.set_guards.clear();
}

int walk_diskette_set(DisketteWalk& walk, const RecordStep& step) {
    walk.position.case_count = 0;
    walk.position.line_counter = 0;
    walk.position.name.diskette_number = 1;
    for (;;) {
        const int result = walk_diskette_file(walk, step);
        if (result == walk_set_complete || result < 1) return result;
        ++walk.position.name.diskette_number;
    }
}

void close_diskette_file(AdtReader& reader) {
    if (reader.file.is_open()) reader.file.close();
    reader.file = host::File{};
}

}  // namespace zor04
