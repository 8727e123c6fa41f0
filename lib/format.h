// The one typed formatter. Message texts come from files of outside origin, so a format never reads an
// argument that is not there and never writes past its buffer: arguments carry their type, "%d" takes
// 16 bits and "%ld" 32, a conversion without a matching argument and "%n" print nothing, and the output
// is cut to the buffer. The program's own formats go through it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct FormatArg {
    enum class Kind : std::uint8_t { integer, text, real };

    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::string_view text;
    double real = 0.0;

    template <class T>
    requires std::is_integral_v<T>
    constexpr FormatArg(T v)
        : integer(static_cast<std::int64_t>(v)) {}                // NOLINT(google-explicit-constructor)
    constexpr FormatArg(double v) : kind(Kind::real), real(v) {}  // NOLINT(google-explicit-constructor)
    // A C string, a string_view or a std::string; a text stops at its first zero byte.
    FormatArg(const char* s);       // NOLINT(google-explicit-constructor)
    FormatArg(std::string_view s);  // NOLINT(google-explicit-constructor)
    FormatArg(const std::string& s)
        : FormatArg(std::string_view(s)) {}  // NOLINT(google-explicit-constructor)
};

// Formats into `out`: at most out.size() - 1 bytes and a terminator (nothing when out is empty).
// The format ends at its end or at a zero byte. Returns the number of bytes written before the terminator.
std::size_t format_to(std::span<char> out, std::string_view format, std::span<const FormatArg> args);

inline std::size_t format_to(std::span<char> out, std::string_view format,
                             std::initializer_list<FormatArg> args) {
    return format_to(out, format, std::span<const FormatArg>(args.begin(), args.size()));
}

// The same, returned as a string of at most `limit` bytes.
std::string format_text(std::string_view format, std::span<const FormatArg> args, std::size_t limit = 4096);
inline std::string format_text(std::string_view format, std::initializer_list<FormatArg> args = {},
                               std::size_t limit = 4096) {
    return format_text(format, std::span<const FormatArg>(args.begin(), args.size()), limit);
}
