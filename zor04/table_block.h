// The table block that travels behind the program's executable image: the numbered messages with their
// severity, the field names, the rule texts, the rule and context masks, the field lists of the record
// types, the field formats and the fee-number table. Loaded and checked once at start-up; behind the
// loader the checks trust it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zor04 {

inline constexpr int mask_table_slots = 1072;
inline constexpr int context_mask_slot = 1000;  // 4 insurer groups of 18 columns
inline constexpr int context_columns = 18;
inline constexpr int format_rule_slots = 5;
inline constexpr int field_handler_slots = 24;
inline constexpr int rule_check_slots = 72;

// Presence letters of a field in a record type's list; only 'M' is acted on.
inline constexpr char presence_mandatory = 'M';

// The first row of each number among rows ordered or not: a row index (or -1) for every number from
// the smallest of the rows to the largest, so that a look-up costs no search.
struct NumberIndex {
    // A section has at most 65535 rows, so a row index has 16 bits and one value is left for none.
    static constexpr std::uint16_t none = 0xFFFF;
    int lowest = 0;
    std::vector<std::uint16_t> rows;

    // The first row that holds the number, or -1.
    int find(int number) const {
        const auto at = static_cast<std::size_t>(number - lowest);
        if (number < lowest || at >= rows.size() || rows[at] == none) return -1;
        return rows[at];
    }
};

// One field that a record type allows. The occurrence counters live with the record checks.
struct record_field_entry {
    std::int16_t field = 0;
    std::int16_t max_count = -1;  // -1 = unlimited
    std::int16_t handler = -1;    // slot of the field handlers, -1 = none
    std::int16_t format = -1;     // row of the field formats, -1 = none
    char presence = 'K';
};

struct record_field_list {
    std::int16_t record_type = 0;
    std::vector<record_field_entry> rows;  // ascending by field number
    NumberIndex row_of_field;              // the first row of each field number
    // The rows whose count the end of a record looks at: the mandatory ones and those with a most
    // count, in the order of the list.
    std::vector<std::uint16_t> counted_rows;
    std::size_t mandatory_rows = 0;
};

// A field's format: content lengths (-1 = no length test), type letter and the rule-check slots run for
// it, ended by the first negative one.
struct field_format {
    std::int16_t field = 0;
    std::int16_t min_length = -1;
    std::int16_t max_length = -1;
    char type = 'a';
    std::array<std::int16_t, format_rule_slots> rule_slots{-1, -1, -1, -1, -1};
};

// Rows 0 and 1 of the field formats are those of fields 8000 and 8100.
inline constexpr int format_row_record_type = 0;
inline constexpr int format_row_record_length = 1;

// Justifications that a fee number requires (bits of gnr_entry::required).
namespace justification {
inline constexpr std::uint32_t time = 0x01;   // 5006 or 5007
inline constexpr std::uint32_t count = 0x02;  // 5005
inline constexpr std::uint32_t kind = 0x04;   // 5002
inline constexpr std::uint32_t organ = 0x08;  // 5015
inline constexpr std::uint32_t text = 0x10;   // 5009
}  // namespace justification

struct gnr_entry {
    std::int16_t gnr = 0;
    std::uint32_t required = 0;
};

struct TextRow {
    std::int16_t number = 0;
    std::string_view text;
    std::uint8_t severity_flag = 0;  // messages only
};

// A message's printf format and its severity byte (0, 1 or 2).
struct MessageFormat {
    std::string_view format;
    std::uint8_t severity_flag = 1;
};

// The loaded block. Its texts point into `bytes`, so it moves but does not copy.
struct table_block {
    std::vector<std::uint8_t> bytes;
    std::vector<TextRow> messages;
    std::vector<TextRow> field_names;
    std::vector<TextRow> rule_texts;
    std::array<std::uint32_t, mask_table_slots> masks{};
    std::vector<record_field_list> field_lists;  // in chain order: the first of a type wins
    std::vector<field_format> field_format_table;
    std::vector<gnr_entry> gnr_table;  // ascending by fee number
    NumberIndex gnr_row;               // the first row of each fee number

    // Answers for numbers without a text; each look-up of the same kind overwrites its buffer.
    mutable std::array<char, 8> field_fallback{};
    mutable std::array<char, 8> rule_fallback{};
    mutable std::array<char, 8> message_fallback{};

    table_block() = default;
    table_block(table_block&&) = default;
    table_block& operator=(table_block&&) = default;
    table_block(const table_block&) = delete;
    table_block& operator=(const table_block&) = delete;
};

enum class TableLoad : std::uint8_t {
    ok,
    damaged,     // too short, too long, or an offset, count or slot that leads outside
    no_formats,  // no section 10001
    no_gnr,      // no section 10002
};

// Checks and binds a block (the bytes behind the image). On anything but `ok` the block is unusable.
TableLoad parse_table_block(std::vector<std::uint8_t> bytes, table_block& block);

// Reads the block from the program's own file. 0 when it is bound; otherwise the program's exit code
// once the failure has been shown: 1 after "\nFehler beim Laden des Programms\n" for a missing, short
// or damaged block, 2 after the internal failure text and a key for a missing field-format or
// fee-number section.
int load_table_block(table_block& block);

// The field's name ("4101: Quartal"), or "%04d" of the number.
std::string_view get_field_name(const table_block& block, int field);

// Appends the field's name to the zero-terminated text in `dest` (cut to its size); false when the
// field has no name and its number was appended instead.
bool append_field_name(const table_block& block, std::span<char> dest, int field);

// The rule's explanation ("004:|..."), or "%03d" of the number.
std::string_view get_rule_text(const table_block& block, int rule);

// The message's format and severity, or "%03d" of the number with severity 1.
MessageFormat get_message_format(const table_block& block, int number);

// The field list of a record type, or null when the block has none.
const record_field_list* find_field_list(const table_block& block, int record_type);

// The row of a record type's list for the field, or null when the list has none.
const record_field_entry* find_field_row(const record_field_list& list, int field);

// The fee number's row, or null.
const gnr_entry* find_gnr(const table_block& block, int gnr);

// Shows text `number` of the internal failures at the cursor and waits for one key.
void show_internal_failure(int number);

// The internal-failure exit of a run: shows the text, waits for one key, and returns to the abort
// point with exit code 2, so that the program ends once the run is left.
[[noreturn]] void fail_internal(int number);

namespace internal_failure {
inline constexpr int formtest_type = 1;   // "Falsche Zuweisung für Funktion formtest"
inline constexpr int no_formats = 2;      // "Feldtabelle fehlt"
inline constexpr int no_gnr = 3;          // "Gnrtabelle fehlt"
inline constexpr int formata_letter = 4;  // "Falscher Formattyp (formata)"
}  // namespace internal_failure

}  // namespace zor04
