// Date and time of the host, the BIOS tick count, free memory and the DOS version the programs see.
#pragma once

#include <cstdint>

namespace host {

struct DateTime {
    int year = 0;  // four digits
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Local date and time (or the one a test has set).
DateTime now();

// The BIOS tick count since midnight, 18.2 ticks a second (1,573,040 a day); its high word counts hours.
std::uint32_t bios_ticks();

// Size of the largest free memory block in 16-byte paragraphs: that of a 640 KB machine.
std::uint16_t largest_free_paragraphs();

// The DOS version as major * 256 + minor: 5.0.
inline std::uint16_t dos_version() {
    return 5 * 256 + 0;
}

// Sleeps a moment (about a fifth of a second); for loops that poll for a file.
void pause_briefly();

}  // namespace host
