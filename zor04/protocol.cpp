#include "zor04/protocol.h"

#include <algorithm>
#include <array>
#include <utility>

#include "lib/cp437.h"
#include "lib/end_reasons.h"
#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/services.h"
#include "lib/text.h"
#include "lib/video.h"

namespace zor04 {
namespace {

void show_cannot_create(Protocol& protocol) {
    const std::string text = format_text("Protokolldatei %s läßt sich nicht erstellen\n"_cp437.view(),
                                         {protocol.settings.protocol.view()});
    window_printf("%s", {text});
    note_reason(protocol.reasons, text);
}

// Prints a section of the protocol form. A failed write ends the run, once: the message is shown,
// and the close prints nothing more.
void print_section(Protocol& protocol, std::string_view name) {
    if (!protocol.form || protocol.write_failed) return;
    if (form_print_section(*protocol.form, name) == 0) return;
    const host::File* out = protocol.form->out;
    if (out == nullptr || !out->error()) return;  // a section the form does not have
    protocol.write_failed = true;
    show_cannot_create(protocol);
    if (!protocol.closing) throw RunAborted{};
}

int line_counter(Protocol& protocol) {
    return protocol.form ? form_line_counter(*protocol.form, -1) : 0;
}

// The path that a form opened with its own output writes to, for comparing with the lists' files.
std::string form_output_path(const print_form& form, const Settings& settings) {
    switch (form.handle) {
        case 3:
            return "AUX";
        case 4:
            return "PRN";
        case 5:
            return std::string(settings.list_device.empty() ? std::string_view(form.form.output_name)
                                                            : settings.list_device.view());
        default:
            return {};  // the host's standard input, output or error
    }
}

bool open_protocol_form(Protocol& protocol) {
    protocol.form.reset();
    protocol.form_output.clear();
    protocol.write_failed = false;
    protocol.closing = false;
    const Settings& settings = protocol.settings;
    if (settings.protocol.empty()) {
        // The form's own output, or the "ListDevice" in its place.
        protocol.form = open_placeholder_form(settings.form.view(), form_create_output, protocol.source,
                                              settings.list_device.view());
    } else {
        protocol.file = host::open_file(settings.protocol.view(), host::Mode::create_update, true);
        if (!protocol.file.is_open()) return false;
        protocol.form = open_placeholder_form(settings.form.view(), protocol.file, protocol.source);
    }
    if (!protocol.form) {
        protocol.file.close();
        return false;
    }
    if (settings.protocol.empty()) protocol.form_output = form_output_path(*protocol.form, settings);
    start_form_pages(protocol.page, *protocol.form);
    protocol.severity_word = 0;
    protocol.rejections = rejection_lines{};
    return true;
}

// Prints a text (its '|' already line feeds) as protocol lines.
void print_protocol_lines(Protocol& protocol, std::string_view text) {
    if (!protocol.form || protocol.write_failed) return;
    form_state& page = protocol.page;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::size_t n = std::min(line.size(), protocol_line_size);
        std::copy_n(line.begin(), n, page.protocol_line.begin());
        page.protocol_line[n] = '\0';
        if (line_counter(protocol) >= page.lines_per_page) {
            print_section(protocol, "pfuss");
            ++page.page;
        }
        if (line_counter(protocol) == 0) print_section(protocol, "pkopf");
        print_section(protocol, "pzln");
        if (protocol.write_failed) return;
    }
}

void keep_rejection_line(rejection_lines& kept, std::string_view line) {
    if (kept.count >= rejection_lines::max_lines || kept.used + line.size() >= rejection_lines::area_size)
        return;
    std::copy(line.begin(), line.end(), kept.text.begin() + static_cast<std::ptrdiff_t>(kept.used));
    kept.text[kept.used + line.size()] = '\n';
    kept.used += line.size() + 2;
    ++kept.count;
}

void note_message(Protocol& protocol, std::string_view line, std::uint8_t severity) {
    protocol.severity_word = static_cast<std::uint16_t>(protocol.severity_word | severity);
    if (severity == 1) keep_rejection_line(protocol.rejections, line);
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return upper_ascii(x) == upper_ascii(y) ||
                      ((x == '/' || x == '\\') && (y == '/' || y == '\\'));
           });
}

// The last part of a path, after its drive and directories.
std::string_view base_name(std::string_view path) {
    const std::size_t cut = path.find_last_of(":\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// True when the name is that of a data file of the set: its prefix, any two digits, its number and
// extension.
bool names_data_file(std::string_view path, const adt_name& name) {
    const std::string_view base = base_name(path);
    if (base.size() != 12 || !is_digit(base[1]) || !is_digit(base[2])) return false;
    std::array<char, 16> expected{};
    format_to(expected, "%c%c%c%05ld%4s",
              {name.name_prefix, base[1], base[2], name.name_number, name.extension()});
    return same_name(base, expected.data());
}

// Gives the closed protocol file the data file's extension; an older file of that name is replaced,
// unless the new name is the old one or names a data file of the set. A protocol that could not be
// written whole never takes the new name: it keeps its first name, and an older file of the new name
// is removed all the same, so that no protocol under the data file's extension looks finished. One
// whose first name already is the new one is removed.
void rename_protocol(const Settings& settings, const adt_name& name, bool whole) {
    if (name.name_extension[0] == '\0') return;  // this run found no data file
    const std::string old_name(settings.protocol.view());
    const std::string new_name = change_extension(old_name, name.extension());
    if (names_data_file(new_name, name)) return;
    if (same_name(old_name, new_name)) {
        if (!whole) host::remove_file(old_name);
        return;
    }
    host::remove_file(new_name);
    if (whole) host::rename_file(old_name, new_name);
}

}  // namespace

ReportSink protocol_sink(Protocol& protocol) {
    return {[&protocol](std::string_view text) { print_protocol_lines(protocol, text); },
            [&protocol](std::string_view line, std::uint8_t severity) {
                note_message(protocol, line, severity);
            }};
}

bool open_protocol(Protocol& protocol) {
    if (open_protocol_form(protocol)) return true;
    show_cannot_create(protocol);
    return false;
}

void drop_protocol(Protocol& protocol) {
    if (protocol.form) form_close(std::move(protocol.form));
    if (protocol.file.is_open()) protocol.file.close();
}

void close_protocol(Reporter& reporter, Protocol& protocol) {
    if (!protocol.form) return;
    protocol.closing = true;
    const bool file_opened = protocol.file.is_open();
    if (reporter.position.diskette_set_code == 0 && !protocol.write_failed) {
        if (protocol.severity_word != 0) {
            report_message(reporter, message::rejection_summary);
            const rejection_lines& kept = protocol.rejections;
            for (std::size_t at = 0; at < kept.used;) {
                // Each kept line ends with two line feeds and its terminator.
                const std::string_view line(kept.text.data() + at);
                print_protocol_text(reporter, line);
                at += line.size() + 1;
            }
        }
        fill_page_with_leer(*protocol.form, protocol.page.lines_per_page, [&] {
            print_section(protocol, "leer");
            return !protocol.write_failed;
        });
        print_section(protocol, "pfuss");
    }
    // The last lines may still wait in the file's buffer: a failed final write, or a failed close of
    // the file, fails as a line does.
    const bool form_closed = form_close(std::move(protocol.form)) == 0;
    const bool file_closed = !protocol.file.is_open() || protocol.file.close();
    if ((!form_closed || !file_closed) && !protocol.write_failed) {
        protocol.write_failed = true;
        show_cannot_create(protocol);
    }
    const Settings& settings = protocol.settings;
    if (!settings.protocol.empty() && file_opened) {
        rename_protocol(settings, reporter.position.name, !protocol.write_failed);
    }
    protocol.closing = false;
}

}  // namespace zor04
