/*
 * Loads the rule-table file whole and binds message tables and case-key blocks out of it.
 * load_rule_file has to succeed first, because the section loaders look up their tags in the file
 * it filled.
 */
#include "zor10/rule_table.h"

#include "lib/bytes.h"
#include "platform/files.h"

namespace zor10 {

namespace {

// The sections follow each other from the file's first byte exactly to its last.
bool chain_fits(std::span<const std::uint8_t> all) {
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::span<const std::uint8_t> section = rule_section_at(all, pos);
        // An empty section would leave pos where it is and loop forever, so it ends the walk as a
        // failure.
        if (section.empty()) return false;
        pos += section.size();
    }
    return true;
}

}  // namespace

int load_rule_file(rule_file& file, std::string_view path) {
    host::File in = host::open_file(path, host::Mode::read, false);
    if (!in) return -1;
    const std::int64_t size = in.size();
    if (size <= 0 || size >= static_cast<std::int64_t>(rule_file_limit)) return -1;
    file.bytes.assign(static_cast<std::size_t>(size), 0);
    std::span<char> buf(reinterpret_cast<char*>(file.bytes.data()), file.bytes.size());
    std::size_t got = 0;
    // A read may return fewer bytes than asked for; 0 ends the loop early and the length
    // comparison then rejects the file.
    while (got < buf.size()) {
        const std::size_t n = in.read(buf.subspan(got));
        if (n == 0) break;
        got += n;
    }
    if (got != buf.size() || !chain_fits(file.bytes)) {
        file.bytes.clear();
        return -1;
    }
    return 0;
}

bool bind_msg_table(std::span<const std::uint8_t> section, std::size_t rows_at, int count,
                    std::size_t texts_at, msg_table& table) {
    // The subtraction needs rows_at within the section, so that test comes first; dividing the
    // rest by the row size avoids an overflowing product.
    if (count < 0 || rows_at > section.size() ||
        (section.size() - rows_at) / msg_row_size < static_cast<std::size_t>(count) ||
        texts_at > section.size())
        return false;
    table.rows = section.subspan(rows_at, msg_row_size * static_cast<std::size_t>(count));
    table.count = count;
    table.texts = section.subspan(texts_at);
    // The table is already filled here, so its contents count only after true.
    return msg_table_fits(table);
}

int load_sect_er(const rule_file& file, msg_table& table) {
    const auto section = find_rule_section(file, "ER");
    constexpr std::size_t rows_at = 8;
    if (section.size() < rows_at) return -1;
    bool ok = true;
    const int count = static_cast<std::int16_t>(le16_at(section, 6, ok));
    // A stored 0xFFFF gives count -1, taken as 0 for this offset only; bind_msg_table then refuses
    // it.
    const std::size_t texts_at = rows_at + msg_row_size * static_cast<std::size_t>(count < 0 ? 0 : count);
    return bind_msg_table(section, rows_at, count, texts_at, table) ? 0 : -1;
}

int load_sect74(const rule_file& file, block74_table& table) {
    const auto section = find_rule_section(file, "74");
    if (section.size() < sect74_offset) return -1;
    return load_block74(table, block74_from_memory, {{}, section.subspan(sect74_offset)});
}

}  // namespace zor10
