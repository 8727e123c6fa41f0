// Where the reading of a diskette set stands and the record that is being checked: the data file's
// name, the line numbers over the whole set, and the current record split into its lines. Plain data,
// shared by the reader, the checks, the reporter and the lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/numbers.h"

namespace zor04 {

// Record types of the 5/90 description (the content of a field-8000 line).
namespace record_type {
inline constexpr std::int16_t practice = 10;         // 0010 Praxisdaten
inline constexpr std::int16_t case_counts = 11;      // 0011 Fallzahlen je Abrechnungsart
inline constexpr std::int16_t insurers = 12;         // 0012 Kassenfallzahlen
inline constexpr std::int16_t volume_header = 20;    // 0020 Datenträger-Header
inline constexpr std::int16_t volume_trailer = 21;   // 0021 Datenträger-Abschluss
inline constexpr std::int16_t package_header = 22;   // 0022 Datenpaket-Header
inline constexpr std::int16_t package_trailer = 23;  // 0023 Datenpaket-Abschluss
inline constexpr std::int16_t k_schein = 101;
inline constexpr std::int16_t u_schein = 102;
inline constexpr std::int16_t b_schein = 103;
inline constexpr std::int16_t nv_schein = 104;
// Types above this one are cases.
inline constexpr std::int16_t last_non_case = 100;
}  // namespace record_type

// Field numbers that the check and the lists read by name.
namespace field {
inline constexpr std::int16_t record_type = 8000;    // Satzidentifikation, first line of every record
inline constexpr std::int16_t record_length = 8100;  // Satzlänge, second line
inline constexpr std::int16_t filler = 9901;         // read and counted, never stored
// Practice and header records.
inline constexpr std::int16_t doctor_number = 201, doctor_name = 203;       // 0010
inline constexpr std::int16_t billing_kind = 1101;                          // 0011
inline constexpr std::int16_t kind_cases = 1102, kind_insurers = 1103;      // 0011
inline constexpr std::int16_t volume_total = 9104;                          // 0020
inline constexpr std::int16_t billing_quarter = 9204;                       // 0022
inline constexpr std::int16_t package_split = 9205, package_number = 9206;  // 0022
// An insurer entry of record 0012.
inline constexpr std::int16_t kasse_number = 2001, kasse_name = 2002, kasse_fee_schedule = 2006;
inline constexpr std::int16_t kasse_billing_kind = 2007, kasse_subgroup = 2008;
// Case records.
inline constexpr std::int16_t name = 3101, first_name = 3102, birth_date = 3103, insured_status = 3108;
inline constexpr std::int16_t member_name = 3201, member_first_name = 3202, member_birth_date = 3203;
inline constexpr std::int16_t case_quarter = 4101, case_insurer = 4104, case_insurer_subgroup = 4106;
inline constexpr std::int16_t early_detection_date = 4203, scheinart = 4239;
inline constexpr std::int16_t service_date = 5000, fee_number = 5001;
// The lines after a fee number that justify it.
inline constexpr std::int16_t examination_kind = 5002;  // Begründung: Art der Untersuchung
inline constexpr std::int16_t fee_multiplier = 5005;    // Anzahl/GNR-Multiplikator
inline constexpr std::int16_t at_time = 5006;           // Um-Uhrzeit
inline constexpr std::int16_t time_span = 5007;         // Von-bis-Uhrzeit
inline constexpr std::int16_t free_text = 5009;         // freier Zusatztext
inline constexpr std::int16_t organ = 5015;             // Organ
}  // namespace field

inline constexpr std::size_t record_buffer_size = 65536;
// A record is cut off (message 8) once its stored lines reach this many bytes or this many lines.
inline constexpr std::size_t record_fill_limit = 64408;
inline constexpr std::size_t max_record_lines = 4096;
// Longest data line the reader takes at once, with its line feed.
inline constexpr std::size_t max_line_length = 999;

// The parts of the current data file's name "<drive>:<prefix><nn><nnnnn>.<ext>", kept for the whole
// run and for the lists.
struct adt_name {
    char drive = 0;
    char name_prefix = 0;
    bool seven_bit = false;  // prefix 'S' or 's': the texts use the 7-bit German letters
    std::int16_t diskette_number = 0;
    std::int32_t name_number = 0;
    std::array<char, 5> name_extension{};  // ".ges" etc. as spelled on the disk, terminated
    std::int16_t file_kind = 0;            // 0 ges, 1 rvo, 2 ekk, 3 skt

    std::string_view extension() const { return {name_extension.data(), 4}; }
};

// A number of a line's fixed layout, its length (characters 1-3) or its field number (4-7), as
// leading_int reads the `Width` characters from `At`; read at once when they are all digits, as on
// every sound line.
template <std::size_t At, std::size_t Width>
std::int16_t layout_number(std::string_view line) {
    if (line.size() >= At + Width) {
        unsigned value = 0;
        bool digits = true;
        for (std::size_t i = At; i < At + Width; ++i) {
            const unsigned d = static_cast<unsigned char>(line[i]) - unsigned{'0'};
            digits &= d <= 9;
            value = value * 10 + d;
        }
        if (digits) return static_cast<std::int16_t>(value);
    }
    return At < line.size() ? leading_int(line.substr(At, Width)) : std::int16_t{0};
}
// The line's length as it declares it, and its field number.
inline std::int16_t line_declared_length(std::string_view line) {
    return layout_number<0, 3>(line);
}
inline std::int16_t line_field_number(std::string_view line) {
    return layout_number<3, 4>(line);
}

// One stored line of the current record.
struct line_entry {
    std::int32_t line_number = 0;  // global line number over the diskette set
    std::uint16_t offset = 0;      // where the line starts in the record buffer
    std::int16_t field = 0;        // the number in characters 4-7 (0 when there is none)
    std::int16_t length = 0;       // bytes in memory, its line feed included (a CR is never stored)
};

// The current record: its lines as read, one after the other, and one entry per stored line.
// Lines of field 9901 are counted in skipped_9901_bytes (length + 1 each) but not stored.
struct line_table {
    std::int16_t line_count = 0;  // 0 while a record is being read and after the end of the file
    std::uint16_t skipped_9901_bytes = 0;
    std::array<line_entry, max_record_lines> entries{};
    std::array<char, record_buffer_size> buffer{};

    // Line i as read, with its line feed when it had one.
    std::string_view line(int i) const {
        const line_entry& e = entries[static_cast<std::size_t>(i)];
        return {buffer.data() + e.offset, static_cast<std::size_t>(e.length)};
    }
    // The content of line i: from its 8th character up to its line feed, blanks included.
    std::string_view content(int i) const {
        std::string_view l = line(i);
        if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
        return l.size() > 7 ? l.substr(7) : std::string_view{};
    }
    int field(int i) const { return entries[static_cast<std::size_t>(i)].field; }
};

// The first line at or after `start` whose field number lies in lowest..highest, or -1.
inline int find_record_field(const line_table& lines, int start, int lowest, int highest) {
    for (int i = start < 0 ? 0 : start; i < lines.line_count; ++i) {
        const int f = lines.field(i);
        if (f >= lowest && f <= highest) return i;
    }
    return -1;
}

// Position of the reading over one diskette set; the reporter prints diskette and message_line in
// front of every message.
struct SetPosition {
    adt_name name;
    std::int32_t line_counter = 0;  // lines read in the set, counted on from diskette to diskette
    std::int32_t message_line = 0;  // the line number printed in front of the next message
    std::int32_t case_count = 0;    // case records read in the run
    // Non-zero from the moment the file of diskette 01 is found until the next protocol text is
    // printed; while it is non-zero, the protocol's close adds no summary and no page end.
    std::int32_t diskette_set_code = 0;
};

// The record being checked: its lines and the line under test as the checks of its field read it.
struct CurrentRecord {
    std::int16_t type = 0;  // current_record_type; kept until the next record is taken up
    line_table lines;
    // The content of the line under test, from its 8th character up to its line feed, trailing blanks
    // as read: what the format and rule checks read. A field handler may replace it by a text of its
    // own in replaced_content.
    std::string_view field_content;
    // The text that a field handler put in place of the field content.
    std::array<char, 16> replaced_content{};
};

}  // namespace zor04
