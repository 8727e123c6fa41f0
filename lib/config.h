// Configuration files: lines of a key, '=' and a value, read into a table of keys that the program
// supplies. The environment variable TEVCFG moves the file into another directory and names a
// workstation; values may refer to environment variables as %NAME% (and to the workstation as %ws%).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// One row of a program's key table. The reader writes exactly the first `length` bytes of `dest`: the
// expanded value cut to `length` characters or padded with zero bytes. It never writes byte `length`
// (nor anything past dest), which the program keeps zero, so a stored value is always terminated.
// A row with length 0 ends the table (so does the end of the span).
struct cfg_key {
    std::string_view name;  // compared without regard to the case of A-Z
    std::uint16_t length = 0;
    std::span<char> dest;  // length + 1 bytes
};

// The size of the name area behind "!CFG!": a configuration file name holds at most 65 characters.
inline constexpr std::size_t cfg_name_area = 66;

// The program's configuration-name tag: "!CFG!" and a zero byte, then the name area holding the default
// name. A program replaces the default by the name from its command line before it reads.
struct cfg_tag {
    std::array<char, 6> magic{'!', 'C', 'F', 'G', '!', '\0'};
    std::array<char, cfg_name_area> name{};

    // The name as it stands (up to its terminator).
    std::string_view name_view() const;
    // Replaces the name; false (and the name unchanged) when it has more than 65 characters.
    bool set_name(std::string_view new_name);
};

// A tag holding `default_name` (at most 65 characters).
cfg_tag make_cfg_tag(std::string_view default_name);

// What one reading of a configuration file keeps: the workstation name given after ';' or ',' in TEVCFG
// (when there was one), the count of error lines printed, and the result of the last expansion.
struct config_reader {
    std::optional<std::string> workstation;
    std::uint16_t error_lines = 0;
    std::array<char, 256> expansion{};
};

// Applies TEVCFG to the tag's name, reads the file and stores the value of every key of the table.
// Returns 0 when the file was read and every key was listed; -1 when the file cannot be opened (or its
// name, as TEVCFG makes it, does not fit the name area) or at least one key was unlisted. In the latter
// case the whole file has been read and every known key stored. Errors are printed on the console.
// The program reads its configuration once, at start-up; the reader lives for that reading.
int read_config(std::span<const cfg_key> keys, cfg_tag& tag);

// Prints one error line; the reader's first first clears the screen. Always returns -1.
int config_error(config_reader& reader, std::string_view text);

// Rewrites the configuration file name in the name area as TEVCFG says (its directory part followed
// directly by the name's base name) and records the workstation name in the reader. Returns 0; -1 when
// the new name does not fit the name area, which then keeps the old name.
int apply_config_env(config_reader& reader, std::array<char, cfg_name_area>& name);

// The value (up to its end or a zero byte) with its %NAME% references replaced by the environment's
// values (and %ws% by the reader's workstation name). The result lives in the reader's buffer of 255
// characters, overwritten by the next call, and is cut to it. The names inside `value` are left
// upper-cased.
std::string_view expand_config_value(config_reader& reader, std::span<char> value);
