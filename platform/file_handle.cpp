// Buffered handles of files and devices: read-ahead and write-behind in one buffer, DOS text mode, and
// the critical-error hook for a medium or a device that fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/files.h"
#include "platform/internal.h"

namespace host {
namespace {

constexpr std::size_t buffer_size = 16384;
// In text mode this byte ends the input, as Ctrl-Z does on DOS.
constexpr int dos_end_of_file = 0x1A;
// The standard handle numbers of the auxiliary device and the printer.
constexpr int stdaux = 3;

const char* device_variable(int handle) {
    return handle == stdaux ? "ZOR_AUX" : "ZOR_PRN";
}

}  // namespace

bool detail::write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

File::File(int fd, bool text, bool device, bool owns_fd)
    : fd_(fd), text_(text), device_(device), owns_fd_(owns_fd) {
    if (device) critical_word_ = character_device;
}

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

File::~File() {
    if (is_open()) close();
}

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
            if (detail::is_medium_error(errno) && detail::retry_after(critical_word_)) continue;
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
    if (n == 0) return true;
    for (;;) {
        if (fd_ < 0 && !open_lazy_device()) return false;
        if (detail::file_operation_fails()) return false;
        // The printer of a standard handle stays open from one output to the next, while the run's
        // inputs change: each write is held against those of the moment.
        if (lazy_device_ >= 0 && detail::reaches_guarded_file(fd_)) {
            errno = EACCES;
            return false;
        }
        bool ok = false;
        if (device_) {
            // A device that went away must come to the hook, not end the program by SIGPIPE.
            sigset_t pipe_set;
            sigset_t old;
            sigemptyset(&pipe_set);
            sigaddset(&pipe_set, SIGPIPE);
            sigprocmask(SIG_BLOCK, &pipe_set, &old);
            ok = detail::write_all(fd_, data, n);
            const int err = errno;
            if (!ok && err == EPIPE) {
                const timespec zero{0, 0};
                sigtimedwait(&pipe_set, nullptr, &zero);
            }
            sigprocmask(SIG_SETMASK, &old, nullptr);
            errno = err;
        } else {
            ok = detail::write_all(fd_, data, n);
        }
        if (ok) return true;
        // A full disk is a short write; everything else on a device or a medium asks the hook.
        const bool critical = device_ ? errno != ENOSPC || lazy_device_ >= 0 : detail::is_medium_error(errno);
        if (critical && detail::retry_after(critical_word_)) continue;
        return false;
    }
}

bool File::drain() {
    if (!writing_ || fill_ == 0) return !error_;
    const bool ok = write_through(buf_.data(), fill_);
    fill_ = 0;
    if (!ok) error_ = true;
    return ok;
}

bool File::open_lazy_device() {
    if (lazy_device_ < 0) return false;
    for (;;) {
        if (detail::file_operation_fails()) return false;
        const int fd = detail::open_append_device(device_variable(lazy_device_));
        if (fd >= 0) {
            fd_ = fd;
            return true;
        }
        if (fd == detail::route_refused || !detail::retry_after(character_device)) return false;
    }
}

void File::begin_read() {
    if (!writing_) return;
    drain();
    writing_ = false;
    pos_ = fill_ = 0;
}

void File::begin_write() {
    if (writing_) return;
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
    return static_cast<unsigned char>(buf_[pos_++]);
}

int File::next_byte() {
    int c = raw_getc();
    if (!text_ || c < 0) return c;
    if (c == dos_end_of_file) {
        eof_ = true;
        pos_ = fill_;
        return -1;
    }
    if (c == '\r') {
        if (pos_ == fill_ && !fill()) return c;
        if (buf_[pos_] == '\n') {
            ++pos_;
            return '\n';
        }
    }
    return c;
}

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

// A text line byte by byte, since CR LF and 1Ah change what the bytes mean.
std::size_t File::gets_text(std::span<char> buf) {
    std::size_t n = 0;
    while (n + 1 < buf.size()) {
        const int c = next_byte();
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return n;
}

// A binary line in whole runs of the buffer: the data files are read this way, line after line.
std::size_t File::gets_binary(std::span<char> buf) {
    std::size_t n = 0;
    while (n + 1 < buf.size()) {
        if (pos_ == fill_ && !fill()) break;
        const char* from = buf_.data() + pos_;
        const std::size_t room = std::min(buf.size() - 1 - n, fill_ - pos_);
        const auto* line_feed = static_cast<const char*>(std::memchr(from, '\n', room));
        const std::size_t take = line_feed != nullptr ? static_cast<std::size_t>(line_feed - from) + 1 : room;
        std::copy_n(from, take, buf.data() + n);
        pos_ += take;
        n += take;
        if (line_feed != nullptr) break;
    }
    return n;
}

int File::gets(std::span<char> buf) {
    if (buf.empty()) return -1;
    begin_read();
    if (!text_ && pos_ < fill_) {
        // Most binary lines end within the bytes read ahead: one search and one copy.
        const char* from = buf_.data() + pos_;
        const std::size_t room = std::min(buf.size() - 1, fill_ - pos_);
        if (const auto* line_feed = static_cast<const char*>(std::memchr(from, '\n', room))) {
            const auto take = static_cast<std::size_t>(line_feed - from) + 1;
            std::copy_n(from, take, buf.data());
            pos_ += take;
            buf[take] = '\0';
            return static_cast<int>(take);
        }
    }
    const std::size_t n = text_ ? gets_text(buf) : gets_binary(buf);
    buf[n] = '\0';
    if (n == 0) return -1;
    return static_cast<int>(n);
}

bool File::write(std::span<const char> data) {
    if (!is_open()) return false;
    begin_write();
    if (!text_ && data.size() >= buffer_size) {
        drain();
        if (!write_through(data.data(), data.size())) error_ = true;
    } else if (!text_) {
        // The buffer is sent when it holds all but one byte, as in text mode, which keeps room for a CR.
        for (std::size_t at = 0; at < data.size();) {
            if (fill_ + 2 > buf_.size()) drain();
            const std::size_t take = std::min(data.size() - at, buf_.size() - 1 - fill_);
            std::copy_n(data.data() + at, take, buf_.data() + fill_);
            fill_ += take;
            at += take;
        }
    } else {
        for (const char c : data) {
            if (fill_ + 2 > buf_.size()) drain();
            if (c == '\n') buf_[fill_++] = '\r';
            buf_[fill_++] = c;
        }
    }
    if (device_) drain();
    return !error_;
}

bool File::seek(std::int64_t offset, int whence) {
    if (fd_ < 0) return false;
    if (writing_) {
        drain();
    } else if (whence == 1) {
        offset -= static_cast<std::int64_t>(fill_ - pos_);
    }
    pos_ = fill_ = 0;
    eof_ = false;
    if (detail::file_operation_fails()) return false;
    const int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return lseek(fd_, static_cast<off_t>(offset), how) >= 0;
}

std::int64_t File::tell() const {
    if (fd_ < 0) return -1;
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    if (writing_) return at + static_cast<std::int64_t>(fill_);
    return at - static_cast<std::int64_t>(fill_ - pos_);
}

std::int64_t File::size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return -1;
    std::int64_t n = st.st_size;
    if (writing_) n = std::max(n, tell());
    return n;
}

bool File::is_device() const {
    if (device_ || lazy_device_ >= 0) return true;
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode);
}

bool File::flush() {
    if (!writing_) return !error_;
    return drain();
}

bool File::close() {
    if (!is_open()) return false;
    bool ok = flush() && !error_;
    if (standard_) {
        // A standard handle stays usable; a device behind stdaux or stdprn is opened again when needed.
        if (lazy_device_ >= 0 && fd_ >= 0) {
            if (::close(fd_) != 0) ok = false;
            fd_ = -1;
        }
        error_ = false;
        return ok;
    }
    if (owns_fd_ && fd_ >= 0) {
        const bool injected = detail::file_operation_fails();
        if (::close(fd_) != 0 || injected) ok = false;
    }
    fd_ = -1;
    lazy_device_ = -1;
    writing_ = false;
    pos_ = fill_ = 0;
    return ok;
}

}  // namespace host
