// Host time as the programs see it, with the values a test may set in its place.
#include "platform/clock.h"

#include <ctime>
#include <optional>

#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace host {
namespace {

constexpr std::uint16_t default_free_paragraphs = 0x8A00;  // 552 KB: a 640 KB machine after DOS

std::optional<DateTime> fixed_now;
std::uint16_t free_paragraphs = default_free_paragraphs;

}  // namespace

DateTime now() {
    if (fixed_now) return *fixed_now;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    d.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
    return d;
}

std::uint32_t bios_ticks() {
    const DateTime d = now();
    const std::uint64_t ms =
        ((static_cast<std::uint64_t>(d.hour) * 60 + static_cast<std::uint64_t>(d.minute)) * 60 +
         static_cast<std::uint64_t>(d.second)) *
            1000 +
        static_cast<std::uint64_t>(d.hundredths) * 10;
    constexpr std::uint64_t ticks_per_day = 1'573'040;
    return static_cast<std::uint32_t>(ms * ticks_per_day / 86'400'000);
}

std::uint16_t largest_free_paragraphs() {
    return free_paragraphs;
}

void pause_briefly() {
    present();  // whatever the loop asks for is on the screen while it waits
    timespec ts{0, 200'000'000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

namespace testing {

void set_now(const DateTime& when) {
    fixed_now = when;
}

void set_free_paragraphs(std::uint16_t paragraphs) {
    free_paragraphs = paragraphs;
}

}  // namespace testing

void detail::reset_clock() {
    fixed_now.reset();
    free_paragraphs = default_free_paragraphs;
}

}  // namespace host
