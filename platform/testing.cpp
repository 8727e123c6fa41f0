// The test hooks that belong to no one module: the failing file operation and the reset.
#include "platform/testing.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/internal.h"

namespace host {
namespace {

long operations = 0;
long fail_at = 0;  // operation number that fails; 0 = none

}  // namespace

bool detail::file_operation_fails() {
    ++operations;
    if (fail_at == 0 || operations != fail_at) return false;
    fail_at = 0;
    errno = EIO;
    return true;
}

namespace testing {

void fail_file_operation(long n) {
    fail_at = n > 0 ? operations + n : 0;
}

long file_operations() {
    return operations;
}

void reset() {
    operations = 0;
    fail_at = 0;
    release_outputs();
    detail::reset_screen();
    detail::reset_encoding();
    detail::reset_keyboard();
    detail::reset_clock();
}

}  // namespace testing
}  // namespace host
