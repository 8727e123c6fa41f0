// Runs a piece of a test in a child process of its own, so that it may end the way a program ends
// (through the host's way out, which removes private files and flushes what is left) and may hang
// without taking the test with it.
#pragma once

#include <functional>

namespace test_support {

// What ended the child.
struct child_end {
    int exit_code = -1;  // valid when neither of the two below
    int signal = 0;      // the signal that ended it, 0 for none
    bool hung = false;   // still running after the time given; it was killed
};

// Runs `body` in a child process. The child ends with the code that body returns, unless body ends the
// process itself. Waits at most `seconds` for it.
child_end run_in_child(const std::function<int()>& body, int seconds);

}  // namespace test_support
