// Start and every end of the program: the terminal is taken and given back, private files are removed,
// signals that end the program end it the same way.
#include "platform/process.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>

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

// A signal that the program was started with ignored stays ignored: a hang-up under nohup, say.
void install(int sig, void (*handler)(int), int flags) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) {
        return;
    }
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
        SIGHUP, SIGINT, SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGABRT, SIGSEGV,  SIGBUS,
        SIGFPE, SIGILL, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT};
    use_signal_stack();
    // A write beyond a file-size limit is a short write, as on a full disk, which the program reports
    // and outlives; the signal would end it in the middle of writing its outputs.
    signal(SIGXFSZ, SIG_IGN);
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

const std::string& detail::started_as() {
    return program_argv0;
}

}  // namespace host
