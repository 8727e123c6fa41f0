// Which files a run may not change: the inputs it guards against its own outputs, and the outputs it
// holds against other runs by an advisory lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/internal.h"

namespace host {
namespace {

// The files that the living guards of this process guard, once for each guard.
std::vector<detail::FileId> guarded;

// The outputs of this process: each with a duplicate descriptor that keeps the lock of its creation.
struct HeldOutput {
    detail::FileId id;
    int fd = -1;
    pid_t owner = 0;  // a forked child neither uses nor releases its parent's outputs
};
std::vector<HeldOutput> held;

}  // namespace

detail::FileId detail::file_id(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool detail::is_guarded(const FileId& id) {
    return std::find(guarded.begin(), guarded.end(), id) != guarded.end();
}

bool detail::reaches_guarded_file(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && is_guarded(file_id(st));
}

bool detail::holds_output(const FileId& id) {
    const pid_t self = getpid();
    return std::any_of(held.begin(), held.end(),
                       [&](const HeldOutput& h) { return h.owner == self && h.id == id; });
}

void detail::hold_output(const FileId& id, int fd) {
    if (holds_output(id)) return;
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;  // the lock then ends with the handle; the file is still written
    held.push_back({id, copy, getpid()});
}

void detail::drop_output(const FileId& id) {
    const pid_t self = getpid();
    std::erase_if(held, [&](const HeldOutput& h) {
        if (h.owner != self || !(h.id == id)) return false;
        ::close(h.fd);
        return true;
    });
}

bool detail::lock_output(int fd) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        return errno != EWOULDBLOCK;
    }
}

void release_outputs() {
    const pid_t self = getpid();
    std::erase_if(held, [&](const HeldOutput& h) {
        if (h.owner != self) return false;
        ::close(h.fd);
        return true;
    });
}

InputGuard guard_input(std::string_view dos_path) {
    InputGuard guard;
    const std::string path = host_path(dos_path);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return guard;
    const detail::FileId id = detail::file_id(st);
    guarded.push_back(id);
    guard.device_ = id.device;
    guard.inode_ = id.inode;
    guard.active_ = true;
    return guard;
}

InputGuard::InputGuard(InputGuard&& other) noexcept
    : device_(other.device_), inode_(other.inode_), active_(std::exchange(other.active_, false)) {}

InputGuard& InputGuard::operator=(InputGuard&& other) noexcept {
    if (this != &other) {
        end();
        device_ = other.device_;
        inode_ = other.inode_;
        active_ = std::exchange(other.active_, false);
    }
    return *this;
}

InputGuard::~InputGuard() {
    end();
}

void InputGuard::end() {
    if (!active_) return;
    active_ = false;
    const auto it = std::find(guarded.begin(), guarded.end(), detail::FileId{device_, inode_});
    if (it != guarded.end()) guarded.erase(it);
}

}  // namespace host
