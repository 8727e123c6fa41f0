// Configuration files: lines of a key, '=' and a value, read into a table of keys that the program
// supplies. The environment variable TEVCFG moves the file into another directory and names a
// workstation; values may refer to environment variables as %NAME% (and to the workstation as %ws%).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// Applies TEVCFG to the tag's name, reads the file and stores the value of every key of the table.
// Returns 0 when the file was read and every key was listed; -1 when the file cannot be opened (or its
// name, as TEVCFG makes it, does not fit the name area) or at least one key was unlisted. In the latter
// case the whole file has been read and every known key stored. Errors are printed on the console.
int read_config(std::span<const cfg_key> keys, cfg_tag& tag);

// Prints one error line; the first of the run first clears the screen. Always returns -1.
int config_error(std::string_view text);

// Rewrites the configuration file name in the name area as TEVCFG says (its directory part followed
// directly by the name's base name) and records the workstation name. Returns 0; -1 when the new name
// does not fit the name area, which then keeps the old name.
int apply_config_env(std::array<char, cfg_name_area>& name);

// The workstation name given after ';' or ',' in TEVCFG, when there was one.
std::optional<std::string_view> workstation_name();

// Forgets the workstation name and the count of error lines, as at program start (for tests).
void reset_config_state();

// The value (up to its end or a zero byte) with its %NAME% references replaced by the environment's
// values. The result lives in one buffer of 255 characters, overwritten by the next call, and is cut to
// it. The names inside `value` are left upper-cased.
std::string_view expand_config_value(std::span<char> value);
