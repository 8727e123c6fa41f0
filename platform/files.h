// Drives, paths and files as the programs know them from DOS, on the host's file system: drive letters,
// '\' paths, wildcard search, text mode, buffered handles and the critical-error hook.
//
// A DOS path reaches the host as follows: "X:..." lies below the directory named by ZOR_DRIVE_X, or
// below the working directory for C:, or below the folder X of the working directory; "\..." starts at
// the root of C:; "/..." is a host path; anything else is relative to the working directory. Each name
// is looked up exactly, then without regard to the case of A-Z.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class Mode : std::uint8_t {
    read,           // existing file, reading ("r")
    write,          // created or truncated, writing ("w")
    append,         // created or appended to, writing at the end ("a")
    update,         // existing file, reading and writing ("r+")
    create_update,  // created or truncated, reading and writing ("w+")
};

// An open file or device. Closes itself; close() reports what the destructor cannot.
// In text mode CR LF reads as LF, a byte 1Ah ends the input, and LF is written as CR LF.
class File {
  public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return fd_ >= 0 || lazy_device_ >= 0; }
    explicit operator bool() const { return is_open(); }

    // Reads up to buf.size() bytes; returns how many were read (0 at the end or on an error).
    std::size_t read(std::span<char> buf);
    // The next byte (0-255), or -1 at the end of the file or on an error.
    int getc();
    // Reads a line like fgets: at most buf.size() - 1 bytes, up to and including a line feed, and a
    // terminator. Returns the number of bytes read, or -1 when nothing was left.
    int gets(std::span<char> buf);

    // Writes all bytes; false when the write failed or was short (a full disk). The error stays set.
    bool write(std::span<const char> data);
    bool write(std::string_view text) { return write(std::span<const char>(text.data(), text.size())); }
    // A C string or std::string writes its characters (without the terminator).
    bool write(const char* text) { return write(std::string_view(text)); }
    bool write(const std::string& text) { return write(std::string_view(text)); }

    // Moves to offset bytes from the start (whence 0), the current position (1) or the end (2).
    bool seek(std::int64_t offset, int whence = 0);
    // The position as the caller sees it: bytes read ahead are not yet taken, bytes written are.
    std::int64_t tell() const;
    // The file's length in bytes, or -1 when it cannot be determined.
    std::int64_t size() const;

    // Writes what the buffer holds; false when a write of this handle failed.
    bool flush();
    // Flushes and closes; false when any write of this handle failed or the close itself failed.
    bool close();

    // A device, a pipe or a terminal rather than a file on a disk: something that takes the bytes as
    // they come.
    bool is_device() const;

    // A read or write failed (it stays so); the end of the input was reached.
    bool error() const { return error_; }
    bool eof() const { return eof_; }

    // Internal: used by the functions below.
    File(int fd, bool text, bool device, bool owns_fd);

  private:
    bool fill();
    bool drain();
    bool write_through(const char* data, std::size_t n);
    bool open_lazy_device();
    void begin_read();
    void begin_write();
    int raw_getc();
    int next_byte();
    std::size_t gets_text(std::span<char> buf);
    std::size_t gets_binary(std::span<char> buf);

    int fd_ = -1;
    bool text_ = false;
    bool device_ = false;
    bool owns_fd_ = true;
    bool error_ = false;
    bool eof_ = false;
    bool pending_cr_ = false;
    std::vector<char> buf_;
    std::size_t pos_ = 0;              // read position in buf_
    std::size_t fill_ = 0;             // bytes of buf_ read from the file
    bool writing_ = false;             // buf_ holds bytes to be written
    std::uint16_t critical_word_ = 2;  // what the critical-error hook is told about this handle
    int lazy_device_ = -1;             // stdaux (3) or stdprn (4): the device is opened at the first write
    bool standard_ = false;            // one of the standard handles, which close() flushes but keeps open

    friend File& standard_handle(int handle);
    friend File open_file(std::string_view dos_path, Mode mode, bool text);
    friend File create_private(std::string_view dos_path);
};

// Opens a file. Fails (returns a closed File) when it cannot; a drive that is not ready first goes to
// the critical-error hook.
//
// A mode that writes never opens a file that an InputGuard guards. A mode that creates (write, append,
// create_update) makes a regular file an output of this process: it takes an advisory lock on it without
// waiting, before anything is truncated, and fails, changing nothing, when another run holds the file.
// The process holds its outputs after they are closed and renamed, until release_outputs() or its end.
// Devices, pipes and private files are never held.
File open_file(std::string_view dos_path, Mode mode, bool text);

// While it lives, no file operation of this process opens for writing, truncates, renames away, renames
// onto or removes the file that `dos_path` reaches now. Files are compared, not spellings: device and
// inode, so another case, another path, C: versus the working directory, or a link is the same file.
// Guards nothing when the path reaches no file. Movable; the guard ends when it is destroyed.
class InputGuard {
  public:
    InputGuard() = default;
    InputGuard(InputGuard&& other) noexcept;
    InputGuard& operator=(InputGuard&& other) noexcept;
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;
    ~InputGuard();

    // The path reached a file, which is guarded now.
    bool guards() const { return active_; }

  private:
    void end();

    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    bool active_ = false;

    friend InputGuard guard_input(std::string_view dos_path);
};
InputGuard guard_input(std::string_view dos_path);

// Ends this process's hold on every output it has created (see open_file): from then on another run
// may create, replace or remove them. Called when a run is done with its outputs, renaming included.
void release_outputs();

// Creates a temporary or work file, which holds patient data: exclusively, readable by its owner alone,
// never through a link, binary, for reading and writing. Another run that uses the same name in the
// same directory is not disturbed. The file is removed at every end of the program, signals included,
// unless remove_file() removed it before. Later open_file() calls of this process with the same path
// reach the same file.
File create_private(std::string_view dos_path);

// The standard handles: 0 stdin, 1 stdout, 2 stderr, 3 stdaux (appends to ZOR_AUX), 4 stdprn (appends
// to ZOR_PRN). Writing to stdaux or stdprn when the variable is not set, or the device takes no data,
// goes to the critical-error hook. All five are binary: bytes pass as they are written.
File& standard_handle(int handle);

// True when the name is one of the DOS device names (PRN, AUX, CON, NUL, LPT1-3, COM1-4, CLOCK$),
// with any extension and in any directory.
bool is_device_name(std::string_view dos_path);

// True when the two DOS paths reach one regular file that is there now. Files are compared, not
// spellings: device and inode, so another case, C: versus the working directory, a link or a hard
// link is the same file. A printer or auxiliary device name (PRN, LPTn, AUX, COMn) reaches the file
// that ZOR_PRN or ZOR_AUX names; the console, NUL, a pipe, a terminal and a device are no file.
bool same_file(std::string_view a, std::string_view b);

// Removes a file, a private one too. Only a regular file, and never one that an InputGuard guards or
// whose output another run holds; false then, for a device name, and for a file that is not there.
bool remove_file(std::string_view dos_path);
// Renames a private file, or a regular file that this process created as an output (the hold follows
// it), and never over another one, as on DOS; a change of case only respells the entry. Never a device,
// a link, a guarded file or a file the process did not create.
bool rename_file(std::string_view from, std::string_view to);
// True for a plain file, and for a device name.
bool file_exists(std::string_view dos_path);

// Wildcard search: the names in the directory of the pattern that fit 8.3 and match its last part
// ('?' exactly one character, '*' the rest of the name or extension), without regard to case, sorted,
// spelled as on the disk, with their size and modification time. Plain files only, or with
// `with_directories` directories too.
struct FoundFile {
    std::string name;
    std::uint32_t size = 0;
    // Modification time packed as DOS does: date (year - 1980) * 512 + month * 32 + day, time
    // hour * 2048 + minute * 32 + second / 2.
    std::uint16_t dos_date = 0;
    std::uint16_t dos_time = 0;
};
std::vector<FoundFile> find_files(std::string_view dos_pattern, bool with_directories = false);
// The same search of plain files, but a drive that is not ready finds nothing at once, without the
// critical-error hook: for a look ahead that the user did not ask for, such as guarding what a search
// will read.
std::vector<FoundFile> find_files_unasked(std::string_view dos_pattern);

// The host path that a DOS path reaches (for messages in tests and tools only).
std::string host_path(std::string_view dos_path);

// The critical-error hook. Called with the DOS device-error word: bit 15 set for a character device
// (the printer or the auxiliary device), else the drive number (0 = A:) in the low byte. Returns 1 to
// retry the operation, 3 to fail it. Without a handler the operation fails.
using CriticalHandler = int (*)(std::uint16_t device_word);
// Bit 15 of the device-error word: a character device rather than a drive.
inline constexpr std::uint16_t character_device = 0x8000;
void set_critical_handler(CriticalHandler handler);

}  // namespace host
