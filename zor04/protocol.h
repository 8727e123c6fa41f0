// The error protocol: the messages of a check run printed through the form file, page by page with
// head and foot, the repetition of the rejecting messages at the close, and the renaming of the
// protocol file to the data file's extension.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lib/end_reasons.h"
#include "lib/form.h"
#include "zor04/form_state.h"
#include "zor04/placeholders.h"
#include "zor04/report.h"
#include "zor04/settings.h"

namespace zor04 {

// Lines of severity 1, kept to be repeated under message 34 when the protocol is closed.
struct rejection_lines {
    static constexpr std::size_t max_lines = 24;
    static constexpr std::size_t area_size = 4094;
    std::array<char, area_size> text{};  // each kept line and one more line feed
    std::size_t used = 0;
    std::size_t count = 0;
};

// The protocol of a check run: its form and file while open, and what the close repeats. It prints
// through the page state that it shares with the lists and names the practice; it lists no cases.
struct Protocol {
    // The source refers to the empty list state and the totals below, so a protocol is never copied.
    Protocol(const Settings& settings_in, form_state& page_in, const PracticeData& practice_in,
             end_reasons& reasons_in)
        : settings(settings_in), page(page_in), practice(practice_in), reasons(reasons_in) {}
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    const Settings& settings;
    form_state& page;
    const PracticeData& practice;
    end_reasons& reasons;  // where "läßt sich nicht erstellen" is kept for the program's end
    const ListLineState no_list{};
    SummaryTotals totals{};  // a protocol form's count fields show and add 0
    const PlaceholderSource source{page, practice, no_list, totals};

    std::unique_ptr<print_form> form{};  // null when not open
    host::File file{};                   // the "Protokoll" file, when that key names one
    bool write_failed = false;           // a write error has ended the run; nothing more is printed
    bool closing = false;

    // Where the form's own output or the "ListDevice" took the last protocol, when "Protokoll" is
    // empty: that path, or PRN or AUX for the printer and auxiliary handles; empty otherwise.
    std::string form_output{};

    std::uint16_t severity_word = 0;  // OR of the severity bytes reported since the protocol was opened
    rejection_lines rejections{};
};

// The reporter's sink into the protocol: its lines go into the open form, and the messages reported
// are noted for the close.
ReportSink protocol_sink(Protocol& protocol);

// Opens the protocol. False after showing "Protokolldatei %s läßt sich nicht erstellen" in the current
// window.
bool open_protocol(Protocol& protocol);

// Closes the protocol: the rejection summary and the last page when anything was printed since the
// data file was found, then the new name. A write error here ends nothing more.
void close_protocol(Reporter& reporter, Protocol& protocol);

// Closes the protocol as it stands, when the program ends within a run: no summary, no last page,
// no new name.
void drop_protocol(Protocol& protocol);

}  // namespace zor04
