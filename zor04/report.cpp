#include "zor04/report.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "lib/cp437.h"
#include "lib/numbers.h"
#include "lib/text.h"
#include "lib/video.h"

namespace zor04 {
namespace {

// A message line and a protocol text are cut to these sizes.
constexpr std::size_t message_line_size = 512;
constexpr std::size_t protocol_text_size = 4096;

// The heading is built in a line of 80 blanks and printed cut to 72 characters.
constexpr std::size_t heading_blanks = 80;
constexpr std::size_t heading_width = 72;

struct TypeName {
    std::int16_t type;
    std::string_view name;
};

constexpr auto name_0020 = "Datenträger-Header :"_cp437;
constexpr auto name_0021 = "Datenträger-Abschluss :"_cp437;
constexpr std::array<TypeName, 11> record_type_names{{
    {record_type::practice, "Praxisdaten :"},
    {record_type::case_counts, "Fallzahlen je Abrechnungsart :"},
    {record_type::insurers, "Kassenfallzahlen :"},
    {record_type::volume_header, name_0020.view()},
    {record_type::volume_trailer, name_0021.view()},
    {record_type::package_header, "Datenpaket-Header :"},
    {record_type::package_trailer, "Datenpaket-Abschluss :"},
    {record_type::k_schein, "K-Schein : "},
    {record_type::u_schein, "U-Schein : "},
    {record_type::b_schein, "B-Schein : "},
    {record_type::nv_schein, "N/V-Schein : "},
}};

// Where a field of a case goes in the heading: its column and width.
struct HeadingColumn {
    std::size_t column;
    std::size_t width;
};
namespace heading_at {
constexpr HeadingColumn quarter{13, 4}, status{18, 3}, name{22, 15}, first_name{38, 13};
constexpr HeadingColumn birth_date{52, 8}, insurer{61, 9};
}  // namespace heading_at

// Writes one field of the case into the heading; other fields write nothing. The family member's
// fields take the places of the insured person's.
void put_heading_field(int field_number, std::span<char> heading, std::string_view content) {
    const auto put = [&](HeadingColumn c, std::string_view text) {
        copy_padded(heading.subspan(c.column, c.width), text);
    };
    switch (field_number) {
        case field::case_quarter:
            put(heading_at::quarter, content);
            break;
        case field::insured_status: {
            const char c = content.empty() ? ' ' : content[0];
            put(heading_at::status, c == '1' ? "M" : c == '3' ? "F" : c == '5' ? "R" : "");
            break;
        }
        case field::name:
        case field::member_name:
            put(heading_at::name, content);
            break;
        case field::first_name:
        case field::member_first_name:
            put(heading_at::first_name, content);
            break;
        case field::birth_date:
        case field::member_birth_date:
            put(heading_at::birth_date, content);
            break;
        case field::case_insurer: {
            std::array<char, 16> number{};
            const std::size_t n = format_to(number, "%9ld", {leading_long(content)});
            put(heading_at::insurer, std::string_view(number.data(), n));
            break;
        }
        default:
            break;
    }
}

void print_record_heading(Reporter& reporter, std::int16_t type) {
    std::array<char, heading_blanks> heading;
    heading.fill(' ');
    const auto named = std::find_if(record_type_names.begin(), record_type_names.end(),
                                    [&](const TypeName& t) { return t.type == type; });
    if (named != record_type_names.end()) {
        std::copy(named->name.begin(), named->name.end(), heading.begin());
    } else {
        std::array<char, 16> name{};
        const std::size_t n = format_to(name, "S-Typ %04d :", {type});
        std::copy_n(name.begin(), n, heading.begin());
    }
    if (type > 99) {  // a case record, or a type above 0099
        const line_table& lines = reporter.record.lines;
        for (int i = 0; i < lines.line_count; ++i)
            put_heading_field(lines.field(i), heading, lines.content(i));
    }
    std::array<char, heading_width + 1> line;
    std::copy_n(heading.begin(), heading_width, line.begin());
    line[heading_width] = '\n';
    print_protocol_text(reporter, std::string_view(line.data(), line.size()));
}

// The message line: "%2d %6ld " with the diskette and line number, then the text with its arguments.
std::size_t format_message_line(const Reporter& reporter, std::span<char> out, std::string_view format,
                                std::initializer_list<FormatArg> args) {
    std::size_t n =
        format_to(out, "%2d %6ld ", {reporter.position.name.diskette_number, reporter.position.message_line});
    n += format_to(out.subspan(n), format, args);
    if (n + 1 < out.size()) {
        out[n++] = '\n';
        out[n] = '\0';
    }
    return n;
}

}  // namespace

std::function<MessageFormat(int number)> message_texts(const table_block& tables) {
    return [&tables](int number) { return get_message_format(tables, number); };
}

void report_message(Reporter& reporter, int number, std::initializer_list<FormatArg> args) {
    if (number == 0) {
        reporter.heading_printed = false;
        return;
    }
    if (!reporter.heading_printed && number != message::run_aborted) {
        print_record_heading(reporter, reporter.record.type);
        reporter.heading_printed = true;
    }
    const MessageFormat text = reporter.message_text(number);
    std::array<char, message_line_size> line;  // only what is formatted is read
    const std::size_t n = format_message_line(reporter, line, text.format, args);
    // The line as shown, its '|' turned into line feeds, is the one kept for the summary.
    std::replace(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n), '|', '\n');
    print_protocol_text(reporter, std::string_view(line.data(), n));
    if (reporter.sink.note_message)
        reporter.sink.note_message(std::string_view(line.data(), n), text.severity_flag);
    if (reporter.message_count < UINT16_MAX) ++reporter.message_count;
}

void report_fatal(Reporter& reporter, int number, std::initializer_list<FormatArg> args) {
    const MessageFormat text = reporter.message_text(number);
    std::array<char, message_line_size> line;  // only what is formatted is read
    const std::size_t n = format_message_line(reporter, line, text.format, args);
    reporter.fatal_text = format_text(text.format, args);
    print_protocol_text(reporter, std::string_view(line.data(), n));
    report_message(reporter, message::run_aborted);
    throw RunAborted{};
}

void print_protocol_text(Reporter& reporter, std::string_view text) {
    std::array<char, protocol_text_size> copy;  // only the copied text is read
    const std::size_t n = std::min(text.size(), copy.size() - 1);
    std::copy_n(text.begin(), n, copy.begin());
    std::replace(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(n), '|', '\n');
    const std::string_view shown(copy.data(), n);
    put_string(shown);
    if (reporter.sink.print_lines) reporter.sink.print_lines(shown);
    reporter.position.diskette_set_code = 0;
}

}  // namespace zor04
