// DOS paths on the host's file system.
#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/internal.h"

namespace host::detail {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

std::string join(const std::string& dir, std::string_view name) {
    if (dir == ".") return std::string(name);
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool entry_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

namespace {

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` that `name` reaches: exactly, else the first (in sorted order) that differs in
// the case of A-Z only.
std::optional<std::string> find_entry(const std::string& dir, std::string_view name) {
    const std::string exact = join(dir, name);
    if (entry_exists(exact)) return exact;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = readdir(d)) {
        const std::string_view candidate = e->d_name;
        if (same_name(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
    }
    closedir(d);
    if (!best) return std::nullopt;
    return join(dir, *best);
}

// The root directory of a drive: ZOR_DRIVE_X, the working directory for C:, or folder X of it.
void drive_root(Resolved& r) {
    const char letter = static_cast<char>('A' + r.drive);
    const std::string variable = std::string("ZOR_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') {
        r.path = value;
        if (!is_directory(r.path)) {
            r.drive_ready = false;
            r.drive_fault = true;
        }
        return;
    }
    if (letter == 'C') {
        r.path = ".";
        return;
    }
    const std::string_view folder(&letter, 1);
    if (auto found = find_entry(".", folder); found && is_directory(*found)) {
        r.path = *found;
    } else {
        r.path = std::string(folder);
        r.drive_ready = false;
    }
}

}  // namespace

Resolved resolve(std::string_view dos) {
    Resolved r;
    std::string_view rest = dos;
    if (dos.size() >= 2 && dos[1] == ':' && upper(dos[0]) >= 'A' && upper(dos[0]) <= 'Z') {
        r.drive = upper(dos[0]) - 'A';
        drive_root(r);
        rest.remove_prefix(2);
    } else if (!dos.empty() && dos[0] == '\\') {
        drive_root(r);
    } else if (!dos.empty() && dos[0] == '/') {
        r.path = "/";
    } else {
        r.path = ".";
    }
    bool looking = r.drive_ready;  // below a name that is not there, nothing is looked up
    while (!rest.empty()) {
        while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(end);
        if (name.empty() || name == ".") continue;
        std::optional<std::string> found;
        if (looking) found = find_entry(r.path, name);
        if (found) {
            r.path = *found;
        } else {
            r.path = join(r.path, name);
            looking = false;
        }
    }
    return r;
}

Resolved resolve_asking(std::string_view dos) {
    for (;;) {
        Resolved r = resolve(dos);
        if (r.drive_fault && retry_after(drive_word(r.drive))) continue;
        return r;
    }
}

}  // namespace host::detail
