// The rule-table file as loaded, its sections found by their two-letter tags, the message tables of
// sections "ER" and "BV", the counters that raised messages feed, and the reporting interface through
// which the rule machine raises a message without seeing the screen or the protocol. Plain data and
// inline readers only; it lies with the rule interpreter, below the checker, so that both stand on it.
//
// A file from outside is checked once, where it is loaded: when load_rules (rule_table.h) has accepted
// the file, its section chain ends exactly at the file's end, every section lies inside the file, and
// every message row of "ER" names a text that ends inside its section. Behind that door these readers
// trust it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "lib/bytes.h"
#include "lib/format.h"

namespace zor10 {

// Rule-table files must stay below this size; the section lengths are 16-bit words.
inline constexpr std::size_t rule_file_limit = 65535;

// The whole rule-table file. All sections are used in place.
struct rule_file {
    std::vector<std::uint8_t> bytes;
};

// Each section starts with its two-letter tag and its 16-bit length, which counts from the tag.
inline constexpr std::size_t rule_section_head = 4;

// The section that starts at `pos`, from its tag to its end; empty when no whole section starts there.
// The one step of every walk along the section chain.
inline std::span<const std::uint8_t> rule_section_at(std::span<const std::uint8_t> all, std::size_t pos) {
    if (pos > all.size() || all.size() - pos < rule_section_head) return {};
    bool ok = true;
    const std::size_t length = le16_at(all, pos + 2, ok);
    if (length < rule_section_head || length > all.size() - pos) return {};
    return all.subspan(pos, length);
}

// The section with the tag (two characters, compared exactly), from its tag to its end; the first
// section with the tag wins. Empty when there is none. The chain was checked by the loader.
inline std::span<const std::uint8_t> find_rule_section(const rule_file& file, std::string_view tag) {
    const std::span<const std::uint8_t> all(file.bytes);
    for (std::size_t pos = 0;;) {
        const std::span<const std::uint8_t> section = rule_section_at(all, pos);
        if (section.empty()) return {};
        if (tag.size() == 2 && section[0] == static_cast<std::uint8_t>(tag[0]) &&
            section[1] == static_cast<std::uint8_t>(tag[1]))
            return section;
        pos += section.size();
    }
}

// The flag bits of a message row.
namespace mf {
inline constexpr std::uint8_t window = 0x01;      // show it in the message window
inline constexpr std::uint8_t protocol = 0x02;    // write it to the error protocol
inline constexpr std::uint8_t position = 0x04;    // put the volume-and-line prefix before it
inline constexpr std::uint8_t title = 0x08;       // show and print the record title first, once a record
inline constexpr std::uint8_t prev_title = 0x10;  // with title: the title of the previous record
}  // namespace mf

// The error class bit that ends the check of a data set after the current record.
inline constexpr std::int16_t aborting_class = 0x04;

// Size of one message row in the file.
inline constexpr std::size_t msg_row_size = 8;

// One message row, decoded. A text offset of 0 means that no message has this number.
struct msg_row {
    std::uint8_t flags = 0;
    std::int8_t err_class = 0;    // sign-extended into err_classes
    std::int8_t record_bits = 0;  // sign-extended into record_bits
    std::uint16_t text_offset = 0;
};

// A message table in use: rows n = 0 ... count - 1, their texts counted from the text area's start.
// Row 0's text is the format of the position prefix (a 16-bit volume, then a 32-bit line number).
struct msg_table {
    std::span<const std::uint8_t> rows;  // count * 8 bytes
    int count = 0;
    std::span<const std::uint8_t> texts;  // from the text area's start to the end of its section

    msg_row row(int n) const {
        LeReader r(rows, static_cast<std::size_t>(n) * msg_row_size);
        msg_row m;
        m.flags = r.u8();
        r.skip(1);
        m.err_class = static_cast<std::int8_t>(r.u8());
        m.record_bits = static_cast<std::int8_t>(r.u8());
        r.skip(2);
        m.text_offset = r.u16();
        return m;
    }
    // The text of message n, or an empty view with `has_text` false when there is none.
    bool has_text(int n) const { return n >= 0 && n < count && row(n).text_offset != 0; }
    std::string_view text(int n) const {
        if (!has_text(n)) return {};
        const std::size_t off = row(n).text_offset;
        if (off >= texts.size()) return {};
        const auto* begin = reinterpret_cast<const char*>(texts.data()) + off;
        std::size_t len = 0;
        while (off + len < texts.size() && begin[len] != '\0') ++len;
        return {begin, len};
    }
};

// True when every row of the table lies inside `section` and every row with a text names one that
// ends with its NUL inside `section`. The loaders of "ER" and "BV" both refuse a table for which this
// is false. `texts` must already end at the end of the section.
inline bool msg_table_fits(const msg_table& t) {
    if (t.count < 0 || t.rows.size() != static_cast<std::size_t>(t.count) * msg_row_size) return false;
    for (int n = 0; n < t.count; ++n) {
        const std::size_t off = t.row(n).text_offset;
        if (off == 0) continue;
        if (off >= t.texts.size()) return false;
        bool ended = false;
        for (std::size_t i = off; i < t.texts.size(); ++i) {
            if (t.texts[i] == 0) {
                ended = true;
                break;
            }
        }
        if (!ended) return false;
    }
    return true;
}

// What raised messages have added up to. err_count and err_classes live for one data set, record_bits
// for one record: the record's rules run only while it is 0.
struct error_counts {
    std::int32_t err_count = 0;    // messages with a non-zero class in the data set
    std::int16_t err_classes = 0;  // OR of their classes; aborting_class ends the data set
    std::int16_t record_bits = 0;  // OR of the record bits raised for the current record
    // The section whose table let the data set down: "BV" for a damaged rule, "ER" or "BV" for a raised
    // message without text; empty while nothing happened. Only the first event is kept.
    std::string_view table_fault;

    void note_table_fault(std::string_view section) {
        if (table_fault.empty()) table_fault = section;
    }
};

// A field's name for a message: its name text from the grammar, or its number as four digits.
struct field_label {
    std::string_view name;
    bool named = false;
    std::array<char, 8> digits{};

    std::string_view view() const { return named ? name : std::string_view(digits.data()); }
    operator std::string_view() const { return view(); }      // NOLINT(google-explicit-constructor)
    operator FormatArg() const { return FormatArg(view()); }  // NOLINT(google-explicit-constructor)
};

// How the rule interpreter raises messages and names fields. The checker fills it once; `owner` is
// handed back to every call.
struct reporter {
    void* owner = nullptr;
    // Raises message n of section "ER" with its arguments (Ungültige Fehlernummer when it has none).
    // Returns 0, or -1 for a number without message.
    int (*emit)(void* owner, int message, std::span<const FormatArg> args) = nullptr;
    // Raises message n of section "BV"; such messages take no arguments. Returns 0 or -1 as emit.
    int (*emit_bv)(void* owner, int message) = nullptr;
    // The label of a field number for a message argument: its name from the grammar, or its number as
    // four digits when it has none.
    field_label (*label_of)(void* owner, int field) = nullptr;
    // The counters, for note_table_fault when a rule turns out damaged.
    error_counts* counts = nullptr;

    int error(int message, std::initializer_list<FormatArg> args = {}) const {
        return emit(owner, message, std::span<const FormatArg>(args.begin(), args.size()));
    }
};

}  // namespace zor10
