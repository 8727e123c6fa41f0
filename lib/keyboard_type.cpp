/*
 * Holds one enhanced-keyboard flag, false until set; detect_keyboard reports 2 or 0 without
 * touching it.
 */
#include "lib/keyboard_type.h"

#include "platform/keyboard.h"

namespace {

bool g_enhanced = false;

}  // namespace

int detect_keyboard() {
    return host::enhanced_keyboard() ? 2 : 0;
}

bool enhanced_kbd() {
    return g_enhanced;
}

void set_enhanced_kbd(bool on) {
    g_enhanced = on;
}
