// Which keyboard the machine has: whether the enhanced (101/102-key) functions are there, settled once
// when the screen is set up and read by the key input.
#pragma once

// 0 when the extended keyboard functions are missing, 1 when present, 2 with a 101/102-key keyboard.
int detect_keyboard();
// Whether get_key uses the enhanced keyboard functions (settled by init_screen).
bool enhanced_kbd();
void set_enhanced_kbd(bool on);
