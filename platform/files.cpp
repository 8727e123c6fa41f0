// DOS drives, paths and files on the host's file system.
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

#include "platform/internal.h"

namespace host {
namespace {

// Also the size from which write() sends a binary block straight out instead of copying it into
// the buffer.
constexpr std::size_t buffer_size = 16384;
constexpr std::uint16_t no_hook = 0xFFFF;           // the console handles never prompt
constexpr std::uint16_t character_device = 0x8000;  // bit 15 of the device-error word
constexpr int drive_c = 2;

// While this is null, retry_after() answers false and a failed operation is final.
CriticalHandler critical_handler = nullptr;

// Asks the critical-error hook; true when the operation is to be tried again.
bool retry_after(std::uint16_t word) {
    if (word == no_hook || critical_handler == nullptr) return false;
    // Only the answer 1 means another try. Callers loop on a true result, so a handler that keeps
    // answering 1 keeps them trying.
    return critical_handler(word) == 1;
}

char upper(char c) {
    // Only a-z change, whatever the locale; bytes above 0x7F are compared as they stand.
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
    // Names in the working directory stay bare ("X", not "./X"). Private files are looked up by
    // comparing path strings, so one file needs one spelling of its directory part.
    if (dir == ".") return std::string(name);
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool entry_exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as an entry.
    return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` that `name` reaches: exactly, else the first (in sorted order) that differs in
// the case of A-Z only.
std::optional<std::string> find_entry(const std::string& dir, std::string_view name) {
    const std::string exact = join(dir, name);
    // An exact match ends the search before the directory is read, so it wins over entries that
    // differ in case.
    if (entry_exists(exact)) return exact;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = readdir(d)) {
        const std::string_view candidate = e->d_name;
        // readdir gives entries in no fixed order. Keeping the smallest makes the choice stable:
        // for FOO.TXT, "Foo.txt" is taken before "foo.TXT", because 'F' sorts before 'f'.
        if (same_name(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
    }
    closedir(d);
    if (!best) return std::nullopt;
    return join(dir, *best);
}

// What resolve() makes of a DOS path. A drive_fault comes with drive_ready false, so callers that
// ask the hook must test drive_fault first.
struct Resolved {
    std::string path;          // the host path
    int drive = drive_c;       // 0 = A:
    bool drive_ready = true;   // false: the drive is not there
    bool drive_fault = false;  // its ZOR_DRIVE_X names a directory that is not there (a critical error)
};

// The root directory of a drive: ZOR_DRIVE_X, the working directory for C:, or folder X of it.
void drive_root(Resolved& r) {
    const char letter = static_cast<char>('A' + r.drive);
    const std::string variable = std::string("ZOR_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') {
        r.path = value;
        // Checked on each call, so a try after the hook's answer sees a directory that has turned
        // up in the meantime.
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
    // The folder may be named in either case. A missing one only clears drive_ready; without
    // drive_fault the callers fail quietly instead of asking the hook.
    if (auto found = find_entry(".", folder); found && is_directory(*found)) {
        r.path = *found;
    } else {
        r.path = std::string(folder);
        r.drive_ready = false;
    }
}

// Picks a starting directory, then walks the names one at a time. "D:X" and "D:\X" both start at
// the root of D:, as no current directory is kept per drive; "\X" starts at the root of C:, "/X"
// at the host's root, and "X" in the working directory. The path is filled in even when the drive
// or the file is missing, so callers must check drive_ready themselves.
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
        // Doubled separators and "." add nothing, so "A\\.\B" and "A\B" give the same path and the
        // same private-file key.
        if (name.empty() || name == ".") continue;
        std::optional<std::string> found;
        if (looking) found = find_entry(r.path, name);
        if (found) {
            r.path = *found;
        } else {
            // Missing names keep the caller's spelling, which is how a new file gets its name:
            // with only "Sub" on the disk, "SUB\New.txt" becomes "Sub/New.txt".
            r.path = join(r.path, name);
            looking = false;
        }
    }
    return r;
}

// Private files: the DOS path that reached each, and the host file that holds it.
struct PrivateFile {
    std::string key;   // the host path the DOS name resolves to
    std::string real;  // the file on the disk, under a name of this process
    pid_t owner = 0;   // a forked child neither uses nor removes its parent's files
};
// At most one entry per key and process, as create_private() drops the old one first. Adding or
// erasing invalidates pointers that find_private() handed out.
std::vector<PrivateFile> private_files;
long private_counter = 0;
bool cleanup_registered = false;

// Signals stay blocked while the list changes, so that a handler never sees it half-changed.
struct SignalBlock {
    // The mask found on entry is put back, not an empty one, so signals the caller had blocked
    // stay blocked.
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

// Case is ignored because the key may be only the caller's spelling: the file lies on the disk
// under another name, so resolve() cannot correct "out.tmp" to "OUT.TMP". The pointer holds only
// until the list next changes.
PrivateFile* find_private(const std::string& key) {
    for (auto& p : private_files) {
        if (p.owner == getpid() && same_name(p.key, key)) return &p;
    }
    return nullptr;
}

// Drops the entry only; the file on the disk is the caller's concern. A file that is forgotten but
// not unlinked outlives the process, and rename_file() relies on that.
void forget_private(const std::string& key) {
    SignalBlock block;
    std::erase_if(private_files,
                  [&](const PrivateFile& p) { return p.owner == getpid() && same_name(p.key, key); });
}

// The host path of a DOS path, with this process's private files in place of their names.
std::string effective_path(const Resolved& r) {
    if (const PrivateFile* p = find_private(r.path)) return p->real;
    return r.path;
}

enum class DeviceKind : std::uint8_t { none, con, nul, prn, aux };

// A device name counts in any directory and with any extension, as on DOS. "C:\TMP\con.txt" is cut
// to "con.txt", then to "con", and matches CON; "LPT1:" loses its colon and matches LPT1.
DeviceKind device_kind(std::string_view dos) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < dos.size(); ++i) {
        if (is_separator(dos[i])) start = i + 1;
    }
    std::string_view name = dos.substr(start);
    // The drive prefix goes before the trailing colon is looked at, so a bare "A:" leaves an empty
    // name and is no device.
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    struct Entry {
        std::string_view name;
        DeviceKind kind;
    };
    // All printer ports share ZOR_PRN and all serial ports share ZOR_AUX. CLOCK$ acts as the null
    // device: writes vanish and reads are at the end at once.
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
        if (!d.name.empty() && same_name(d.name, name)) return d.kind;
    }
    return DeviceKind::none;
}

// Opens the file or pipe named by ZOR_PRN or ZOR_AUX for appending; -1 when it is not set or takes
// no data. A pipe without a reader is refused at once rather than waited for.
int open_append_device(const char* variable) {
    const char* target = std::getenv(variable);
    if (target == nullptr || *target == '\0') return -1;
    const int fd = ::open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    // O_NONBLOCK was wanted for the open alone. Left on, a slow reader of the pipe would make
    // write() fail with EAGAIN, which write_all() takes as an error.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

const char* device_variable(int handle) {
    return handle == 3 ? "ZOR_AUX" : "ZOR_PRN";
}

// Errors that DOS reports through the critical-error hook: the medium is missing, unreadable or
// write-protected. A file or folder that may not be written is an access error, as on DOS, and no
// prompt: retrying it could never succeed.
bool is_medium_error(int err, bool /*writing*/) {
    return err == EIO || err == ENXIO || err == ENODEV || err == ENOMEDIUM || err == EROFS;
}

std::uint16_t drive_word(int drive) {
    // The drive number sits in the low byte with bit 15 clear, which tells a disk error from a
    // device error: C: gives 0x0002.
    return static_cast<std::uint16_t>(drive & 0xFF);
}

}  // namespace

// ----- File -----

bool detail::write_all(int fd, const char* data, std::size_t n) {
    // One write() may take only part of the data, so the rest is offered again. On failure some
    // bytes may already be out, and errno holds the cause for write_through().
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write of zero bytes sets no errno. Without this, write_through() would judge the
            // failure by a stale value.
            if (w == 0) errno = ENOSPC;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// With owns_fd false, close() leaves the descriptor open; the console's 0, 1 and 2 are wrapped
// that way.
File::File(int fd, bool text, bool device, bool owns_fd)
    : fd_(fd), text_(text), device_(device), owns_fd_(owns_fd) {
    if (device) critical_word_ = character_device;
}

// The source is left with no descriptor, no lazy device and nothing buffered, so its destructor
// can neither write the bytes a second time nor close the descriptor under the new owner.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      text_(other.text_),
      device_(other.device_),
      owns_fd_(other.owns_fd_),
      error_(other.error_),
      eof_(other.eof_),
      pending_cr_(other.pending_cr_),
      buf_(std::move(other.buf_)),
      pos_(std::exchange(other.pos_, 0)),
      fill_(std::exchange(other.fill_, 0)),
      writing_(std::exchange(other.writing_, false)),
      critical_word_(other.critical_word_),
      lazy_device_(std::exchange(other.lazy_device_, -1)),
      standard_(other.standard_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The file held so far is flushed and closed first, and the result is dropped. A caller
        // who needs to know whether its last bytes went out must call close() before assigning.
        if (is_open()) close();
        fd_ = std::exchange(other.fd_, -1);
        text_ = other.text_;
        device_ = other.device_;
        owns_fd_ = other.owns_fd_;
        error_ = other.error_;
        eof_ = other.eof_;
        pending_cr_ = other.pending_cr_;
        buf_ = std::move(other.buf_);
        pos_ = std::exchange(other.pos_, 0);
        fill_ = std::exchange(other.fill_, 0);
        writing_ = std::exchange(other.writing_, false);
        critical_word_ = other.critical_word_;
        lazy_device_ = std::exchange(other.lazy_device_, -1);
        standard_ = other.standard_;
    }
    return *this;
}

// Buffered output still goes out here, but a failure has nowhere to be reported; only an explicit
// close() tells of it.
File::~File() {
    if (is_open()) close();
}

// Replaces the whole buffer, so it may be called only when pos_ has reached fill_. False means end
// of file or an error, and only error_ tells them apart. Once eof_ is set nothing more is read
// until seek() clears it.
bool File::fill() {
    if (eof_ || fd_ < 0) return false;
    if (buf_.size() < buffer_size) buf_.resize(buffer_size);
    for (;;) {
        if (detail::file_operation_fails()) {
            error_ = true;
            return false;
        }
        const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A failed read delivered nothing, so trying again loses no bytes.
            if (is_medium_error(errno, false) && retry_after(critical_word_)) continue;
            error_ = true;
            return false;
        }
        pos_ = 0;
        fill_ = static_cast<std::size_t>(n);
        if (n == 0) eof_ = true;
        return n > 0;
    }
}

bool File::write_through(const char* data, std::size_t n) {
    // Tested before the device is opened, so an empty write does not open a lazy device or bring
    // up a prompt.
    if (n == 0) return true;
    for (;;) {
        if (fd_ < 0 && !open_lazy_device()) return false;
        if (detail::file_operation_fails()) return false;
        bool ok = false;
        if (device_) {
            // A device that went away must come to the hook, not end the program by SIGPIPE.
            sigset_t pipe_set;
            sigset_t old;
            sigemptyset(&pipe_set);
            sigaddset(&pipe_set, SIGPIPE);
            sigprocmask(SIG_BLOCK, &pipe_set, &old);
            ok = detail::write_all(fd_, data, n);
            // The calls that follow may change errno, and the choice between prompt and plain
            // failure below depends on the value from the write.
            const int err = errno;
            if (!ok && err == EPIPE) {
                const timespec zero{0, 0};
                // The blocked SIGPIPE is still pending. It is taken off here without waiting;
                // otherwise it would strike as soon as the old mask is back.
                sigtimedwait(&pipe_set, nullptr, &zero);
            }
            sigprocmask(SIG_SETMASK, &old, nullptr);
            errno = err;
        } else {
            ok = detail::write_all(fd_, data, n);
        }
        if (ok) return true;
        // A full disk is a short write; everything else on a device or a medium asks the hook.
        const bool critical = device_ ? errno != ENOSPC || lazy_device_ >= 0 : is_medium_error(errno, true);
        // A full disk behind a device opened by name returns false without a prompt, while behind
        // stdaux or stdprn it does ask, because lazy_device_ is set there. An ordinary file asks
        // only for the errors in is_medium_error().
        if (critical && retry_after(critical_word_)) continue;
        return false;
    }
}

bool File::drain() {
    if (!writing_ || fill_ == 0) return !error_;
    const bool ok = write_through(buf_.data(), fill_);
    // The bytes are dropped even when the write failed, so a later flush does not send them again.
    // What remains of the failure is error_.
    fill_ = 0;
    if (!ok) error_ = true;
    return ok;
}

bool File::open_lazy_device() {
    if (lazy_device_ < 0) return false;
    for (;;) {
        if (detail::file_operation_fails()) return false;
        // The variable is read anew on each try. An unset one gives -1 as well, and so reaches the
        // hook just like a device that does not answer.
        fd_ = open_append_device(device_variable(lazy_device_));
        if (fd_ >= 0) return true;
        if (!retry_after(character_device)) return false;
    }
}

// Reading and writing share one buffer, so each reading method calls this before it touches pos_
// or fill_. Draining also moves the host's offset past the pending bytes, and reading goes on from
// there.
void File::begin_read() {
    if (!writing_) return;
    drain();
    writing_ = false;
    pos_ = fill_ = 0;
}

void File::begin_write() {
    if (writing_) return;
    // With 16384 bytes read ahead and 100 of them used, the offset goes back by 16284, to byte
    // 100. This must come before the counts are cleared.
    if (fill_ > pos_ && fd_ >= 0) {
        // Bytes read ahead are given back, so that the write lands where the reader stands.
        lseek(fd_, -static_cast<off_t>(fill_ - pos_), SEEK_CUR);
    }
    pos_ = fill_ = 0;
    writing_ = true;
    if (buf_.size() < buffer_size) buf_.resize(buffer_size);
}

int File::raw_getc() {
    if (pos_ == fill_ && !fill()) return -1;
    // Through unsigned char, a byte 0xFF comes out as 255 and is not mistaken for the -1 that
    // means end or error.
    return static_cast<unsigned char>(buf_[pos_++]);
}

// In text mode a CR LF pair becomes one '\n', a CR on its own stays, and 0x1A ends the file.
int File::next_byte() {
    int c = raw_getc();
    if (!text_ || c < 0) return c;
    if (c == 0x1A) {
        eof_ = true;
        // What is left in the buffer is thrown away and eof_ stays set, so bytes after the 0x1A
        // stay out of reach until seek().
        pos_ = fill_;
        return -1;
    }
    if (c == '\r') {
        // The CR may be the last byte of the buffer with its LF in the next block, so that block
        // is loaded before deciding. If there is none, the CR is returned as it is.
        if (pos_ == fill_ && !fill()) return c;
        if (buf_[pos_] == '\n') {
            ++pos_;
            return '\n';
        }
    }
    return c;
}

// A count below buf.size() means end of file or an error. In text mode it counts the characters
// after translation, not the bytes in the file.
std::size_t File::read(std::span<char> buf) {
    begin_read();
    std::size_t n = 0;
    if (!text_) {
        while (n < buf.size()) {
            if (pos_ == fill_ && !fill()) break;
            const std::size_t take = std::min(buf.size() - n, fill_ - pos_);
            std::copy_n(buf_.data() + pos_, take, buf.data() + n);
            pos_ += take;
            n += take;
        }
        return n;
    }
    while (n < buf.size()) {
        const int c = next_byte();
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
    }
    return n;
}

int File::getc() {
    begin_read();
    return next_byte();
}

// Keeps the newline and always ends the text with a zero byte. With room for 4, "abcdef" gives
// "abc" and returns 3, and the next call goes on at 'd'. When nothing was read it returns -1, as
// it also does for a buffer with room for the zero byte alone.
int File::gets(std::span<char> buf) {
    if (buf.empty()) return -1;
    begin_read();
    std::size_t n = 0;
    while (n + 1 < buf.size()) {
        const int c = next_byte();
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    if (n == 0) return -1;
    return static_cast<int>(n);
}

// True means the bytes were accepted, perhaps only into the buffer; a disk error may first show at
// flush() or close(). Since error_ stays set, writes after a failed one report false too.
bool File::write(std::span<const char> data) {
    if (!is_open()) return false;
    begin_write();
    if (!text_ && data.size() >= buffer_size) {
        // Bytes buffered earlier must go out before the large block, or the two would change
        // places in the file.
        drain();
        if (!write_through(data.data(), data.size())) error_ = true;
    } else {
        for (const char c : data) {
            // Room for two, because a '\n' in text mode is stored as CR LF.
            if (fill_ + 2 > buf_.size()) drain();
            if (text_ && c == '\n') buf_[fill_++] = '\r';
            buf_[fill_++] = c;
        }
    }
    // Device output is not held back, so a prompt on the console is visible before the program
    // waits for a key.
    if (device_) drain();
    return !error_;
}

bool File::seek(std::int64_t offset, int whence) {
    if (fd_ < 0) return false;
    if (writing_) {
        drain();
    } else if (whence == 1) {
        // The host's offset is ahead of the reader by the unread bytes. With 16384 loaded and 100
        // used, a move of +10 becomes 10 - 16284 = -16274, which lands on byte 110.
        offset -= static_cast<std::int64_t>(fill_ - pos_);
    }
    pos_ = fill_ = 0;
    // Makes the file readable again after its end or after a 0x1A in text mode.
    eof_ = false;
    if (detail::file_operation_fails()) return false;
    const int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return lseek(fd_, static_cast<off_t>(offset), how) >= 0;
}

std::int64_t File::tell() const {
    if (fd_ < 0) return -1;
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    // Unsent bytes lie beyond the host's offset and unread ones before it. Both are raw file
    // bytes, so in text mode a CR LF pair counts as two.
    if (writing_) return at + static_cast<std::int64_t>(fill_);
    return at - static_cast<std::int64_t>(fill_ - pos_);
}

std::int64_t File::size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return -1;
    std::int64_t n = st.st_size;
    // Bytes in the buffer are not yet in st_size. A 1000-byte file with 200 bytes pending at its
    // end reports 1200; with them pending at its start it still reports 1000.
    if (writing_) n = std::max(n, tell());
    return n;
}

bool File::flush() {
    if (!writing_) return !error_;
    return drain();
}

bool File::close() {
    if (!is_open()) return false;
    // flush() may report only the last block, so error_ is asked as well: a block lost earlier
    // must also make close() fail.
    bool ok = flush() && !error_;
    if (standard_) {
        // A standard handle stays usable; a device behind stdaux or stdprn is opened again when needed.
        if (lazy_device_ >= 0 && fd_ >= 0) {
            if (::close(fd_) != 0) ok = false;
            fd_ = -1;
        }
        // Cleared because the handle lives on, and write() would go on reporting the old error.
        error_ = false;
        return ok;
    }
    if (owns_fd_ && fd_ >= 0) {
        const bool injected = detail::file_operation_fails();
        // The descriptor is closed whichever way the check went, so a forced failure does not leak
        // it.
        if (::close(fd_) != 0 || injected) ok = false;
    }
    fd_ = -1;
    lazy_device_ = -1;
    writing_ = false;
    pos_ = fill_ = 0;
    return ok;
}

// ----- opening -----

namespace {

int open_flags(Mode mode) {
    switch (mode) {
        case Mode::read:
            return O_RDONLY;
        case Mode::write:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case Mode::append:
            return O_WRONLY | O_CREAT | O_APPEND;
        case Mode::update:
            return O_RDWR;
        case Mode::create_update:
            return O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

// The caller gets a File that is not open when the device cannot be had. For PRN and AUX the hook
// is asked first, on each failed try.
File open_device(DeviceKind kind, Mode mode, bool text) {
    const bool reading = mode == Mode::read || mode == Mode::update;
    switch (kind) {
        case DeviceKind::con:
            // A console opened for update reads from descriptor 0; only the pure writing modes get
            // descriptor 1.
            return File(reading ? 0 : 1, text, true, false);
        case DeviceKind::nul: {
            const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            return File(fd, text, true, true);
        }
        case DeviceKind::prn:
        case DeviceKind::aux: {
            const char* variable = kind == DeviceKind::prn ? "ZOR_PRN" : "ZOR_AUX";
            for (;;) {
                const int fd = open_append_device(variable);
                if (fd >= 0) return File(fd, text, true, true);
                if (!retry_after(character_device)) return File();
            }
        }
        case DeviceKind::none:
            break;
    }
    return File();
}

}  // namespace

// Device names are settled before any path is looked up, so a host file called "NUL" cannot be
// opened through here. The path is resolved again on each try, so that a retry sees the disk as it
// is by then.
File open_file(std::string_view dos_path, Mode mode, bool text) {
    if (detail::file_operation_fails()) return File();
    if (const DeviceKind kind = device_kind(dos_path); kind != DeviceKind::none) {
        File f = open_device(kind, mode, text);
        if (kind == DeviceKind::con) f.critical_word_ = no_hook;
        return f;
    }
    const bool writing = mode != Mode::read;
    for (;;) {
        const Resolved r = resolve(dos_path);
        // Must come before the drive_ready test: a fault clears that flag too, and the other order
        // would fail without asking the hook.
        if (r.drive_fault) {
            if (retry_after(drive_word(r.drive))) continue;
            return File();
        }
        if (!r.drive_ready) {
            errno = ENOENT;
            return File();
        }
        int flags = open_flags(mode) | O_CLOEXEC | O_NOCTTY;
        const PrivateFile* priv = find_private(r.path);
        // A link put in place of the private file makes the open fail instead of leading to
        // another file.
        if (priv != nullptr) flags |= O_NOFOLLOW;
        const std::string path = priv != nullptr ? priv->real : r.path;
        const int fd = ::open(path.c_str(), flags, priv != nullptr ? 0600 : 0666);
        if (fd >= 0) {
            struct stat st {};
            // The host lets a directory be opened for reading, so it has to be refused here. errno
            // is set after the close, which might change it.
            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                ::close(fd);
                errno = EISDIR;
                return File();
            }
            File f(fd, text, false, true);
            f.critical_word_ = drive_word(r.drive);
            return f;
        }
        if (is_medium_error(errno, writing) && retry_after(drive_word(r.drive))) continue;
        return File();
    }
}

// Makes an empty file under a host name of its own and records which DOS name stands for it. From
// then on open_file(), remove_file(), rename_file() and file_exists() reach it by that DOS name in
// this process only. An ordinary file of the same name is left untouched, but stays hidden from
// this process as long as the entry exists.
File create_private(std::string_view dos_path) {
    if (detail::file_operation_fails()) return File();
    for (;;) {
        const Resolved r = resolve(dos_path);
        if (r.drive_fault) {
            if (retry_after(drive_word(r.drive))) continue;
            return File();
        }
        if (!r.drive_ready) {
            errno = ENOENT;
            return File();
        }
        if (const PrivateFile* old = find_private(r.path)) {
            // Unlinked before the entry is dropped, because `old` points into the list.
            unlink(old->real.c_str());
            forget_private(r.path);
        }
        const auto slash = r.path.rfind('/');
        // The directory keeps its slash: "Sub/OUT.TMP" splits into "Sub/" and "OUT.TMP", and the
        // file becomes "Sub/.zor-123-1-OUT.TMP" for process 123.
        const std::string dir = slash == std::string::npos ? "." : r.path.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? r.path : r.path.substr(slash + 1);
        // The host name starts with a dot, so that it never fits 8.3 and no search of a program finds it.
        int fd = -1;
        std::string real;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            real = join(dir == "./" ? "." : dir, ".zor-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(++private_counter) + "-" + base);
            fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
            // Only a name already taken is worth another number; any other error would come back
            // with the next name as well.
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            if (is_medium_error(errno, true) && retry_after(drive_word(r.drive))) continue;
            return File();
        }
        fchmod(fd, 0600);  // whatever the umask
        {
            SignalBlock block;
            private_files.push_back({r.path, real, getpid()});
        }
        if (!cleanup_registered) {
            cleanup_registered = true;
            std::atexit(detail::remove_private_files);
        }
        File f(fd, false, false, true);
        f.critical_word_ = drive_word(r.drive);
        return f;
    }
}

void detail::remove_private_files() {
    const pid_t self = getpid();
    // Only getpid and unlink are called and the list is left as it is, so a signal handler may run
    // this too. On a second run the unlinks merely fail.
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
    // This body runs before the array's Files are destroyed, so the flag is already set while they
    // flush and close.
    ~StandardHandles() { standard_gone = true; }
};

}  // namespace

// Handles 0 to 4 are stdin, stdout, stderr, stdaux and stdprn; other numbers go to the nearest
// end, so 7 gives stdprn. All five are set up on the first call.
File& standard_handle(int handle) {
    static StandardHandles handles;
    static const bool ready = [] {
        std::array<File, 5>& h = handles.h;
        for (int i = 0; i < 3; ++i) {
            // Binary, so that a form printed to stdout holds the same bytes as one printed to a file.
            h[static_cast<std::size_t>(i)] = File(i, false, true, false);
            h[static_cast<std::size_t>(i)].critical_word_ = no_hook;
        }
        for (int i = 3; i < 5; ++i) {
            File& f = h[static_cast<std::size_t>(i)];
            f.device_ = true;
            f.critical_word_ = character_device;
            // No descriptor yet: write_through() opens the device when the first data arrives.
            f.lazy_device_ = i;
        }
        // Must follow the assignments above, because moving a File in copies standard_ from the
        // temporary.
        for (File& f : h) f.standard_ = true;
        return true;
    }();
    static_cast<void>(ready);
    return handles.h[static_cast<std::size_t>(std::clamp(handle, 0, 4))];
}

void detail::flush_standard_handles() {
    // After their destruction the handles must not be touched, and their destructors have already
    // flushed them.
    if (standard_gone) return;
    for (int i = 1; i < 5; ++i) standard_handle(i).flush();
}

bool is_device_name(std::string_view dos_path) {
    return device_kind(dos_path) != DeviceKind::none;
}

bool remove_file(std::string_view dos_path) {
    if (detail::file_operation_fails()) return false;
    if (is_device_name(dos_path)) return false;
    for (;;) {
        const Resolved r = resolve(dos_path);
        // A drive that is not there is a plain failure here, without a prompt.
        if (!r.drive_ready) return false;
        if (const PrivateFile* p = find_private(r.path)) {
            // unlink needs p->real, and forget_private() leaves p dangling, so the order matters.
            const bool ok = unlink(p->real.c_str()) == 0;
            forget_private(r.path);
            return ok;
        }
        struct stat st {};
        // lstat looks at a link itself, so a link to a directory can be removed while a directory
        // is refused.
        if (lstat(r.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
        if (unlink(r.path.c_str()) == 0) return true;
        if (is_medium_error(errno, true) && retry_after(drive_word(r.drive))) continue;
        return false;
    }
}

bool rename_file(std::string_view from, std::string_view to) {
    if (detail::file_operation_fails()) return false;
    if (is_device_name(from) || is_device_name(to)) return false;
    const Resolved a = resolve(from);
    const Resolved b = resolve(to);
    if (!a.drive_ready || !b.drive_ready) return false;
    const PrivateFile* p = find_private(a.path);
    const std::string source = p != nullptr ? p->real : a.path;
    std::string target = b.path;
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // resolve() returns the spelling found on the disk, so for "readme.txt" to "README.TXT" both
    // paths read "readme.txt". The last name is therefore taken from `to` as the caller wrote it.
    if (same_name(a.path, b.path)) {
        // A change of case only: the entry gets the new spelling.
        const auto slash = b.path.rfind('/');
        std::size_t start = 0;
        for (std::size_t i = 0; i < to.size(); ++i) {
            if (is_separator(to[i]) || to[i] == ':') start = i + 1;
        }
        target = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) +
                 std::string(to.substr(start));
    } else if (entry_exists(target) || find_private(b.path) != nullptr) {
        errno = EEXIST;  // as on DOS, a rename never replaces a file
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    // The file now lies under its DOS name as an ordinary file. Without this,
    // remove_private_files() would keep a stale entry and the DOS name would still lead to the old
    // host name.
    if (p != nullptr) forget_private(a.path);
    return true;
}

// Device names exist everywhere, directories do not count, and a link counts only if it leads to a
// file.
bool file_exists(std::string_view dos_path) {
    if (detail::file_operation_fails()) return false;
    if (is_device_name(dos_path)) return true;
    const Resolved r = resolve(dos_path);
    if (!r.drive_ready) return false;
    struct stat st {};
    return stat(effective_path(r).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string host_path(std::string_view dos_path) {
    // The path comes back even when the file or the drive is missing, so it does not tell whether
    // anything is there.
    return effective_path(resolve(dos_path));
}

void set_critical_handler(CriticalHandler handler) {
    critical_handler = handler;
}

// ----- wildcard search -----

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
    // Fills one field of the eleven bytes. In a pattern, '*' covers the rest of its field and what
    // follows it there is ignored, so "A*B" acts like "A*". A part that is too long is cut in a
    // pattern, but makes a name unfit.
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
            out[at + i] = upper(c);
        }
        return true;
    };
    // An empty base covers every name that starts with a dot, so dot files, private files among
    // them, do not turn up in a search.
    if (!pattern && (base.empty() || name == "..")) return std::nullopt;
    if (!put(base, 0, 8) || !put(ext, 8, 3)) return std::nullopt;
    return out;
}

// '?' needs a real character: "A?" fits "AB" but not "A". A blank fits only a blank, so "*" finds
// README but not README.TXT, while "*.*" finds both.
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
    // tm_year counts from 1900, so 80 is 1980. 0x21 is month 1 and day 1 of year 0: 1 << 5 | 1.
    if (local.tm_year < 80) return {0x21, 0};
    // Every field at its last value: year 127, month 12, day 31, and 23:59:58.
    if (local.tm_year > 207) return {0xFF9F, 0xBF7D};
    const auto date =
        static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are kept in steps of two, as only five bits are left for them. 14:30:20 gives 14 <<
    // 11 | 30 << 5 | 10 = 0x73CA.
    const auto time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return {date, time};
}

}  // namespace

// Collects the whole listing in one call. An empty result means that nothing fits or that the
// drive or directory could not be read.
std::vector<FoundFile> find_files(std::string_view dos_pattern) {
    std::vector<FoundFile> found;
    if (detail::file_operation_fails()) return found;
    std::size_t split = 0;
    for (std::size_t i = 0; i < dos_pattern.size(); ++i) {
        // The colon splits only as a drive letter's: "C:*.TXT" gives the directory "C:" and the
        // pattern "*.TXT".
        if (is_separator(dos_pattern[i]) || (i == 1 && dos_pattern[i] == ':')) split = i + 1;
    }
    const std::string_view dir_part = dos_pattern.substr(0, split);
    const auto pattern = fcb_name(dos_pattern.substr(split), true);
    if (!pattern) return found;
    Resolved r;
    for (;;) {
        r = dir_part.empty() ? resolve(".") : resolve(dir_part);
        if (r.drive_fault && retry_after(drive_word(r.drive))) continue;
        break;
    }
    if (!r.drive_ready) return found;
    DIR* d = opendir(r.path.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        const auto fcb = fcb_name(name, false);
        if (!fcb || !fits(*pattern, *fcb)) continue;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed. Directories are left out, as
        // are entries that vanished since readdir returned them.
        if (stat(join(r.path, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const auto [date, time] = dos_stamp(st.st_mtime);
        found.push_back({std::string(name),
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu)), date, time});
    }
    closedir(d);
    // Sorts by the padded upper-case name, so A.Z comes before AB.C, as a blank sorts below every
    // character allowed in a name. The host spelling decides between "A.TXT" and "a.txt", which
    // would otherwise come in no fixed order. Each name here has already passed fcb_name(), so
    // both results hold a value.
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

}  // namespace host
