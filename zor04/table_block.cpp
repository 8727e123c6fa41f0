/*
 * Loads the program's tables from the bytes that follow the image in its own file, and answers
 * lookups in them. load_table_block reads these bytes and parse_table_block splits them: three
 * text indexes, the rule masks, then a chain of sections with field lists, formats and gnr rows.
 * Numbers read from the block that later serve as an index are tested during parsing, so the
 * lookups need not repeat it. Text rows are views into block.bytes, which must therefore stay
 * unchanged while the block is in use.
 */
#include "zor04/table_block.h"

#include <algorithm>
#include <cstring>

#include "lib/bytes.h"
#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/keyboard.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "zor04/abort.h"

namespace zor04 {
namespace {

// Four 16-bit offsets: the mask table, counted from the start of the block, then the message,
// field-name and rule-text indexes, counted from behind this header.
constexpr std::size_t block_header_size = 8;
constexpr std::size_t text_base = block_header_size;
// Cannot be mistaken for an offset: a block has at most 0xFFFF bytes, so its last byte is at
// 0xFFFE.
constexpr std::uint16_t last_section = 0xFFFF;
constexpr std::int16_t formats_section = 10001;
constexpr std::int16_t gnr_section = 10002;
constexpr std::size_t max_block_size = 0xFFFF;

// The zero-terminated text at `at`; false when it runs to the end of the block.
bool text_at(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view& text) {
    if (at >= bytes.size()) return false;
    const auto* start = bytes.data() + at;
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, bytes.size() - at));
    if (end == nullptr) return false;
    text = {reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start)};
    return true;
}

// An index is a row count followed by pairs of a number and a text offset, 16 bits each. One text
// without its terminating zero makes the whole index fail.
bool read_index(std::span<const std::uint8_t> bytes, std::size_t index_at, bool with_severity,
                std::vector<TextRow>& rows) {
    LeReader r(bytes, index_at);
    const std::uint16_t count = r.u16();
    for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
        TextRow row;
        row.number = r.i16();
        const std::size_t at = text_base + r.u16();
        if (!r.ok() || !text_at(bytes, at, row.text)) return false;
        // The severity byte stands directly before the text. Adding text_base keeps at - 1 inside
        // the block: offset 1 puts the text at byte 9 and its severity at byte 8.
        if (with_severity) row.severity_flag = bytes[at - 1];
        rows.push_back(row);
    }
    return r.ok();
}

bool read_field_list(LeReader& r, std::uint16_t count, record_field_list& list) {
    for (std::uint16_t i = 0; i < count; ++i) {
        record_field_entry e;
        e.field = r.i16();
        e.max_count = r.i16();
        r.skip(2);  // the occurrence counter: working storage
        e.handler = r.i16();
        e.format = r.i16();
        e.presence = static_cast<char>(r.u8());
        r.skip(1);
        // -1 is the one negative handler let through. The format number is not tested here,
        // because the format section may come later in the chain.
        if (e.handler >= field_handler_slots || e.handler < -1) return false;
        list.rows.push_back(e);
    }
    return r.ok();
}

bool read_formats(LeReader& r, std::uint16_t count, std::vector<field_format>& formats) {
    for (std::uint16_t i = 0; i < count; ++i) {
        field_format f;
        f.field = r.i16();
        f.min_length = r.i16();
        f.max_length = r.i16();
        f.type = static_cast<char>(r.u8());
        for (auto& slot : f.rule_slots) slot = r.i16();
        // The first negative slot ends the list, and what stands behind it is not tested. A slot
        // before it must be below 72, since it selects an entry of the rule-check table.
        for (const std::int16_t slot : f.rule_slots) {
            if (slot < 0) break;
            if (slot >= rule_check_slots) return false;
        }
        formats.push_back(f);
    }
    return r.ok();
}

bool read_gnr(LeReader& r, std::uint16_t count, std::vector<gnr_entry>& gnr) {
    for (std::uint16_t i = 0; i < count; ++i) {
        gnr_entry g;
        g.gnr = r.i16();
        g.required = r.u32();
        gnr.push_back(g);
    }
    return r.ok();
}

// What stands before a section's rows: the offset of the next section from the chain's start
// (last_section for the last one), the section's id and its row count, then a flag byte that the
// program does not read.
struct section_header {
    std::uint16_t next = last_section;
    std::int16_t id = 0;
    std::uint16_t count = 0;
};

section_header read_section_header(LeReader& r) {
    section_header h;
    h.next = r.u16();
    h.id = r.i16();
    h.count = r.u16();
    r.skip(1);
    return h;
}

// The index of the rows' numbers, built once the rows are read.
template <typename Row>
NumberIndex index_numbers(const std::vector<Row>& rows, std::int16_t Row::*number) {
    NumberIndex index;
    // minmax_element would return end iterators for an empty table, and these must not be
    // dereferenced below.
    if (rows.empty()) return index;
    const auto [low, high] = std::minmax_element(
        rows.begin(), rows.end(), [number](const Row& a, const Row& b) { return a.*number < b.*number; });
    index.lowest = (*low).*number;
    const int span = (*high).*number - index.lowest + 1;  // at most 65536: the numbers have 16 bits
    // One cell for each number from lowest to highest, so a lookup needs no search. The numbers
    // 8000 and 8100 give 101 cells: the first and the last hold rows, the 99 between them hold
    // none.
    index.rows.assign(static_cast<std::size_t>(span), NumberIndex::none);
    // Backwards, so that the first row of a number is the one that stays.
    for (std::size_t i = rows.size(); i-- > 0;) {
        index.rows[static_cast<std::size_t>(rows[i].*number - index.lowest)] = static_cast<std::uint16_t>(i);
    }
    return index;
}

// Walks the section chain once: every section is read, the first one of an id is the one that counts.
TableLoad read_chain(std::span<const std::uint8_t> bytes, std::size_t section_chain, table_block& block) {
    bool have_formats = false;
    bool have_gnr = false;
    std::size_t at = 0;
    for (;;) {
        // Each section gets a new reader at its own offset, so its start does not depend on where
        // the rows before it ended.
        LeReader r(bytes, section_chain + at);
        const auto [next, id, count] = read_section_header(r);
        if (!r.ok()) return TableLoad::damaged;
        if (id == formats_section) {
            std::vector<field_format> rows;
            if (!read_formats(r, count, rows)) return TableLoad::damaged;
            // A repeated section is still parsed, so damage in it is noticed, but its rows are
            // dropped.
            if (!have_formats) block.field_format_table = std::move(rows);
            have_formats = true;
        } else if (id == gnr_section) {
            std::vector<gnr_entry> rows;
            if (!read_gnr(r, count, rows)) return TableLoad::damaged;
            if (!have_gnr) block.gnr_table = std::move(rows);
            have_gnr = true;
        } else {
            record_field_list list{id, {}, {}, {}, 0};
            if (!read_field_list(r, count, list)) return TableLoad::damaged;
            list.row_of_field = index_numbers(list.rows, &record_field_entry::field);
            for (std::size_t i = 0; i < list.rows.size(); ++i) {
                const record_field_entry& e = list.rows[i];
                // A row that is neither mandatory nor limited to a count above 0 stays out of
                // counted_rows, so a pass over them skips fields that have no count to test.
                if (e.presence == presence_mandatory || e.max_count > 0)
                    list.counted_rows.push_back(static_cast<std::uint16_t>(i));
                if (e.presence == presence_mandatory) ++list.mandatory_rows;
            }
            block.field_lists.push_back(std::move(list));
        }
        if (next == last_section) break;
        // Sections follow each other, so a chain that points back is damaged (and would never end).
        if (next <= at) return TableLoad::damaged;
        at = next;
    }
    if (!have_formats) return TableLoad::no_formats;
    if (!have_gnr) return TableLoad::no_gnr;
    block.gnr_row = index_numbers(block.gnr_table, &gnr_entry::gnr);
    // Fields 8000 and 8100 are checked by rows 0 and 1 directly.
    if (block.field_format_table.size() < 2) return TableLoad::damaged;
    for (const record_field_list& list : block.field_lists) {
        for (const record_field_entry& e : list.rows) {
            // Tested after the whole chain has been read, since the number of format rows is not
            // known earlier. -1 passes as the one value that selects no row.
            if (e.format < -1 || e.format >= static_cast<int>(block.field_format_table.size()))
                return TableLoad::damaged;
        }
    }
    return TableLoad::ok;
}

const TextRow* find_text(const std::vector<TextRow>& rows, int number) {
    for (const TextRow& row : rows) {
        if (row.number == number) return &row;
    }
    return nullptr;
}

// The view points into the caller's buffer and lasts until that is written again. Eight characters
// hold any 16-bit number with sign and terminator, the longest being "-32768".
std::string_view fallback(std::array<char, 8>& buffer, std::string_view format, int number) {
    const std::size_t n = format_to(buffer, format, {static_cast<std::int16_t>(number)});
    return {buffer.data(), n};
}

int fail_loading() {
    constexpr std::string_view text = "\nFehler beim Laden des Programms\n";
    host::console_write(text);
    return exit_menu;
}

int fail_loading_section(int number) {
    show_internal_failure(number);
    return exit_internal_failure;
}

}  // namespace

TableLoad parse_table_block(std::vector<std::uint8_t> bytes, table_block& block) {
    block = table_block{};
    // The bytes move in before the parsing because the text rows will point into them. On a result
    // other than ok the block may be left partly filled.
    block.bytes = std::move(bytes);
    const std::span<const std::uint8_t> b(block.bytes);
    if (b.size() < block_header_size || b.size() > max_block_size) return TableLoad::damaged;
    LeReader block_header(b);
    const std::size_t mask_table = block_header.u16();
    const std::size_t text_index = text_base + block_header.u16();
    const std::size_t name_index = text_base + block_header.u16();
    const std::size_t rule_index = text_base + block_header.u16();
    if (!read_index(b, text_index, true, block.messages) ||
        !read_index(b, name_index, false, block.field_names) ||
        !read_index(b, rule_index, false, block.rule_texts)) {
        return TableLoad::damaged;
    }
    LeReader masks(b, mask_table);
    for (auto& m : block.masks) m = masks.u32();
    if (!masks.ok()) return TableLoad::damaged;
    // masks[0] belongs to no rule: its low 16 bits give the distance from the mask table to the
    // section chain. With the mask table at 2000 and a distance of 400, the first section header
    // is at byte 2400.
    return read_chain(b, mask_table + (block.masks[0] & 0xFFFF), block);
}

// Returns 0 or the exit code to end with, after showing the failure. A missing format or gnr
// section waits for a key and gives exit_internal_failure; the other failures give exit_menu
// without waiting.
int load_table_block(table_block& block) {
    const std::string path = host::own_program_path();
    const std::int64_t image_end = host::own_image_end();
    host::File file = host::open_file(path, host::Mode::read, false);
    if (!file || image_end < 0) return fail_loading();
    const std::int64_t size = file.size();
    // The first comparison keeps the difference from going negative. A file that ends with its
    // image passes here with no bytes and is refused by the parser, which needs at least 8.
    if (size < image_end || size - image_end > static_cast<std::int64_t>(max_block_size))
        return fail_loading();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - image_end));
    if (!file.seek(image_end) ||
        file.read(std::span<char>(reinterpret_cast<char*>(bytes.data()), bytes.size())) != bytes.size()) {
        return fail_loading();
    }
    file.close();
    switch (parse_table_block(std::move(bytes), block)) {
        case TableLoad::ok:
            return 0;
        case TableLoad::damaged:
            return fail_loading();
        case TableLoad::no_formats:
            return fail_loading_section(internal_failure::no_formats);
        case TableLoad::no_gnr:
            return fail_loading_section(internal_failure::no_gnr);
    }
    return fail_loading();
}

// For an unknown field the view lies in a buffer of the block that the next unknown field
// overwrites, so it must be used or copied before then. Field 5 without a name gives "0005".
std::string_view get_field_name(const table_block& block, int field) {
    if (const TextRow* row = find_text(block.field_names, field)) return row->text;
    return fallback(block.field_fallback, "%04d", field);
}

bool append_field_name(const table_block& block, std::span<char> dest, int field) {
    const TextRow* row = find_text(block.field_names, field);
    std::array<char, 8> number{};
    const std::string_view name = row != nullptr ? row->text : fallback(number, "%04d", field);
    if (dest.empty()) return row != nullptr;
    // The search leaves out the last character, so even a buffer without a terminator keeps room
    // for the final zero. A buffer of 10 that holds "Feld " takes 10 - 1 - 5 = 4 more characters;
    // the rest of the name is cut off.
    const std::size_t used = std::find(dest.begin(), dest.end() - 1, '\0') - dest.begin();
    const std::size_t n = std::min(name.size(), dest.size() - 1 - used);
    std::copy_n(name.data(), n, dest.data() + used);
    dest[used + n] = '\0';
    return row != nullptr;
}

std::string_view get_rule_text(const table_block& block, int rule) {
    if (const TextRow* row = find_text(block.rule_texts, rule)) return row->text;
    return fallback(block.rule_fallback, "%03d", rule);
}

// A number without a row still yields a message: its three digits as the text, with severity 1.
MessageFormat get_message_format(const table_block& block, int number) {
    if (const TextRow* row = find_text(block.messages, number)) return {row->text, row->severity_flag};
    return {fallback(block.message_fallback, "%03d", number), 1};
}

// Searches in chain order, so of two lists for one record type the first is used. Null means that
// the block has no list for the type.
const record_field_list* find_field_list(const table_block& block, int record_type) {
    for (const record_field_list& list : block.field_lists) {
        if (list.record_type == record_type) return &list;
    }
    return nullptr;
}

const record_field_entry* find_field_row(const record_field_list& list, int field) {
    const int row = list.row_of_field.find(field);
    return row < 0 ? nullptr : &list.rows[static_cast<std::size_t>(row)];
}

const gnr_entry* find_gnr(const table_block& block, int gnr) {
    const int row = block.gnr_row.find(gnr);
    return row < 0 ? nullptr : &block.gnr_table[static_cast<std::size_t>(row)];
}

void show_internal_failure(int number) {
    static constexpr std::array<std::string_view, 5> texts{
        " ",
        "Falsche Zuweisung für Funktion formtest"_cp437,
        "Feldtabelle fehlt"_cp437,
        "Gnrtabelle fehlt"_cp437,
        "Falscher Formattyp (formata)"_cp437,
    };
    // A number outside the list shows the same blank text as 0.
    const std::string_view text = number >= 0 && number < static_cast<int>(texts.size())
                                      ? texts[static_cast<std::size_t>(number)]
                                      : texts[0];
    host::console_write(text);
    get_key();
}

// Does not return: the key press comes first, then the exception carries the exit code to the
// handler that catches RunAborted.
void fail_internal(int number) {
    show_internal_failure(number);
    throw RunAborted{exit_internal_failure};
}

}  // namespace zor04
