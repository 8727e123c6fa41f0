#include "zor10/reporter.h"

#include "lib/cp437.h"
#include "platform/screen.h"
#include "zor10/messages.h"
#include "zor10/position.h"
#include "zor10/status_screen.h"

namespace zor10 {

namespace {

void show_title(const record_titles& titles, int which) {
    const record_title& t = titles[which];
    if (t.pending) msgwin_printf("%s", {t.view()});
}

void print_title(reports& out, int which) {
    const record_title& t = out.titles[which];
    if (!t.pending) return;
    if (get_channel_line(out, protocol_channel) > 7) write_channel(out, protocol_channel, "", true);
    write_channel(out, protocol_channel, t.view(), true);
}

void mark_title_done(record_titles& titles, int which) {
    titles[which].pending = false;
}

// A raised message adds its class and record bits; one with a class counts as an error.
void count_message(error_counts& counts, const msg_row& row) {
    counts.err_classes = static_cast<std::int16_t>(counts.err_classes | row.err_class);
    counts.record_bits = static_cast<std::int16_t>(counts.record_bits | row.record_bits);
    if (row.err_class != 0) ++counts.err_count;
}

// The volume-and-line prefix of the line that a message names, by the format of the table's row 0;
// returns its length.
std::size_t format_position(const message_context& m, const msg_table& table, std::span<char> prefix) {
    const std::int32_t line = m.current_record.record_start_line + m.current_record.current_field;
    std::size_t length =
        format_to(prefix, table.text(0), {static_cast<std::int16_t>(volume_number(m.run_state)), line});
    // The prefix format ends with a character that is dropped; the one before it becomes a blank.
    if (length > 0) prefix[--length] = '\0';
    if (length > 0) prefix[length - 1] = ' ';
    return length;
}

// The messages after which a data set ends aborted or unchecked, whatever their class: the files and
// the data that a check cannot do without; and every message of the stopping class.
bool is_end_reason(std::string_view section, int n, const msg_row& row) {
    if ((row.err_class & aborting_class) != 0) return true;
    if (section != "ER") return false;
    switch (n) {
        case msg::no_data_file:
        case msg::header_incomplete:
        case msg::cannot_open_file:
        case msg::index_full:
        case msg::temp_create:
        case msg::temp_write:
        case msg::temp_read:
        case msg::list_file:
            return true;
        default:
            return false;
    }
}

void keep_reason(message_context& m, const msg_table& table, int n, std::span<const FormatArg> args) {
    std::array<char, message_buffer_size> text;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    const std::size_t length = format_to(text, table.text(n), args);
    note_reason(m.failures.reasons, std::string_view(text.data(), length));
}

int emit_from(message_context& m, const msg_table& table, std::string_view section, int n,
              std::span<const FormatArg> args) {
    if (!table.has_text(n)) {
        msgwin_printf("Ungültige Fehlernummer (%d)"_cp437, {n});
        // A message the table lacks leaves the data less checked than it should be.
        m.counts.note_table_fault(section);
        wait_escape();
        return -1;
    }
    const msg_row row = table.row(n);
    count_message(m.counts, row);
    const bool reason = is_end_reason(section, n, row);
    // A message that is neither shown nor printed only counts; its text is made only as a reason.
    if ((row.flags & (mf::window | mf::protocol | mf::title)) == 0) {
        if (reason) keep_reason(m, table, n, args);
        if (!m.failures.reporting) report_file_failures(m);
        return 0;
    }
    // The record's title and every line of the message reach the terminal as one picture.
    const host::PictureHold picture;

    // Only the formatted bytes are read: the rest of the buffer is never cleared.
    std::array<char, message_buffer_size> text;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    const std::size_t length = format_to(text, table.text(n), args);
    if (reason) note_reason(m.failures.reasons, std::string_view(text.data(), length));

    std::array<char, prefix_buffer_size> prefix{};
    const std::size_t prefix_length = (row.flags & mf::position) != 0 ? format_position(m, table, prefix) : 0;

    const int which = (row.flags & mf::prev_title) != 0 ? previous_title : current_title;
    const std::string_view all(text.data(), length);
    std::size_t start = 0;
    for (std::size_t lf = all.find('\n'); lf != std::string_view::npos; lf = all.find('\n', start)) {
        std::string_view line = all.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = lf + 1;
        if ((row.flags & mf::window) != 0) {
            if ((row.flags & mf::title) != 0) show_title(m.outputs.titles, which);
            msgwin_printf("%s", {line});
        }
        if ((row.flags & mf::protocol) != 0) {
            if ((row.flags & mf::title) != 0) print_title(m.outputs, which);
            if ((row.flags & mf::position) != 0) {
                write_channel(m.outputs, protocol_channel, std::string_view(prefix.data(), prefix_length),
                              false);
                // Later lines are indented by the prefix's width.
                std::fill_n(prefix.begin(), prefix_length, ' ');
            }
            write_channel(m.outputs, protocol_channel, line, true);
        }
        if ((row.flags & mf::title) != 0) mark_title_done(m.outputs.titles, which);
    }
    if (!m.failures.reporting) report_file_failures(m);
    return 0;
}

}  // namespace

int emit_error(message_context& m, int n, std::span<const FormatArg> args) {
    return emit_from(m, m.error_messages, "ER", n, args);
}

int emit_bv_error(message_context& m, int n) {
    emit_from(m, m.rule_messages, "BV", n, {});
    return 0;
}

void note_end_reason(message_context& m, int n, std::span<const FormatArg> args) {
    if (m.error_messages.has_text(n)) keep_reason(m, m.error_messages, n, args);
}

void report_file_failures(message_context& m) {
    report_failures& f = m.failures;
    reports& out = m.outputs;
    f.reporting = true;
    // Message 7 may itself fail to reach the protocol; that failure is reported in turn, once.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t channel = 0; channel < out.unreported_failure.size(); ++channel) {
            if (!out.unreported_failure[channel]) continue;
            out.unreported_failure[channel] = false;
            f.any = true;
            // Both case summaries go into one file, which is reported once.
            const std::size_t file = channel == protocol_channel ? 0 : 1;
            if (f.reported[file]) continue;
            f.reported[file] = true;
            emit_error(m, msg::cannot_open_file, {out.channels[channel].path});
            again = true;
        }
    }
    f.reporting = false;
}

field_label label_of(const grammar& g, int field) {
    field_label l;
    const field_label_result r = get_field_label(g, field);
    if (r.found) {
        l.name = r.text;
        l.named = true;
    } else {
        format_to(l.digits, "%04d", {field});
    }
    return l;
}

void bind_rule_reporter(reporter& r, message_context& m) {
    r.owner = &m;
    r.counts = &m.counts;
    r.emit = [](void* owner, int message, std::span<const FormatArg> args) {
        return emit_error(*static_cast<message_context*>(owner), message, args);
    };
    r.emit_bv = [](void* owner, int message) {
        return emit_bv_error(*static_cast<message_context*>(owner), message);
    };
    r.label_of = [](void* owner, int field) {
        return label_of(*static_cast<message_context*>(owner), field);
    };
}

}  // namespace zor10
