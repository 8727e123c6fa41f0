// Loading the rule-table file: the whole file into memory with its section chain checked, and the
// message section "ER" and the case-key section "74" bound and checked. (The grammar "SF" binds itself,
// grammar.h; the rules "BV" are the rule interpreter's.)
#pragma once

#include <span>
#include <string_view>

#include "zor10/case_keys.h"
#include "zor10/tevql04/rule_file.h"

namespace zor10 {

// Reads the file whole; -1 when it cannot be opened or read, is empty, reaches rule_file_limit bytes,
// or its sections do not chain from its first byte exactly to its last.
int load_rule_file(rule_file& file, std::string_view path);

// Binds section "ER" as a message table; -1 when it is missing or a row or text lies outside it.
int load_sect_er(const rule_file& file, msg_table& table);

// Binds the message table at `rows_at` (count rows) with its text area at `texts_at`, all offsets from
// the section's tag; false when a row or text lies outside the section. For "ER" and "BV" alike.
bool bind_msg_table(std::span<const std::uint8_t> section, std::size_t rows_at, int count,
                    std::size_t texts_at, msg_table& table);

// Copies the case-key blocks of section "74"; -1 when it is missing, too short, or a layout leaves
// its key.
int load_sect74(const rule_file& file, block74_table& table);

}  // namespace zor10
