// DOS paths on the host's file system, shared by the file modules of the host layer: a drive letter or
// a leading '\\' reaches a drive's root directory, and each name is looked up exactly, then without
// regard to the case of A-Z. Nothing outside platform/ includes this.
#pragma once

#include <string>
#include <string_view>

namespace host::detail {

inline constexpr int drive_c = 2;

// The letter in upper case when it is one of a-z; every other byte as it is.
char upper(char c);
// The same name without regard to the case of A-Z.
bool same_name(std::string_view a, std::string_view b);
// DOS paths take both '\\' and '/' between their names.
bool is_separator(char c);
// `name` in host directory `dir`; "." gives the name alone.
std::string join(const std::string& dir, std::string_view name);
// The host entry exists (a link counts, whatever it points to).
bool entry_exists(const std::string& path);

// Where a DOS path lies on the host.
struct Resolved {
    std::string path;          // the host path
    int drive = drive_c;       // 0 = A:
    bool drive_ready = true;   // false: the drive is not there
    bool drive_fault = false;  // its ZOR_DRIVE_X names a directory that is not there (a critical error)
};
// Below a name that is not there, the rest of the path is taken as it is spelled.
Resolved resolve(std::string_view dos);
// The same, asking the critical-error hook again and again while the drive's directory is missing and
// the hook answers retry.
Resolved resolve_asking(std::string_view dos);

}  // namespace host::detail
