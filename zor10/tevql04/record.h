// The current record of a check: one entry per line with its field number, content, length, marker and
// declared length, and the contents one after the other. The record reader fills it, the grammar, the
// field checks and the rule machine read it. Plain data only; it lies with the rule interpreter, the
// lowest part of the checker, so that every part of the checker can stand on it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zor10 {

// Size of the field table: entry 0 is the header, so a record holds at most 2499 lines.
inline constexpr int field_table_entries = 2500;
inline constexpr int max_record_lines = field_table_entries - 1;
// Size of the content buffer: offset 0 is the shared empty text, so contents and their terminators fill
// at most 24999 bytes.
inline constexpr int content_buf_size = 25000;
// Longest content of one line (a line is read with at most 1023 characters).
inline constexpr int max_content_length = 1016;

// Bits 0-9 of an entry's length word hold the content length, bits 10-15 the field marker.
inline constexpr std::uint16_t length_mask = 0x03FF;
inline constexpr int marker_shift = 10;
inline constexpr int marker_mask = 0x3F;
// The marker that the insurer record's IK comparison gives each 2003 line it matched.
inline constexpr int marker_ik_matched = 1;

// Field numbers that the program itself names.
namespace field {
inline constexpr std::int16_t practice_physician = 201;
inline constexpr std::int16_t practice_name = 203;
// A line naming a partner of the practice: counted against the partner count, and named when a
// fee-number suffix letter repeats.
inline constexpr std::int16_t practice_partner = 207;
inline constexpr std::int16_t insurer_number = 2001;
inline constexpr std::int16_t insurer_name = 2002;
inline constexpr std::int16_t insurer_ik = 2003;
inline constexpr std::int16_t insurer_value = 2006;
inline constexpr std::int16_t insurer_listed_value = 2007;
inline constexpr std::int16_t insurer_subgroup = 2008;
inline constexpr std::int16_t insurer_case_total = 2011;
inline constexpr std::int16_t insurer_other_quarter_total = 2012;
inline constexpr std::int16_t patient_name = 3101;
inline constexpr std::int16_t patient_first_name = 3102;
inline constexpr std::int16_t birth_date = 3103;
inline constexpr std::int16_t insured_status = 3108;
inline constexpr std::int16_t member_birth_date = 3203;  // of the family member insured with the patient
inline constexpr std::int16_t part_total = 4100;
inline constexpr std::int16_t case_quarter = 4101;
inline constexpr std::int16_t case_insurer = 4104;
inline constexpr std::int16_t case_subgroup = 4106;
inline constexpr std::int16_t case_kind = 4239;
inline constexpr std::int16_t parts_count = 8110;
inline constexpr std::int16_t part_number = 8111;
inline constexpr std::int16_t volume_physician = 9100;
inline constexpr std::int16_t package_length = 9202;
inline constexpr std::int16_t package_quarter = 9204;
inline constexpr std::int16_t billing_kind = 9206;
inline constexpr std::int16_t record_type = 8000;
inline constexpr std::int16_t record_length = 8100;
inline constexpr std::int16_t service_day = 5000;
inline constexpr std::int16_t fee_number = 5001;
inline constexpr std::int16_t multiplier = 5005;
inline constexpr std::int16_t diagnosis = 6000;
inline constexpr std::int16_t checksum = 9901;
}  // namespace field

// Record types: the number in the content of a record's field-8000 line.
namespace rectype {
inline constexpr std::int16_t practice = 10;
inline constexpr std::int16_t case_counts = 11;
inline constexpr std::int16_t insurer = 12;
inline constexpr std::int16_t statistics = 13;
inline constexpr std::int16_t volume_header = 20;
inline constexpr std::int16_t volume_trailer = 21;
inline constexpr std::int16_t package_header = 22;
inline constexpr std::int16_t package_trailer = 23;
inline constexpr std::int16_t case_k = 101;
inline constexpr std::int16_t case_u = 102;
inline constexpr std::int16_t case_b = 103;
inline constexpr std::int16_t case_nv = 104;
// Every type from 101 to 199 is a case for counting; the rule groups file them all under 100.
inline constexpr std::int16_t case_group = 100;
constexpr bool is_case(int t) {
    return t > 100 && t < 200;
}
}  // namespace rectype

// One line of the record. Entry 0 of the table is the header (see field_table).
struct field_entry {
    std::int16_t field = 0;           // field number; 0 for a line that is not a field line
    std::uint16_t offset = 0;         // offset of the NUL-terminated content in the content buffer
    std::uint16_t length_marker = 0;  // content length (bits 0-9) and field marker (bits 10-15)
    std::int16_t declared = 0;        // the line's declared length; 0 for a line that is not a field line

    constexpr int length() const { return length_marker & length_mask; }
    constexpr int field_marker() const { return length_marker >> marker_shift; }
    constexpr void set_length(int n) {
        length_marker = static_cast<std::uint16_t>((length_marker & ~length_mask) | (n & length_mask));
    }
    constexpr void set_field_marker(int m) {
        length_marker =
            static_cast<std::uint16_t>((length_marker & length_mask) | ((m & marker_mask) << marker_shift));
    }
};

// The record's lines. Entry 0's `field` is the number of lines n and its `offset` the number of content
// bytes used (the offset just behind the last content); entries 1 ... n are the lines in file order,
// entry 1 being the field-8000 line. Entries behind n are zero.
struct field_table {
    std::array<field_entry, field_table_entries> entry{};

    constexpr int count() const { return entry[0].field; }
    constexpr void set_count(int n) { entry[0].field = static_cast<std::int16_t>(n); }
    constexpr int used() const { return entry[0].offset; }
    constexpr void set_used(std::size_t n) { entry[0].offset = static_cast<std::uint16_t>(n); }
};

// The record's contents, each followed by its NUL; offset 0 always reads as the empty text.
struct content_buf {
    std::array<char, content_buf_size> bytes{};
};

// The current record with what the checks need to know about where it stands.
struct record {
    field_table table;
    content_buf content;
    std::int16_t type = 0;  // the record type read from its field-8000 line
    // 0-based index of the line being checked, which is entry current_field + 1; messages name its line.
    std::int16_t current_field = 0;
    std::int32_t record_start_line = 0;  // line number of the field-8000 line within its volume file

    constexpr int count() const { return table.count(); }
    constexpr const field_entry& at(int i) const { return table.entry[static_cast<std::size_t>(i)]; }
    constexpr field_entry& at(int i) { return table.entry[static_cast<std::size_t>(i)]; }
    // The content of entry i (1 <= i <= count) as a NUL-terminated text.
    const char* c_str(int i) const { return content.bytes.data() + at(i).offset; }
    std::string_view text(int i) const {
        return {content.bytes.data() + at(i).offset, static_cast<std::size_t>(at(i).length())};
    }
    // The entry of the nth line (counted from 1 in line order) with field number f, or 0 when the record
    // holds fewer such lines.
    constexpr int find(int f, int nth = 1) const {
        const int n = count();
        for (int i = 1; i <= n; ++i) {
            if (at(i).field == f && --nth == 0) return i;
        }
        return 0;
    }
};

// The content of the nth line (counted from 1) with field number `field`, or a null pointer when the
// record holds fewer such lines.
inline const char* find_content(const record& r, int field, int nth) {
    const int i = r.find(field, nth);
    return i == 0 ? nullptr : r.c_str(i);
}

}  // namespace zor10
