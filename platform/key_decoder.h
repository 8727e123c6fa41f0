// The decoding of terminal input into what the keyboard BIOS gives: the escape sequences of the common
// terminals become function and cursor keys, UTF-8 (or Latin-1) letters become code-page-437 bytes.
// Nothing outside platform/ includes this.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace host::detail {

// What the first bytes of the input make.
struct Decoded {
    std::size_t used = 0;        // bytes taken (a key, or a sequence dropped whole)
    std::optional<BiosKey> key;  // the key, when they made one
    bool incomplete = false;     // more bytes may finish what has begun
};

// Decodes the first key of `s` (not empty). `more` tells whether further bytes may still come to
// complete it; `latin1` takes bytes from 80h up as Latin-1 letters rather than UTF-8.
Decoded decode_key(std::string_view s, bool more, bool latin1);

}  // namespace host::detail
