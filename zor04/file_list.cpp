#include "zor04/file_list.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/keyboard.h"
#include "lib/screen.h"
#include "lib/video.h"
#include "lib/window.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace zor04 {
namespace {

constexpr auto list_picture = R"(┌──────────────────────────────────┐
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
│                                  │
└──────────────────────────────────┘)"_cp437;

win_desc file_list_window() {
    static const std::string mask = encode_mask(list_picture.view(), attr::normal);
    return win_desc{
        .spec = mask, .row = 7, .col = 40, .height = 0, .width = 0, .attribute = attr::normal, .fields = {}};
}

// The key prompt of the file list; a burst of keys counts as one. With `reopen` the list window is
// shown empty again for the next page. A page reaches the terminal whole: `page` holds its picture
// until the prompt stands under it, and again while the next page is filled.
void wait_any_key(bool reopen, std::optional<host::PictureHold>& page) {
    goto_xy(5, 14);
    put_string("Bitte eine Taste betätigen"_cp437.view());
    page.reset();
    get_key();
    while (key_ready()) get_key();
    if (reopen) {
        page.emplace();
        win_desc again = file_list_window();
        rahmen(again);
        pop_window();
    }
}

// Lists the files and directories of one extension; the row runs on from list to list, 2 to 13.
bool list_files_by_ext(char drive, std::string_view ext, int& row, std::optional<host::PictureHold>& page) {
    if (drive == '\0') return false;
    std::array<char, 16> pattern{};
    format_to(pattern, "%c:*.%s", {drive, ext});
    const auto found = host::find_files(pattern.data(), true);
    if (found.empty()) return false;
    goto_xy(3, row);
    for (const host::FoundFile& f : found) {
        const int day = f.dos_date & 0x1F;
        const int month = (f.dos_date >> 5) & 0x0F;
        const int year = (1980 + (f.dos_date >> 9)) % 100;  // its last two digits, also after 1999
        const int hour = f.dos_time >> 11;
        const int minute = (f.dos_time >> 5) & 0x3F;
        window_printf("%-13s   %2d.%02d.%02d   %2d:%02d", {f.name, day, month, year, hour, minute});
        if (++row == 14) {
            wait_any_key(true, page);
            row = 2;
        }
        goto_xy(3, row);
    }
    return true;
}

}  // namespace

void show_adt_files(const Settings& settings) {
    std::optional<host::PictureHold> page(std::in_place);
    win_desc desc = file_list_window();
    rahmen(desc);
    set_attr(attr::normal);
    int row = 2;
    bool any = false;
    for (const std::string_view ext : {"ges", "rvo", "ekk", "skt"}) {
        any = list_files_by_ext(settings.drive_letter(), ext, row, page) || any;
    }
    if (!any) {
        goto_xy(5, 13);
        put_string("Keine Datei gefunden !");
    }
    wait_any_key(false, page);
    close_window();
}

}  // namespace zor04
