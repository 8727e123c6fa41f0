// Start and every end of the program: the terminal is taken and given back, private files are removed,
// signals that end the program end it the same way. And where the program's own image ends.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/internal.h"
#include "platform/screen.h"

namespace host {
namespace {

std::string program_argv0;
std::terminate_handler previous_terminate = nullptr;

// Private files go first: what follows writes to the terminal, which may be gone.
void finish() {
    detail::remove_private_files();
    detail::flush_standard_handles();
    detail::give_terminal_back();
    detail::write_held_console_texts();
}

void on_fatal_signal(int sig) {
    const int saved = errno;
    detail::remove_private_files();
    detail::give_terminal_back();
    detail::write_held_console_texts();
    // The handler was reset on entry (SA_RESETHAND), so this ends the process by the same signal.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    errno = saved;
}

void on_stop(int) {
    const int saved = errno;
    detail::give_terminal_back();
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued (fg): take the terminal again; the picture is drawn anew at the next present().
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    detail::take_terminal();
    errno = saved;
}

void on_resize(int) {
    detail::request_redraw();
}

void on_terminate() {
    // An internal failure: its text must be readable after the end, so the terminal goes back first.
    detail::remove_private_files();
    detail::give_terminal_back();
    detail::write_held_console_texts();
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

// The fatal handlers run on a stack of their own, so that a program that ran out of stack still
// hands the terminal back and removes its private files.
void use_signal_stack() {
    static std::array<char, 64 * 1024> signal_stack;
    stack_t ss{};
    ss.ss_sp = signal_stack.data();
    ss.ss_size = signal_stack.size();
    sigaltstack(&ss, nullptr);
}

}  // namespace

void start_program(int argc, char** argv) {
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) program_argv0 = argv[0];
    // Every signal whose default is to end the program, and that can be caught.
    static constexpr std::array fatal_signals = {
        SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM, SIGUSR1, SIGUSR2, SIGABRT, SIGSEGV, SIGBUS,
        SIGFPE, SIGILL, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT};
    use_signal_stack();
    constexpr int fatal_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (const int sig : fatal_signals) install(sig, on_fatal_signal, fatal_flags);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_fatal_signal, fatal_flags);
    install(SIGTSTP, on_stop, 0);
    install(SIGWINCH, on_resize, 0);
    install(SIGCONT, on_resize, 0);
    std::atexit(finish);
    previous_terminate = std::set_terminate(on_terminate);
    detail::open_picture();
    detail::keyboard_raw(true);
}

void exit_program(int code) {
    present();
    finish();
    std::exit(code);
}

std::string own_program_path() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) return std::string(buf.data(), static_cast<std::size_t>(n));
    // Without /proc: the name it was started by, looked up on PATH when it has no directory.
    if (program_argv0.find('/') != std::string::npos || program_argv0.empty()) return program_argv0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        const std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program_argv0;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program_argv0;
}

namespace {

// Reads n bytes at offset; false when the file is shorter.
bool read_at(int fd, std::uint64_t offset, std::span<unsigned char> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

struct ElfReader {
    bool big_endian = false;
    std::uint64_t get(std::span<const unsigned char> b, std::size_t at, std::size_t width) const {
        if (at + width > b.size()) return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t k = big_endian ? i : width - 1 - i;
            v = (v << 8) | b[at + k];
        }
        return v;
    }
};

// The end of an ELF image: the furthest of its headers, header tables, segments and sections.
std::int64_t elf_image_end(int fd) {
    std::array<unsigned char, 64> h{};
    if (!read_at(fd, 0, std::span(h).first(52))) return -1;
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return -1;
    const bool wide = h[4] == 2;
    if (wide && !read_at(fd, 0, h)) return -1;
    ElfReader r;
    r.big_endian = h[5] == 2;
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t phoff = r.get(h, wide ? 0x20 : 0x1C, word);
    const std::uint64_t shoff = r.get(h, wide ? 0x28 : 0x20, word);
    const std::uint64_t ehsize = r.get(h, wide ? 0x34 : 0x28, 2);
    const std::uint64_t phentsize = r.get(h, wide ? 0x36 : 0x2A, 2);
    std::uint64_t phnum = r.get(h, wide ? 0x38 : 0x2C, 2);
    const std::uint64_t shentsize = r.get(h, wide ? 0x3A : 0x2E, 2);
    std::uint64_t shnum = r.get(h, wide ? 0x3C : 0x30, 2);
    std::uint64_t end = ehsize;
    const auto reach = [&end](std::uint64_t offset, std::uint64_t size) {
        if (offset + size >= offset && offset + size > end) end = offset + size;
    };
    constexpr std::uint64_t table_limit = 1 << 24;
    std::vector<unsigned char> entry;
    if (shoff != 0 && shnum == 0 && shentsize >= (wide ? 40u : 24u)) {
        // Many sections: the count is in the first section header.
        entry.resize(shentsize);
        if (!read_at(fd, shoff, entry)) return -1;
        shnum = r.get(entry, wide ? 32 : 20, word);
    }
    if (phnum == 0xFFFF && shoff != 0 && shentsize > 0) {
        entry.resize(shentsize);
        if (read_at(fd, shoff, entry)) phnum = r.get(entry, wide ? 44 : 28, 4);
    }
    if (phoff != 0 && phentsize > 0 && phnum * phentsize < table_limit) {
        reach(phoff, phnum * phentsize);
        std::vector<unsigned char> table(phnum * phentsize);
        if (!read_at(fd, phoff, table)) return -1;
        for (std::uint64_t i = 0; i < phnum; ++i) {
            const std::span<const unsigned char> p(table.data() + i * phentsize, phentsize);
            reach(r.get(p, wide ? 8 : 4, word), r.get(p, wide ? 32 : 16, word));
        }
    }
    if (shoff != 0 && shentsize > 0 && shnum * shentsize < table_limit) {
        reach(shoff, shnum * shentsize);
        std::vector<unsigned char> table(shnum * shentsize);
        if (!read_at(fd, shoff, table)) return -1;
        constexpr std::uint64_t no_bits = 8;  // a section that takes no room in the file
        for (std::uint64_t i = 0; i < shnum; ++i) {
            const std::span<const unsigned char> s(table.data() + i * shentsize, shentsize);
            if (r.get(s, 4, 4) == no_bits) continue;
            reach(r.get(s, wide ? 24 : 16, word), r.get(s, wide ? 32 : 20, word));
        }
    }
    return static_cast<std::int64_t>(end);
}

}  // namespace

std::int64_t own_image_end() {
    return image_end(own_program_path());
}

std::int64_t image_end(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const std::int64_t end = elf_image_end(fd);
    ::close(fd);
    return end;
}

}  // namespace host
