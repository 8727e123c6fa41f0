// The program's life on the host: the screen's start and end, every way out, and its own image.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Starts the terminal picture when standard output is a terminal, and installs the handlers that give
// the terminal back and remove private files on every way out (exit, fatal stop, the signals that end a
// program, Ctrl-Z until fg). A signal that is ignored at the start stays ignored.
void start_program(int argc, char** argv);

// Gives the terminal back, removes the private files, and ends the process with `code`.
[[noreturn]] void exit_program(int code);

// The path of the running program's own file, however it was started.
std::string own_program_path();

// The byte offset in the program's own file at which the executable image ends, so that a block
// appended behind it starts there. -1 when the file cannot be read.
std::int64_t own_image_end();
// The same for any executable file (an ELF image); -1 when it cannot be read or is no such image.
std::int64_t image_end(const std::string& path);

}  // namespace host
