/*
 * Writes the paged reports, the error protocol and the case summaries, each through its own
 * channel. prescan_header gathers the header data that the page heads print, so it has to run
 * before the first text is written. write_channel drives the paging by the channel's line counter:
 * a full page is ended, and a counter of 0 calls for a new head. close_channel completes the last
 * page, on a case summary with the totals. Apart from the channels, build_title makes the title
 * line of a record and keeps that of the record before.
 */
#include "zor10/report_channels.h"

#include <algorithm>

#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/services.h"
#include "lib/text.h"

namespace zor10 {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::size_t prescan_line_size = 1022;  // 1021 characters and a terminator

// The functions that callers use test the channel number with this first; the helpers index the
// channels without a test.
bool valid(int channel) {
    return channel >= 0 && channel < channel_count;
}

// True when `path` reaches the file that another open channel writes, by whatever name, link or
// printer route: a second handle on one file would write over the first one's lines. Two routes to
// the printer are the one printer, which takes both in the order written.
bool reaches_open_channel(const reports& r, int channel, std::string_view path) {
    for (int other = 0; other < channel_count; ++other) {
        const report_channel& o = r.channels[static_cast<std::size_t>(other)];
        if (other == channel || !o.open()) continue;
        if (host::is_device_name(path) && host::is_device_name(o.path)) continue;
        if (host::same_file(path, o.path)) return true;
    }
    return false;
}

// Writes raw bytes; a failed write marks the channel, which is reported once.
void put(reports& r, int channel, std::string_view text) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    // The write stands first in the condition, so it is tried even after an earlier failure. The
    // mark lasts until the channel is opened again, which limits the report to one per opening.
    if (!c.file.write(text) && !c.failed) {
        c.failed = true;
        r.unreported_failure[static_cast<std::size_t>(channel)] = true;
    }
}

// Counts one line per call, so the text must hold exactly one line end. The line counts even if
// the write failed, and the paging goes on as usual.
void put_line(reports& r, int channel, std::string_view text) {
    put(r, channel, text);
    ++r.channels[static_cast<std::size_t>(channel)].line;
}

void write_separator(reports& r, int channel, bool with_title) {
    static constexpr auto title = "QLM-Prüfmodul 1/94"_cp437;
    std::array<char, 82> line{};
    line.fill('-');
    // The title has 18 characters, one byte each in code page 437: from column 31 it leaves 31
    // dashes on either side of the 80.
    if (with_title) std::copy_n(title.view().begin(), title.view().size(), line.begin() + 31);
    line[80] = '\r';
    line[81] = '\n';
    put_line(r, channel, std::string_view(line.data(), line.size()));
}

template <std::size_t N = 256>
void put_formatted(reports& r, int channel, std::string_view format, std::initializer_list<FormatArg> args) {
    std::array<char, N> buf{};
    const std::size_t n = format_to(buf, format, args);
    put_line(r, channel, std::string_view(buf.data(), n));
}

void write_protocol_head(reports& r, int channel) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    const header_info& h = r.header;
    // open_channel starts at 0, so the first head shows page 1.
    ++c.page;
    write_separator(r, channel, true);
    // Width and precision together pad and cut a value, so that a long name cannot shift the
    // columns after it. The head takes 6 lines, which count: with 60 lines per page, 54 remain for
    // text.
    put_formatted(r, channel, " Fehlerprotokoll       %12.12s     Seite %4d        Datum   : %s\r\n",
                  {r.input_name, c.page, h.date});
    put_formatted(r, channel, " ===============                                          Uhrzeit : %s\r\n",
                  {h.time});
    put_formatted(r, channel, " Arzt :  %-30.30s Nr.: %-9.9s    Quartal : %s\r\n",
                  {h.practice, h.physician, h.quarter});
    put_formatted(r, channel, " %s\r\n", {group_text(h.package_kind)});
    write_separator(r, channel, false);
}

void write_list_head(reports& r, int channel) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    const header_info& h = r.header;
    ++c.page;
    write_separator(r, channel, true);
    put_formatted(r, channel, " Fallzusammenstellung %-10.10s %12.12s   Seite %4d   Datum   : %s\r\n",
                  {channel == ambulant_channel ? "AMBULANT" : "STATIONAER", r.input_name, c.page, h.date});
    put_formatted(r, channel, " ===============================                             Uhrzeit : %s\r\n",
                  {h.time});
    put_formatted(r, channel, " Arzt :  %-30.30s Nr.: %-9.9s       Quartal : %s\r\n",
                  {h.practice, h.physician, h.quarter});
    put_formatted(r, channel, " %s\r\n", {group_text(h.package_kind)});
    put_line(r, channel,
             " Kasse                             Versicherten-Status     Vorq.-Fälle  gesamt\r\n"_cp437);
    put_line(r, channel, " Nummer    Name                    M       F       R\r\n");
    write_separator(r, channel, false);
}

void fill_page(reports& r, int channel, int limit) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    while (c.line + 1 <= limit) put_line(r, channel, crlf);
}

void end_protocol_page(reports& r, int channel) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    fill_page(r, channel, c.lines_per_page);
    write_separator(r, channel, false);
    // The form feed goes through put because it is no line. The counter of 0 then makes
    // write_channel begin the next page with a head, but only when more text comes.
    put(r, channel, "\f");
    c.line = 0;
}

void end_list_page(reports& r, int channel) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    // Stops two lines earlier than the protocol, the same height at which the last page places its
    // totals.
    fill_page(r, channel, c.lines_per_page - 2);
    write_separator(r, channel, false);
    put(r, channel, "\f");
    c.line = 0;
}

// The totals line of a case summary, with its line end.
std::string format_list_totals(const list_totals& t) {
    // The empty text with width 31 gives 31 blanks, which put the first count in columns 33 to 38,
    // below the heading M.
    return format_text("%*s %6ld  %6ld  %6ld      %6ld      %6ld\r\n",
                       {31, "", t.m, t.f, t.r, t.other_quarter, t.all});
}

void end_list_last_page(reports& r, int channel) {
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    fill_page(r, channel, c.lines_per_page - 2);
    write_separator(r, channel, false);
    put_line(r, channel, format_list_totals(r.totals));
    write_separator(r, channel, false);
    put(r, channel, "\f");
    c.line = 0;
}

// The record-type names that begin a title.
std::string_view type_name(int t) {
    // Static, because the function returns views of these texts that must outlive the call.
    static constexpr auto practice = "Praxisdaten :"_cp437;
    static constexpr auto insurer = "Kasse : "_cp437;
    static constexpr auto statistics = "Statistik :"_cp437;
    static constexpr auto vol_head = "Datenträger-Header :"_cp437;
    static constexpr auto vol_trail = "Datenträger-Abschluss :"_cp437;
    static constexpr auto pkg_head = "Datenpaket-Header :"_cp437;
    static constexpr auto pkg_trail = "Datenpaket-Abschluss :"_cp437;
    switch (t) {
        case rectype::practice:
            return practice;
        case rectype::insurer:
            return insurer;
        case rectype::statistics:
            return statistics;
        case rectype::volume_header:
            return vol_head;
        case rectype::volume_trailer:
            return vol_trail;
        case rectype::package_header:
            return pkg_head;
        case rectype::package_trailer:
            return pkg_trail;
        case rectype::case_k:
            return "K-Schein : ";
        case rectype::case_u:
            return "U-Schein : ";
        case rectype::case_b:
            return "B-Schein : ";
        case rectype::case_nv:
            return "N/V-Schein : ";
        // An empty name tells build_title to show the type's number instead.
        default:
            return {};
    }
}

// Where a case field stands in the title: its first column, counted from 0, and its width.
struct title_field {
    std::int16_t field;
    std::size_t col;
    std::size_t width;
};
// Column 13 is the first one after the longest case name, "N/V-Schein : ". The fields must not
// overlap; each ends at least one blank before the next, as the quarter in 13 to 17 does before
// the status at 19.
constexpr std::array<title_field, 7> title_fields{{
    {field::case_quarter, 13, 5},
    {field::insured_status, 19, 2},
    {field::patient_name, 22, 15},
    {field::patient_first_name, 38, 13},
    {field::birth_date, 52, 10},
    {field::case_insurer, 64, 5},
    {field::case_subgroup, 70, 2},
}};

// The title field of field number f, or nullptr: most lines of a case lie outside the range of these.
const title_field* title_field_of(int f) {
    constexpr auto by_field = [](const title_field& a, const title_field& b) { return a.field < b.field; };
    // Both bounds are computed from the table at compile time, so a new entry widens the range by
    // itself.
    constexpr std::int16_t lowest =
        std::min_element(title_fields.begin(), title_fields.end(), by_field)->field;
    constexpr std::int16_t highest =
        std::max_element(title_fields.begin(), title_fields.end(), by_field)->field;
    if (f < lowest || f > highest) return nullptr;
    for (const title_field& tf : title_fields)
        if (tf.field == f) return &tf;
    return nullptr;
}

// Places the content of a case field at the field's column of a title; the status shows as its letter.
void put_title_field(std::span<char> text, const title_field& tf, std::string_view content) {
    copy_padded(text.subspan(tf.col, tf.width), content);
    if (tf.field == field::insured_status) {
        char& c = text[tf.col];
        // Changes the first character of the two only: "31" shows as "F1". Any character other
        // than 1, 3 and 5 stays as it is.
        c = c == '1' ? 'M' : c == '3' ? 'F' : c == '5' ? 'R' : c;
    }
}

// The date and the time of the check as the page heads show them: "DD.MM.YY" and "HH:MM".
std::string get_date_text() {
    return today_ddmmyy();
}

std::string get_time_text() {
    std::uint16_t hour = 0, minute = 0, second = 0;
    get_time(hour, minute, second);
    return format_text("%02d:%02d", {hour, minute});
}

constexpr auto primary_text = "Primärkassen"_cp437;
constexpr auto other_text = "Sonstige Kostenträger"_cp437;
constexpr auto unknown_text = "Unbekannter Kostenträger"_cp437;
// By package kind; the last one for every kind unknown.
constexpr std::array<std::string_view, 5> group_texts{
    "Gesamtabrechnung", primary_text.view(), "Ersatzkassen", other_text.view(), unknown_text.view(),
};

}  // namespace

std::string_view group_text(int kind) {
    // Kinds 0 to 3 have their own text; any other, such as -1 or 7, gets the last one.
    const bool known = kind >= 0 && kind < static_cast<int>(group_texts.size()) - 1;
    return group_texts[known ? static_cast<std::size_t>(kind) : group_texts.size() - 1];
}

// Reads ahead to the first case and then rewinds the volume. Returns 0, -1 if header data is
// missing before the first case, or prescan_unreadable.
int prescan_header(header_info& h, host::File& volume) {
    h = header_info{};
    std::array<char, prescan_line_size> buf{};
    int result = 0;
    bool met_9206 = false;
    for (;;) {
        const int n = volume.gets(buf);
        if (n < 0) break;
        std::string_view line(buf.data(), static_cast<std::size_t>(n));
        line = up_to_zero(line);
        // Lines that do not begin with seven digits are skipped without a message.
        if (line.size() < 7 || !std::all_of(line.begin(), line.begin() + 7, is_digit)) continue;
        // Characters 4 to 7 are the field number: "01380000101" is field 8000 with the content
        // 0101. The declared length in front is not compared.
        const int number = leading_int(line.substr(3, 4));
        const std::string_view content = trimmed(line.substr(7));
        if (number == field::practice_physician) {
            h.physician = content.substr(0, 10);
        } else if (number == field::practice_name) {
            // The first name that is not empty stays, whereas a later physician number or quarter
            // replaces the earlier one.
            if (h.practice.empty()) h.practice = content.substr(0, 58);
        } else if (number == field::package_quarter) {
            h.quarter_raw = content.substr(0, 6);
        } else if (number == field::billing_kind) {
            // A second line of this field sets the kind to 0, whatever it says.
            h.package_kind = h.package_kind == -1 ? leading_int(content) : 0;
            met_9206 = true;
        } else if (number == field::record_type) {
            const int t = leading_int(content);
            if (t >= 100 && t <= 199) {
                // The first case, a type from 100 to 199, ends the header; all four items must
                // have been met by then. A volume that ends without a case is not held to this.
                if (h.practice.empty() || h.physician.empty() || h.quarter_raw.empty() || !met_9206)
                    result = -1;
                break;
            }
            if (t == 0) break;
        }
    }
    // A read error is no end of the file: the header would be taken for empty.
    if (volume.error()) return prescan_unreadable;
    // Back to the start, so that the volume can be read from its first line after this scan.
    if (!volume.seek(0)) return prescan_unreadable;
    // On this path the date, the time and the formatted quarter stay empty, and the kind is not
    // yet brought into range.
    if (result < 0) return -1;
    h.date = get_date_text();
    h.time = get_time_text();
    // A raw quarter of "194" becomes "1 / 94".
    if (!h.quarter_raw.empty()) h.quarter = h.quarter_raw.substr(0, 1) + " / " + h.quarter_raw.substr(1);
    // Also turns the -1 of a volume without this field into 4, the index of the text for an
    // unknown kind.
    if (h.package_kind < 0 || h.package_kind > 3) h.package_kind = 4;
    return 0;
}

int open_channel(reports& r, int channel, std::string_view path, int mode) {
    if (!valid(channel)) return -1;
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    if (c.open()) return -1;
    // If the path is already in use by another channel, the file stays unopened and the test of
    // c.open() below returns -1.
    if (!reaches_open_channel(r, channel, path))
        c.file = host::open_file(path, mode == mode_append ? host::Mode::append : host::Mode::create_update,
                                 false);
    c.path = std::string(path);
    c.failed = false;
    if (!c.open()) return -1;
    // The page length is copied at opening and holds until the channel is closed.
    c.lines_per_page = r.page_lines;
    c.line = 0;
    c.page = 0;
    return 0;
}

int close_channel(reports& r, int channel) {
    if (!valid(channel)) return -1;
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    if (!c.open()) return -1;
    // The last page must be written while the file is still open.
    if (channel == protocol_channel)
        end_protocol_page(r, channel);
    else
        end_list_last_page(r, channel);
    // A failed close is noted like a failed write, and not a second time if a write has failed
    // already.
    if (!c.file.close() && !c.failed) {
        c.failed = true;
        r.unreported_failure[static_cast<std::size_t>(channel)] = true;
    }
    c.file = host::File{};
    return 0;
}

// The text must not contain a line end of its own, because the paging would not count it. A line
// may be written in pieces, with line_end set on the last one; the pieces before it add nothing to
// the counter, so no page break falls inside a line.
int write_channel(reports& r, int channel, std::string_view text, bool line_end) {
    if (!valid(channel)) return -1;
    report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    if (!c.open()) return -1;
    if (channel == protocol_channel) {
        // The order matters: ending the page sets the counter to 0, and that brings the new head
        // in the next step.
        if (c.line >= c.lines_per_page) end_protocol_page(r, channel);
        if (c.line == 0) write_protocol_head(r, channel);
        // Only the start of a line is indented. line_start is shared by all channels, so a line in
        // pieces has to be finished before another channel is written.
        if (r.line_start) put(r, channel, "    ");
    } else {
        if (c.line >= c.lines_per_page - 2) end_list_page(r, channel);
        if (c.line == 0) write_list_head(r, channel);
    }
    put(r, channel, text);
    if (line_end) put_line(r, channel, crlf);
    r.line_start = line_end;
    return 0;
}

int get_channel_line(const reports& r, int channel) {
    if (!valid(channel)) return 0;
    const report_channel& c = r.channels[static_cast<std::size_t>(channel)];
    // A full page reads as 0, because the next text on the protocol begins a new page.
    return c.line >= c.lines_per_page ? 0 : c.line;
}

void build_title(record_titles& titles, const record& rec) {
    record_title& cur = titles[current_title];
    record_title& prev = titles[previous_title];
    // The old title is saved before it is overwritten; check_case_order names it when a case is
    // out of order.
    prev.text = cur.text;
    prev.pending = true;
    cur.pending = true;
    // Blanks everywhere, so that the gaps between the columns of a case title and its missing
    // fields show as blanks.
    cur.text.fill(' ');
    const int t = rec.type;
    const std::string_view name = type_name(t);
    std::span<char> text(cur.text);
    if (name.empty()) {
        format_to(text, "S-Typ %04d :", {t});
    } else {
        std::copy(name.begin(), name.end(), text.begin());
        // Ends the title after the name for types without further data. For a case the zero is
        // turned back into a blank, or the fields behind it would be cut off; for an insurer the
        // number is written over it.
        text[name.size()] = '\0';
        if (t >= rectype::case_k && t <= rectype::case_nv) {
            text[name.size()] = ' ';
            const int n = rec.count();
            for (int i = 1; i <= n; ++i) {
                if (const title_field* tf = title_field_of(rec.at(i).field))
                    put_title_field(text, *tf, rec.text(i));
            }
        } else if (t == rectype::insurer) {
            const char* const number = find_content(rec, field::insurer_number, 1);
            const char* const sub = find_content(rec, field::insurer_subgroup, 1);
            const char* const ins_name = find_content(rec, field::insurer_name, 1);
            // Missing fields get substitutes: without any of the three the title is "Kasse :
            // 00000/00  Name fehlt".
            format_to(text.subspan(name.size()), "%05ld/%02d  %s",
                      {number != nullptr ? leading_long(number) : 0, sub != nullptr ? leading_int(sub) : 0,
                       std::string_view(ins_name != nullptr ? ins_name : "Name fehlt")});
        }
    }
    // Bounds the text at title_length, whichever branch filled it.
    text[title_length] = '\0';
}

std::string_view title_text(const record_titles& titles, int which) {
    return titles[which].view();
}

}  // namespace zor10
