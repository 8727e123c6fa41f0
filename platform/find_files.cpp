// The wildcard search of a directory: names that fit 8.3, matched as DOS matches them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>

#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/internal.h"

namespace host {
namespace {

constexpr char any_or_none = '\x01';  // what '*' leaves in the pattern: any character or none

// A name as the eleven bytes of a directory entry (name and extension, blank-padded, upper case), or
// nothing when it does not fit 8.3.
std::optional<std::array<char, 11>> fcb_name(std::string_view name, bool pattern) {
    std::array<char, 11> out;
    out.fill(' ');
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const auto put = [&](std::string_view part, std::size_t at, std::size_t width) {
        if (!pattern && (part.size() > width || part.find('.') != std::string_view::npos)) return false;
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            const char c = part[i];
            if (pattern && c == '*') {
                for (std::size_t j = i; j < width; ++j) out[at + j] = any_or_none;
                return true;
            }
            const auto u = static_cast<unsigned char>(c);
            constexpr std::string_view forbidden = "\"*+,/:;<=>?[\\]|";
            if (!pattern && (u <= 0x20 || u >= 0x7F || forbidden.find(c) != std::string_view::npos))
                return false;
            out[at + i] = detail::upper(c);
        }
        return true;
    };
    if (!pattern && (base.empty() || name == "..")) return std::nullopt;
    if (!put(base, 0, 8) || !put(ext, 8, 3)) return std::nullopt;
    return out;
}

bool fits(const std::array<char, 11>& pattern, const std::array<char, 11>& name) {
    for (std::size_t i = 0; i < 11; ++i) {
        if (pattern[i] == any_or_none) continue;
        if (pattern[i] == '?') {
            if (name[i] == ' ') return false;
            continue;
        }
        if (pattern[i] != name[i]) return false;
    }
    return true;
}

// A modification time in local time, packed as DOS packs it. DOS dates run from 1980 to 2107; a time
// outside them is taken as the nearest end.
std::pair<std::uint16_t, std::uint16_t> dos_stamp(time_t when) {
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr) return {0x21, 0};
    if (local.tm_year < 80) return {0x21, 0};
    if (local.tm_year > 207) return {0xFF9F, 0xBF7D};
    const auto date =
        static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const auto time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return {date, time};
}

// The search behind both entry points; `ask` says whether a drive that is not ready goes to the
// critical-error hook.
std::vector<FoundFile> search(std::string_view dos_pattern, bool with_directories, bool ask) {
    std::vector<FoundFile> found;
    if (detail::file_operation_fails()) return found;
    std::size_t split = 0;
    for (std::size_t i = 0; i < dos_pattern.size(); ++i) {
        if (detail::is_separator(dos_pattern[i]) || (i == 1 && dos_pattern[i] == ':')) split = i + 1;
    }
    const std::string_view dir_part = dos_pattern.substr(0, split);
    const auto pattern = fcb_name(dos_pattern.substr(split), true);
    if (!pattern) return found;
    const std::string_view dir = dir_part.empty() ? "." : dir_part;
    const detail::Resolved r = ask ? detail::resolve_asking(dir) : detail::resolve(dir);
    if (!r.drive_ready || r.drive_fault) return found;
    DIR* d = opendir(r.path.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        const auto fcb = fcb_name(name, false);
        if (!fcb || !fits(*pattern, *fcb)) continue;
        struct stat st {};
        if (stat(detail::join(r.path, name).c_str(), &st) != 0) continue;
        const bool directory = S_ISDIR(st.st_mode);
        if (!S_ISREG(st.st_mode) && !(directory && with_directories)) continue;
        const auto size = directory ? 0 : static_cast<std::uint64_t>(st.st_size);
        const auto [date, time] = dos_stamp(st.st_mtime);
        found.push_back({std::string(name),
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu)), date, time});
    }
    closedir(d);
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
        const auto ua = fcb_name(a.name, false);
        const auto ub = fcb_name(b.name, false);
        const std::string_view va(ua->data(), 11);
        const std::string_view vb(ub->data(), 11);
        if (va != vb) return va < vb;
        return a.name < b.name;
    });
    return found;
}

}  // namespace

std::vector<FoundFile> find_files(std::string_view dos_pattern, bool with_directories) {
    return search(dos_pattern, with_directories, true);
}

std::vector<FoundFile> find_files_unasked(std::string_view dos_pattern) {
    return search(dos_pattern, false, false);
}

}  // namespace host
