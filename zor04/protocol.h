// The error protocol: the messages of a check run printed through the form file, page by page with
// head and foot, the repetition of the rejecting messages at the close, and the renaming of the
// protocol file to the data file's extension.
#pragma once

#include <memory>
#include <string_view>

#include "lib/form.h"
#include "zor04/form_state.h"
#include "zor04/placeholders.h"
#include "zor04/report.h"
#include "zor04/settings.h"

namespace zor04 {

// The open protocol of a check run.
struct Protocol {
    const Settings* settings = nullptr;
    form_state* page = nullptr;
    const PracticeData* practice = nullptr;
    PlaceholderSource source;          // what the placeholders read while the protocol prints
    std::unique_ptr<print_form> form;  // null when not open
    host::File file;                   // the "Protokoll" file, when that key names one
    bool write_failed = false;         // a write error has ended the run; nothing more is printed
    bool closing = false;
};

// Opens the protocol and binds it to the reporter. False after showing "Protokolldatei %s läßt sich
// nicht erstellen" in the current window.
bool open_protocol(Reporter& reporter, Protocol& protocol);

// Closes the protocol: the rejection summary and the last page when anything was printed since the
// data file was found, then the new name. A write error here ends nothing more.
void close_protocol(Reporter& reporter, Protocol& protocol);

// Closes the protocol as it stands, when the program ends within a run: no summary, no last page,
// no new name.
void drop_protocol(Reporter& reporter, Protocol& protocol);

// Prints a text (its '|' already line feeds) as protocol lines; called by the reporter.
void print_protocol_lines(Protocol& protocol, std::string_view text);

}  // namespace zor04
