// Opening, creating, removing and renaming files by their DOS paths: devices, private files that
// vanish at every end of the program, the standard handles, and the critical-error hook.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/dos_path.h"
#include "platform/internal.h"

namespace host {
namespace {

CriticalHandler critical_handler = nullptr;

// Private files: the DOS path that reached each, and the host file that holds it.
struct PrivateFile {
    std::string key;   // the host path the DOS name resolves to
    std::string real;  // the file on the disk, under a name of this process
    pid_t owner = 0;   // a forked child neither uses nor removes its parent's files
};
std::vector<PrivateFile> private_files;
long private_counter = 0;
bool cleanup_registered = false;

// Signals stay blocked while the list changes, so that a handler never sees it half-changed.
struct SignalBlock {
    sigset_t old{};
    SignalBlock() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
};

PrivateFile* find_private(const std::string& key) {
    for (auto& p : private_files) {
        if (p.owner == getpid() && detail::same_name(p.key, key)) return &p;
    }
    return nullptr;
}

void forget_private(const std::string& key) {
    SignalBlock block;
    std::erase_if(private_files,
                  [&](const PrivateFile& p) { return p.owner == getpid() && detail::same_name(p.key, key); });
}

// The host path of a DOS path, with this process's private files in place of their names.
std::string effective_path(const detail::Resolved& r) {
    if (const PrivateFile* p = find_private(r.path)) return p->real;
    return r.path;
}

enum class DeviceKind : std::uint8_t { none, con, nul, prn, aux };

DeviceKind device_kind(std::string_view dos) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < dos.size(); ++i) {
        if (detail::is_separator(dos[i])) start = i + 1;
    }
    std::string_view name = dos.substr(start);
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    struct Entry {
        std::string_view name;
        DeviceKind kind;
    };
    static constexpr std::array<Entry, 13> devices = {{
        {"CON", DeviceKind::con},
        {"NUL", DeviceKind::nul},
        {"PRN", DeviceKind::prn},
        {"LPT1", DeviceKind::prn},
        {"LPT2", DeviceKind::prn},
        {"LPT3", DeviceKind::prn},
        {"AUX", DeviceKind::aux},
        {"COM1", DeviceKind::aux},
        {"COM2", DeviceKind::aux},
        {"COM3", DeviceKind::aux},
        {"COM4", DeviceKind::aux},
        {"CLOCK$", DeviceKind::nul},
        {"", DeviceKind::none},
    }};
    for (const auto& d : devices) {
        if (!d.name.empty() && detail::same_name(d.name, name)) return d.kind;
    }
    return DeviceKind::none;
}

}  // namespace

bool detail::retry_after(std::uint16_t word) {
    if (word == no_hook || critical_handler == nullptr) return false;
    return critical_handler(word) == 1;
}

bool detail::is_medium_error(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == ENOMEDIUM || err == EROFS;
}

int detail::open_append_device(const char* variable) {
    const char* target = std::getenv(variable);
    if (target == nullptr || *target == '\0') return -1;
    const int fd = ::open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    // Nothing has been written yet: an input that the route reaches keeps its bytes.
    if (detail::reaches_guarded_file(fd)) {
        ::close(fd);
        errno = EACCES;
        return detail::route_refused;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// ----- opening -----

namespace {

int open_flags(Mode mode) {
    switch (mode) {
        case Mode::read:
            return O_RDONLY;
        case Mode::write:
            return O_WRONLY | O_CREAT;
        case Mode::append:
            return O_WRONLY | O_CREAT | O_APPEND;
        case Mode::update:
            return O_RDWR;
        case Mode::create_update:
            return O_RDWR | O_CREAT;
    }
    return O_RDONLY;
}

// The modes that make an output, and those of them that empty it. A file is truncated only after it
// has been found to be no input and no output of another run, so that a refused file keeps its bytes.
bool creates(Mode mode) {
    return mode == Mode::write || mode == Mode::append || mode == Mode::create_update;
}
bool truncates(Mode mode) {
    return mode == Mode::write || mode == Mode::create_update;
}

enum class Claim : std::uint8_t { taken, refused, failed };

// Makes the file open on `fd` what `mode` asks for: refused when it is guarded or another run holds it,
// else locked and entered as an output, and truncated. `failed` leaves errno set.
Claim claim_file(int fd, const struct stat& st, Mode mode, bool is_private) {
    const bool regular = S_ISREG(st.st_mode);
    if (!is_private) {
        const detail::FileId id = detail::file_id(st);
        if (mode != Mode::read && detail::is_guarded(id)) return Claim::refused;
        if (regular && creates(mode) && !detail::holds_output(id)) {
            if (!detail::lock_output(fd)) return Claim::refused;
            if (truncates(mode) && ftruncate(fd, 0) != 0) return Claim::failed;
            detail::hold_output(id, fd);
            return Claim::taken;
        }
    }
    // Devices and pipes have nothing to truncate.
    if (regular && truncates(mode) && ftruncate(fd, 0) != 0) return Claim::failed;
    return Claim::taken;
}

File open_device(DeviceKind kind, Mode mode, bool text) {
    const bool reading = mode == Mode::read || mode == Mode::update;
    switch (kind) {
        case DeviceKind::con:
            return File(reading ? 0 : 1, text, true, false);
        case DeviceKind::nul: {
            const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            return File(fd, text, true, true);
        }
        case DeviceKind::prn:
        case DeviceKind::aux: {
            const char* variable = kind == DeviceKind::prn ? "ZOR_PRN" : "ZOR_AUX";
            for (;;) {
                const int fd = detail::open_append_device(variable);
                if (fd >= 0) return File(fd, text, true, true);
                if (fd == detail::route_refused || !detail::retry_after(character_device)) return File();
            }
        }
        case DeviceKind::none:
            break;
    }
    return File();
}

}  // namespace

namespace {

// Resolves a DOS path on a drive that is there; a drive whose directory is missing asks the hook
// first. Nothing when the drive is not there (errno ENOENT) or the hook fails the operation.
std::optional<detail::Resolved> resolve_on_ready_drive(std::string_view dos_path) {
    detail::Resolved r = detail::resolve_asking(dos_path);
    if (r.drive_fault) return std::nullopt;
    if (!r.drive_ready) {
        errno = ENOENT;
        return std::nullopt;
    }
    return r;
}

// Creates the host file of a private file beside `host_path`, under a name of this process; -1 with
// errno on a failure. The host name starts with a dot, so that it never fits 8.3 and no search of a
// program finds it.
int create_private_host_file(const std::string& host_path, std::string& real) {
    const auto slash = host_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : host_path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
    constexpr int attempts = 100;  // names another process took in the meantime are skipped
    for (int attempt = 0; attempt < attempts; ++attempt) {
        real = detail::join(dir == "./" ? "." : dir, ".zor-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(++private_counter) + "-" + base);
        const int fd =
            ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600);  // whatever the umask
            return fd;
        }
        if (errno != EEXIST) break;
    }
    return -1;
}

void remember_private(const std::string& key, const std::string& real) {
    {
        SignalBlock block;
        private_files.push_back({key, real, getpid()});
    }
    if (!cleanup_registered) {
        cleanup_registered = true;
        std::atexit(detail::remove_private_files);
    }
}

}  // namespace

File open_file(std::string_view dos_path, Mode mode, bool text) {
    if (detail::file_operation_fails()) return File();
    if (const DeviceKind kind = device_kind(dos_path); kind != DeviceKind::none) {
        File f = open_device(kind, mode, text);
        if (kind == DeviceKind::con) f.critical_word_ = detail::no_hook;
        return f;
    }
    for (;;) {
        const auto r = resolve_on_ready_drive(dos_path);
        if (!r) return File();
        int flags = open_flags(mode) | O_CLOEXEC | O_NOCTTY;
        const PrivateFile* priv = find_private(r->path);
        if (priv != nullptr) flags |= O_NOFOLLOW;
        const std::string path = priv != nullptr ? priv->real : r->path;
        const int fd = ::open(path.c_str(), flags, priv != nullptr ? 0600 : 0666);
        if (fd >= 0) {
            struct stat st {};
            if (fstat(fd, &st) != 0) st.st_mode = 0;
            const Claim claim =
                S_ISDIR(st.st_mode) ? Claim::refused : claim_file(fd, st, mode, priv != nullptr);
            if (claim == Claim::taken) {
                File f(fd, text, false, true);
                f.critical_word_ = detail::drive_word(r->drive);
                return f;
            }
            const int err = claim == Claim::failed ? errno : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
            ::close(fd);
            errno = err;
            if (claim == Claim::refused) return File();
        }
        if (detail::is_medium_error(errno) && detail::retry_after(detail::drive_word(r->drive))) continue;
        return File();
    }
}

File create_private(std::string_view dos_path) {
    if (detail::file_operation_fails()) return File();
    for (;;) {
        const auto r = resolve_on_ready_drive(dos_path);
        if (!r) return File();
        if (const PrivateFile* old = find_private(r->path)) {
            unlink(old->real.c_str());
            forget_private(r->path);
        }
        std::string real;
        const int fd = create_private_host_file(r->path, real);
        if (fd < 0) {
            if (detail::is_medium_error(errno) && detail::retry_after(detail::drive_word(r->drive))) continue;
            return File();
        }
        remember_private(r->path, real);
        File f(fd, false, false, true);
        f.critical_word_ = detail::drive_word(r->drive);
        return f;
    }
}

void detail::remove_private_files() {
    const pid_t self = getpid();
    for (const auto& p : private_files) {
        if (p.owner == self) unlink(p.real.c_str());
    }
}

namespace {

bool standard_gone = false;  // the handles have been destroyed at the end of the program

struct StandardHandles {
    std::array<File, 5> h;
    StandardHandles() = default;
    StandardHandles(const StandardHandles&) = delete;
    StandardHandles& operator=(const StandardHandles&) = delete;
    ~StandardHandles() { standard_gone = true; }
};

}  // namespace

File& standard_handle(int handle) {
    static StandardHandles handles;
    static const bool ready = [] {
        std::array<File, 5>& h = handles.h;
        for (int i = 0; i < 3; ++i) {
            // Binary, so that a form printed to stdout holds the same bytes as one printed to a file.
            h[static_cast<std::size_t>(i)] = File(i, false, true, false);
            h[static_cast<std::size_t>(i)].critical_word_ = detail::no_hook;
        }
        for (int i = 3; i < 5; ++i) {
            File& f = h[static_cast<std::size_t>(i)];
            f.device_ = true;
            f.critical_word_ = character_device;
            f.lazy_device_ = i;
        }
        for (File& f : h) f.standard_ = true;
        return true;
    }();
    static_cast<void>(ready);
    return handles.h[static_cast<std::size_t>(std::clamp(handle, 0, 4))];
}

void detail::flush_standard_handles() {
    if (standard_gone) return;
    for (int i = 1; i < 5; ++i) standard_handle(i).flush();
}

bool is_device_name(std::string_view dos_path) {
    return device_kind(dos_path) != DeviceKind::none;
}

namespace {

// The regular file that a DOS path reaches for writing, device routes followed.
std::optional<detail::FileId> reached_file(std::string_view dos_path) {
    std::string path;
    switch (device_kind(dos_path)) {
        case DeviceKind::con:
        case DeviceKind::nul:
            return std::nullopt;
        case DeviceKind::prn:
        case DeviceKind::aux: {
            const char* target =
                std::getenv(device_kind(dos_path) == DeviceKind::prn ? "ZOR_PRN" : "ZOR_AUX");
            if (target == nullptr || *target == '\0') return std::nullopt;
            path = target;
            break;
        }
        case DeviceKind::none: {
            const detail::Resolved r = detail::resolve(dos_path);
            if (!r.drive_ready) return std::nullopt;
            path = effective_path(r);
            break;
        }
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return detail::file_id(st);
}

}  // namespace

bool same_file(std::string_view a, std::string_view b) {
    const std::optional<detail::FileId> x = reached_file(a);
    const std::optional<detail::FileId> y = reached_file(b);
    return x && y && *x == *y;
}

bool remove_file(std::string_view dos_path) {
    if (detail::file_operation_fails()) return false;
    if (is_device_name(dos_path)) return false;
    for (;;) {
        const detail::Resolved r = detail::resolve(dos_path);
        if (!r.drive_ready) return false;
        if (const PrivateFile* p = find_private(r.path)) {
            const bool ok = unlink(p->real.c_str()) == 0;
            forget_private(r.path);
            return ok;
        }
        struct stat st {};
        if (lstat(r.path.c_str(), &st) != 0) return false;
        const detail::FileId id = detail::file_id(st);
        if (!S_ISREG(st.st_mode) || detail::is_guarded(id)) {
            errno = EACCES;
            return false;
        }
        const bool own = detail::holds_output(id);
        // Another run's output is found by its lock, taken here through a descriptor of our own and
        // kept until the entry is gone. A file that may not be read is removed as before.
        int probe = -1;
        if (!own) {
            probe = ::open(r.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            struct stat now {};
            if (probe >= 0 &&
                (fstat(probe, &now) != 0 || !(detail::file_id(now) == id) || !detail::lock_output(probe))) {
                ::close(probe);
                errno = EACCES;
                return false;
            }
            if (probe < 0 && errno != EACCES) {
                if (detail::is_medium_error(errno) && detail::retry_after(detail::drive_word(r.drive)))
                    continue;
                return false;
            }
        }
        const bool removed = unlink(r.path.c_str()) == 0;
        const int err = errno;
        if (probe >= 0) ::close(probe);
        if (removed) {
            if (own) detail::drop_output(id);
            return true;
        }
        errno = err;
        if (detail::is_medium_error(errno) && detail::retry_after(detail::drive_word(r.drive))) continue;
        return false;
    }
}

bool rename_file(std::string_view from, std::string_view to) {
    if (detail::file_operation_fails()) return false;
    if (is_device_name(from) || is_device_name(to)) return false;
    const detail::Resolved a = detail::resolve(from);
    const detail::Resolved b = detail::resolve(to);
    if (!a.drive_ready || !b.drive_ready) return false;
    const PrivateFile* p = find_private(a.path);
    const std::string source = p != nullptr ? p->real : a.path;
    std::string target = b.path;
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (p == nullptr) {
        // Only an output of this run moves; an input or anything else found under the name stays.
        const detail::FileId id = detail::file_id(st);
        if (!S_ISREG(st.st_mode) || !detail::holds_output(id) || detail::is_guarded(id)) {
            errno = EACCES;
            return false;
        }
    }
    // Apart from a change of case the target must be no entry at all, so it can be neither an input
    // nor another run's output.
    if (detail::same_name(a.path, b.path)) {
        // A change of case only: the entry gets the new spelling.
        const auto slash = b.path.rfind('/');
        std::size_t start = 0;
        for (std::size_t i = 0; i < to.size(); ++i) {
            if (detail::is_separator(to[i]) || to[i] == ':') start = i + 1;
        }
        target = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) +
                 std::string(to.substr(start));
    } else if (detail::entry_exists(target) || find_private(b.path) != nullptr) {
        errno = EEXIST;  // as on DOS, a rename never replaces a file
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    if (p != nullptr) forget_private(a.path);
    return true;
}

bool file_exists(std::string_view dos_path) {
    if (detail::file_operation_fails()) return false;
    if (is_device_name(dos_path)) return true;
    const detail::Resolved r = detail::resolve_asking(dos_path);
    if (!r.drive_ready) return false;
    struct stat st {};
    return stat(effective_path(r).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string host_path(std::string_view dos_path) {
    return effective_path(detail::resolve(dos_path));
}

void set_critical_handler(CriticalHandler handler) {
    critical_handler = handler;
}

}  // namespace host
