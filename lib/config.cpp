#include "lib/config.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lib/format.h"
#include "lib/screen.h"
#include "lib/services.h"
#include "lib/text.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace {

// A workstation name longer than this is cut.
constexpr std::size_t workstation_max = 79;
// Lines are read into a buffer of this size: a longer line is read as several.
constexpr std::size_t line_buffer_size = 256;

// The configuration reader counts every byte up to 20h and from 80h up as a blank, so a German letter
// at either end of a key or value is cut away too.
bool is_config_blank(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b >= 0x80;
}

std::string_view config_trimmed(std::string_view s) {
    while (!s.empty() && is_config_blank(s.back())) s.remove_suffix(1);
    while (!s.empty() && is_config_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view base_name(std::string_view name) {
    for (const char sep : {'\\', '/', ':'}) {
        const auto at = name.rfind(sep);
        if (at != std::string_view::npos) return name.substr(at + 1);
    }
    return name;
}

// The configuration file name as TEVCFG makes it out of `name`, recording the workstation name.
std::string env_config_name(config_reader& reader, std::string_view name) {
    std::string result(name);
    const char* env = std::getenv("TEVCFG");
    if (env == nullptr) return result;
    const std::string_view value(env);
    auto sep = value.find(';');
    if (sep == std::string_view::npos) sep = value.find(',');
    const std::string_view dir = trimmed(value.substr(0, sep));
    if (!dir.empty()) {
        result.assign(dir);
        result.append(base_name(name));
    }
    if (sep != std::string_view::npos) {
        const std::string_view ws = trimmed(value.substr(sep + 1));
        reader.workstation = std::string(ws.substr(0, workstation_max));
    }
    return result;
}

void console_line(std::string_view text) {
    host::console_write(std::span<const char>(text.data(), text.size()));
    host::console_write(std::span<const char>("\n", 1));
}

void store_value(const cfg_key& row, std::string_view value) {
    // Exactly `length` bytes, and never the area's last byte, which keeps the value terminated.
    const std::size_t room = row.dest.empty() ? 0 : std::min<std::size_t>(row.length, row.dest.size() - 1);
    const std::size_t n = std::min(room, value.size());
    std::copy_n(value.begin(), n, row.dest.begin());
    std::fill(row.dest.begin() + static_cast<std::ptrdiff_t>(n),
              row.dest.begin() + static_cast<std::ptrdiff_t>(room), '\0');
}

const cfg_key* find_key(std::span<const cfg_key> keys, std::string_view name) {
    for (const cfg_key& row : keys) {
        if (row.length == 0) break;
        if (equal_ignoring_ascii_case(row.name, name)) return &row;
    }
    return nullptr;
}

}  // namespace

std::string_view cfg_tag::name_view() const {
    return up_to_zero(name);
}

bool cfg_tag::set_name(std::string_view new_name) {
    if (new_name.size() >= name.size()) return false;
    name.fill('\0');
    std::copy(new_name.begin(), new_name.end(), name.begin());
    return true;
}

cfg_tag make_cfg_tag(std::string_view default_name) {
    cfg_tag tag;
    tag.set_name(default_name);
    return tag;
}

int config_error(config_reader& reader, std::string_view text) {
    if (reader.error_lines++ == 0) {
        init_screen();
        clear_window();
        goto_xy(1, 1);
    }
    console_line(text);
    return -1;
}

int apply_config_env(config_reader& reader, std::array<char, cfg_name_area>& name) {
    const std::string wanted = env_config_name(reader, up_to_zero(name));
    // A name that does not fit is refused whole: cut, it would name another file.
    if (wanted.size() >= name.size()) return -1;
    name.fill('\0');
    std::copy(wanted.begin(), wanted.end(), name.begin());
    return 0;
}

namespace {

// What %name% stands for: the workstation for "ws" when one is named, else the environment variable
// of that name, which is spelled in upper case in place; nothing for a variable that is not set.
std::string_view variable_value(const config_reader& reader, std::span<char> name) {
    if (reader.workstation && equal_ignoring_ascii_case(std::string_view(name.data(), name.size()), "ws"))
        return *reader.workstation;
    for (char& c : name) c = upper_ascii(c);
    if (name.empty()) return {};
    const char* env = std::getenv(std::string(name.data(), name.size()).c_str());
    return env != nullptr ? std::string_view(env) : std::string_view();
}

}  // namespace

std::string_view expand_config_value(config_reader& reader, std::span<char> value) {
    std::array<char, 256>& expansion = reader.expansion;
    const std::size_t limit = expansion.size() - 1;
    std::size_t out = 0;
    auto append = [&](std::string_view s) {
        const std::size_t n = std::min(s.size(), limit - out);
        std::copy_n(s.begin(), n, expansion.begin() + static_cast<std::ptrdiff_t>(out));
        out += n;
    };
    const std::size_t length = up_to_zero(value).size();
    std::size_t i = 0;
    while (i < length) {
        const std::size_t open = std::string_view(value.data(), length).find('%', i);
        if (open == std::string_view::npos) {
            append({value.data() + i, length - i});
            break;
        }
        append({value.data() + i, open - i});
        const std::size_t close = std::string_view(value.data(), length).find('%', open + 1);
        if (close == std::string_view::npos) {
            // An opening '%' that is never closed is dropped.
            append({value.data() + open + 1, length - open - 1});
            break;
        }
        append(variable_value(reader, value.subspan(open + 1, close - open - 1)));
        i = close + 1;
    }
    expansion[out] = '\0';
    return {expansion.data(), out};
}

namespace {

int config_not_found(config_reader& reader, std::string_view name) {
    config_error(reader, name);
    console_line(" nicht gefunden!");
    return -1;
}

// Takes one line of the file; comments (';'), lines without '=' and empty lines count for nothing.
// False for a key that the table lacks, which is reported.
bool take_config_line(config_reader& reader, std::string_view text, std::span<const cfg_key> keys) {
    if (text.empty() || text.front() == ';') return true;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return true;
    const std::string_view key = config_trimmed(text.substr(0, eq));
    const std::string_view value = config_trimmed(text.substr(eq + 1));
    const cfg_key* row = find_key(keys, key);
    if (row == nullptr) {
        config_error(reader, key);
        return false;
    }
    // The value is a part of a line, so it and its terminator fit the line's size.
    std::array<char, line_buffer_size> value_copy;
    const auto end = std::copy(value.begin(), value.end(), value_copy.begin());
    *end = '\0';
    store_value(*row, expand_config_value(reader, std::span<char>(value_copy.begin(), end + 1)));
    return true;
}

}  // namespace

int read_config(std::span<const cfg_key> keys, cfg_tag& tag) {
    config_reader reader;
    if (apply_config_env(reader, tag.name) != 0)
        return config_not_found(reader, env_config_name(reader, tag.name_view()));
    host::File config_file = host::open_file(tag.name_view(), host::Mode::read, true);
    if (!config_file) return config_not_found(reader, tag.name_view());
    bool unlisted = false;
    std::array<char, line_buffer_size> line{};
    for (int n = config_file.gets(line); n >= 0; n = config_file.gets(line)) {
        if (!take_config_line(
                reader, up_to_zero(std::span<const char>(line.data(), static_cast<std::size_t>(n))), keys))
            unlisted = true;
    }
    config_file.close();
    if (unlisted) {
        const std::string text = format_text("\nFehler in : %s\n", {tag.name_view()});
        host::console_write(std::span<const char>(text.data(), text.size()));
        return -1;
    }
    return 0;
}
