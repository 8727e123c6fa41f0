// The one non-local return of the check program: the jump back to the abort point of a check run or
// a list run, and the exit codes of the program.
#pragma once

namespace zor04 {

// Every way out of the menu, and every start-up failure.
inline constexpr int exit_menu = 1;
// An internal failure: a table the checks cannot work with.
inline constexpr int exit_internal_failure = 2;

// Thrown to the abort point of a check run or a list run, and caught there only: by a fatal message,
// Esc at a diskette prompt, a write error of the protocol, or an internal failure. With an exit code
// other than 0 the program ends with it once the run is left; otherwise only the run ends.
struct RunAborted {
    int exit_code = 0;
};

}  // namespace zor04
