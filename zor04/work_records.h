// The records of the lists' three work files: a case's sort key, the name record that brings the
// cases of one patient together, and an insurer with its case counts. Each is the byte image that the
// file holds (little-endian numbers, blank-padded code-page-437 texts), read and written through
// accessors, never laid over by a struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/bytes.h"
#include "zor04/case_subtype.h"

namespace zor04 {

inline constexpr std::size_t key_record_size = 75;
inline constexpr std::size_t name_record_size = 61;
inline constexpr std::size_t insurer_record_size = 59;

// The sort key proper: the first 58 bytes of a key record and of a name record.
inline constexpr std::size_t key_text_size = 58;
// Key bytes 0-53 start as blanks; 54-57 as zero bytes.
inline constexpr std::size_t key_blank_size = 54;
// The name part of a name record, and where its birth date stands.
inline constexpr std::size_t name_part_size = 54;
inline constexpr std::size_t name_birth_date_at = 38;
// '}' writes the name (20) and the first name (18).
inline constexpr std::size_t family_name_width = 20;
inline constexpr std::size_t first_name_width = 18;
inline constexpr std::size_t insurer_name_width = 35;

// Record indexes of the key file are 16 bits without sign; this one means "none", so a key file holds
// at most 65,535 records.
inline constexpr std::uint16_t no_record = 0xFFFF;
inline constexpr std::uint32_t max_key_records = 0xFFFF;

// Status bits of a case, from field 3108 (1 M, 3 F, 5 R).
namespace status_bit {
inline constexpr std::uint8_t member = 1;   // M
inline constexpr std::uint8_t family = 2;   // F
inline constexpr std::uint8_t retired = 4;  // R
}  // namespace status_bit

// One case: its sort key and what the lists print of it (75 bytes).
struct kvkey_record {
    std::array<std::uint8_t, key_record_size> bytes{};

    std::span<std::uint8_t, key_text_size> key() { return std::span(bytes).first<key_text_size>(); }
    std::span<const std::uint8_t, key_text_size> key() const {
        return std::span(bytes).first<key_text_size>();
    }
    // The next record of its linked run, or no_record.
    std::uint16_t next() const { return LeReader(bytes, 58).u16(); }
    void set_next(std::uint16_t v) { put_le16(bytes, 58, v); }
    bool early_detection() const { return bytes[60] != 0; }
    std::uint8_t early_detection_byte() const { return bytes[60]; }
    void set_early_detection(bool v) { bytes[60] = v ? 1 : 0; }
    // Place in a linked run: 1 its head, 2, 3 ... its followers, 0 not linked.
    std::uint8_t position() const { return bytes[61]; }
    void set_position(std::uint8_t v) { bytes[61] = v; }
    std::int32_t kasse_key() const { return LeReader(bytes, 62).i32(); }
    void set_kasse_key(std::int32_t v) { put_le32(bytes, 62, static_cast<std::uint32_t>(v)); }
    // Number within its group after the sort; the Sortierliste's running number after that.
    std::uint16_t number() const { return LeReader(bytes, 66).u16(); }
    void set_number(std::uint16_t v) { put_le16(bytes, 66, v); }
    std::uint16_t birth_date() const { return LeReader(bytes, 68).u16(); }
    void set_birth_date(std::uint16_t v) { put_le16(bytes, 68, v); }
    std::int16_t type_status() const { return static_cast<std::int16_t>(LeReader(bytes, 70).u16()); }
    void set_type_status(std::int16_t v) { put_le16(bytes, 70, static_cast<std::uint16_t>(v)); }
    std::uint8_t status_bits() const { return static_cast<std::uint8_t>(type_status() & 0x0F); }
    std::uint8_t family() const { return bytes[72]; }
    void set_family(std::uint8_t v) { bytes[72] = v; }
    // The case's quarter less the billing quarter: 0 this quarter, -1 the one before.
    std::int8_t quarter_offset() const { return static_cast<std::int8_t>(bytes[73]); }
    void set_quarter_offset(std::int8_t v) { bytes[73] = static_cast<std::uint8_t>(v); }
    std::uint8_t case_subtype() const { return bytes[74]; }
    void set_case_subtype(std::uint8_t v) { bytes[74] = v; }
};

// The name part of a case, by which the cases of one patient come together (61 bytes).
struct nmkey_record {
    std::array<std::uint8_t, name_record_size> bytes{};

    std::span<const std::uint8_t, name_part_size> name_part() const {
        return std::span(bytes).first<name_part_size>();
    }
    std::uint16_t key_index() const { return LeReader(bytes, 58).u16(); }
    void set_key_index(std::uint16_t v) { put_le16(bytes, 58, v); }
    // The early-detection byte of the case, as its key record holds it.
    void set_early_detection_byte(std::uint8_t v) { bytes[60] = v; }
};

inline constexpr int count_m = 0, count_f = 1, count_r = 2, count_n = 3;
inline constexpr int kind_ambulant = 0, kind_stationary = 1;

// An insurer of the insurer records with the counts of its cases (59 bytes).
struct kasse_record {
    std::array<std::uint8_t, insurer_record_size> bytes{};

    std::int32_t kasse_key() const { return LeReader(bytes, 0).i32(); }
    void set_kasse_key(std::int32_t v) { put_le32(bytes, 0, static_cast<std::uint32_t>(v)); }
    std::span<std::uint8_t> name() { return std::span(bytes).subspan(4, insurer_name_width); }
    std::span<const std::uint8_t> name() const { return std::span(bytes).subspan(4, insurer_name_width); }
    // Counts by kind (0 ambulant, 1 stationary) and column (0 M, 1 F, 2 R, 3 N: earlier quarter).
    std::uint16_t count(int kind, int column) const {
        return LeReader(bytes, 39 + 8 * static_cast<std::size_t>(kind) + 2 * static_cast<std::size_t>(column))
            .u16();
    }
    void set_count(int kind, int column, std::uint16_t v) {
        put_le16(bytes, 39 + 8 * static_cast<std::size_t>(kind) + 2 * static_cast<std::size_t>(column), v);
    }
    // The cases M + F + R of a kind.
    std::int32_t cases(int kind) const {
        return count(kind, count_m) + count(kind, count_f) + count(kind, count_r);
    }
    void set_fee_schedule(std::int16_t v) { put_le16(bytes, 55, static_cast<std::uint16_t>(v)); }
    void set_billing_kind(std::int16_t v) { put_le16(bytes, 57, static_cast<std::uint16_t>(v)); }
    std::int16_t fee_schedule() const { return static_cast<std::int16_t>(LeReader(bytes, 55).u16()); }
    std::int16_t billing_kind() const { return static_cast<std::int16_t>(LeReader(bytes, 57).u16()); }
};

// Packs a birth date DDMMYY as ((YY * 12 + MM) << 5) + DD in 16 bits. A text that is not such a date
// (six digits, blanks after them aside, with a day 01-31 and a month 01-12) packs as 0, which stands for
// "no birth date".
std::uint16_t pack_birth_date(std::string_view ddmmyy);

// The six digits DDMMYY of a packed birth date (of a year above 99 its first two digits); six blanks
// for 0.
std::array<char, 6> unpack_birth_date(std::uint16_t packed);

// A quarter Q + 4 * YY from its three-digit text (quarter digit, then the two-digit year).
std::int16_t quarter_number(std::string_view qyy);

// The distance of a case's quarter from the billing quarter, over the turn of a century as well (a
// case of 4/99 in the billing quarter 1/00 lies one quarter before it), as the key's signed byte.
std::int8_t quarter_offset(std::int16_t case_quarter, std::int16_t billing_quarter);

// The quarter `offset` quarters away from the billing quarter, as quarter digit and two-digit year;
// the years run on over the turn of a century.
struct QuarterText {
    int quarter = 0;  // 1-4
    int year = 0;     // 0-99
};
QuarterText quarter_text(std::int16_t billing_quarter, int offset);

}  // namespace zor04
