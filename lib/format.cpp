#include "lib/format.h"
#include "lib/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Appends to a fixed buffer, dropping what does not fit.
class Sink {
  public:
    explicit Sink(std::span<char> out) : out_(out), cap_(out.empty() ? 0 : out.size() - 1) {}
    void put(char c) {
        if (n_ < cap_) out_[n_++] = c;
    }
    void put(std::string_view s) {
        const std::size_t k = std::min(s.size(), cap_ - n_);
        std::copy_n(s.data(), k, out_.data() + n_);
        n_ += k;
    }
    void fill(char c, std::size_t count) {
        const std::size_t k = std::min(count, cap_ - n_);
        std::fill_n(out_.data() + n_, k, c);
        n_ += k;
    }
    bool full() const { return n_ >= cap_; }
    std::size_t finish() {
        if (!out_.empty()) out_[n_] = '\0';
        return n_;
    }

  private:
    std::span<char> out_;
    std::size_t cap_;
    std::size_t n_ = 0;
};

struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    std::size_t width = 0;
    int precision = -1;
    char length = 0;  // 0, 'h' or 'l'
    char conv = 0;
};

constexpr std::size_t max_width = 4096;

// Writes body with its sign or prefix, padded to the width as printf does.
void emit_padded(Sink& sink, const Conversion& spec, std::string_view prefix, std::string_view body,
                 bool zero_pad_allowed) {
    const std::size_t len = prefix.size() + body.size();
    const std::size_t pad = spec.width > len ? spec.width - len : 0;
    if (spec.left) {
        sink.put(prefix);
        sink.put(body);
        sink.fill(' ', pad);
    } else if (spec.zero && zero_pad_allowed) {
        sink.put(prefix);
        sink.fill('0', pad);
        sink.put(body);
    } else {
        sink.fill(' ', pad);
        sink.put(prefix);
        sink.put(body);
    }
}

void emit_integer(Sink& sink, const Conversion& spec, std::int64_t raw) {
    const bool is_signed = spec.conv == 'd' || spec.conv == 'i';
    const bool wide = spec.length == 'l';
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (is_signed) {
        const std::int64_t v = wide ? static_cast<std::int32_t>(raw) : static_cast<std::int16_t>(raw);
        negative = v < 0;
        magnitude = negative ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
    } else {
        magnitude = wide ? static_cast<std::uint32_t>(raw) : static_cast<std::uint16_t>(raw);
    }
    const int base = spec.conv == 'o' ? 8 : (spec.conv == 'x' || spec.conv == 'X') ? 16 : 10;
    std::array<char, 32> digits;  // to_chars writes what is read of it
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    std::string_view body(digits.data(), static_cast<std::size_t>(end - digits.data()));
    if (spec.conv == 'X') std::transform(digits.data(), end, digits.data(), upper_ascii);
    std::array<char, 64> precise;  // filled before it is read
    if (spec.precision >= 0) {
        const auto want = std::min<std::size_t>(static_cast<std::size_t>(spec.precision), precise.size());
        if (spec.precision == 0 && magnitude == 0) body = {};
        if (body.size() < want) {
            const std::size_t zeros = want - body.size();
            std::fill_n(precise.data(), zeros, '0');
            std::copy(body.begin(), body.end(), precise.data() + zeros);
            body = std::string_view(precise.data(), want);
        }
    }
    std::string_view prefix;
    if (is_signed)
        prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    else if (spec.alt && magnitude != 0 && base == 16)
        prefix = spec.conv == 'X' ? "0X" : "0x";
    else if (spec.alt && base == 8 && (body.empty() || body[0] != '0'))
        prefix = "0";
    emit_padded(sink, spec, prefix, body, spec.precision < 0);
}

void emit_real(Sink& sink, const Conversion& spec, double v) {
    const int precision = spec.precision < 0 ? 6 : std::min(spec.precision, 60);
    std::chars_format format = std::chars_format::fixed;
    if (spec.conv == 'e' || spec.conv == 'E') format = std::chars_format::scientific;
    if (spec.conv == 'g' || spec.conv == 'G') format = std::chars_format::general;
    std::array<char, 400> digits;  // to_chars writes what is read of it
    const bool negative = std::signbit(v);
    const double magnitude = negative ? -v : v;
    auto [end, ec] =
        std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, format, precision);
    if (ec != std::errc{}) return;
    if (spec.conv == 'E' || spec.conv == 'G') std::transform(digits.data(), end, digits.data(), upper_ascii);
    const std::string_view prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    emit_padded(sink, spec, prefix,
                std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())), true);
}

std::size_t read_number(std::string_view f, std::size_t& i) {
    std::size_t n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9')
        n = std::min(n * 10 + static_cast<std::size_t>(f[i++] - '0'), max_width);
    return n;
}

// Walks a format and its arguments; an argument that is not there reads as none.
struct Cursor {
    std::string_view format;
    std::size_t i = 0;
    std::span<const FormatArg> args;
    std::size_t next_arg = 0;

    bool at(char c) const { return i < format.size() && format[i] == c; }
    const FormatArg* take() { return next_arg < args.size() ? &args[next_arg++] : nullptr; }
    // A '*' width or precision: the next argument as a 16-bit integer, or `none` without one.
    std::int64_t take_star(std::int64_t none) {
        const FormatArg* a = take();
        return a && a->kind == FormatArg::Kind::integer ? static_cast<std::int16_t>(a->integer) : none;
    }
};

void read_flags(Cursor& c, Conversion& spec) {
    for (; c.i < c.format.size(); ++c.i) {
        switch (c.format[c.i]) {
            case '-':
                spec.left = true;
                break;
            case '+':
                spec.plus = true;
                break;
            case ' ':
                spec.space = true;
                break;
            case '#':
                spec.alt = true;
                break;
            case '0':
                spec.zero = true;
                break;
            default:
                return;
        }
    }
}

// A negative '*' width aligns to the left, as printf does.
void read_width(Cursor& c, Conversion& spec) {
    if (!c.at('*')) {
        spec.width = read_number(c.format, c.i);
        return;
    }
    ++c.i;
    const std::int64_t w = c.take_star(0);
    if (w < 0) spec.left = true;
    spec.width = std::min<std::size_t>(static_cast<std::size_t>(w < 0 ? -w : w), max_width);
}

// A negative '*' precision counts as none.
void read_precision(Cursor& c, Conversion& spec) {
    if (!c.at('.')) return;
    ++c.i;
    if (!c.at('*')) {
        spec.precision = static_cast<int>(read_number(c.format, c.i));
        return;
    }
    ++c.i;
    const std::int64_t p = c.take_star(-1);
    spec.precision = p < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(p, max_width));
}

// Size modifiers: 'h' and 'l' choose 16 or 32 bits; the far and near pointer marks of old compilers
// and 'L' are read and mean nothing.
void read_length(Cursor& c, Conversion& spec) {
    constexpr std::string_view modifiers = "hlLNF";
    while (c.i < c.format.size() && modifiers.find(c.format[c.i]) != std::string_view::npos) {
        if (c.at('h') || c.at('l')) spec.length = c.format[c.i];
        ++c.i;
    }
}

// Prints one conversion with its argument; an argument of the wrong kind, or none, prints nothing.
void emit_conversion(Sink& sink, const Conversion& spec, Cursor& c) {
    switch (spec.conv) {
        case '%':
            sink.put('%');
            return;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (const FormatArg* a = c.take(); a && a->kind == FormatArg::Kind::integer)
                emit_integer(sink, spec, a->integer);
            return;
        case 'c':
            if (const FormatArg* a = c.take(); a && a->kind == FormatArg::Kind::integer) {
                const char ch = static_cast<char>(a->integer);
                emit_padded(sink, spec, {}, std::string_view(&ch, 1), false);
            }
            return;
        case 's':
            if (const FormatArg* a = c.take(); a && a->kind == FormatArg::Kind::text) {
                std::string_view s = a->text;
                if (spec.precision >= 0) s = s.substr(0, static_cast<std::size_t>(spec.precision));
                emit_padded(sink, spec, {}, s, false);
            }
            return;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (const FormatArg* a = c.take(); a && a->kind == FormatArg::Kind::real)
                emit_real(sink, spec, a->real);
            return;
        case 'n':
        case 'p':
            c.take();  // never written through, never shown
            return;
        default:
            sink.put(spec.conv);
            return;
    }
}

}  // namespace

FormatArg::FormatArg(const char* s) : kind(Kind::text), text(s ? std::string_view(s) : std::string_view()) {}
FormatArg::FormatArg(std::string_view s) : kind(Kind::text), text(up_to_zero(s)) {}

std::size_t format_to(std::span<char> out, std::string_view format, std::span<const FormatArg> args) {
    Sink sink(out);
    Cursor c{up_to_zero(format), 0, args};
    while (c.i < c.format.size() && !sink.full()) {
        if (!c.at('%')) {
            // The text up to the next conversion goes out as it stands.
            const std::size_t end = std::min(c.format.find('%', c.i), c.format.size());
            sink.put(c.format.substr(c.i, end - c.i));
            c.i = end;
            continue;
        }
        ++c.i;
        Conversion spec;
        read_flags(c, spec);
        read_width(c, spec);
        read_precision(c, spec);
        read_length(c, spec);
        if (c.i >= c.format.size()) break;
        spec.conv = c.format[c.i++];
        emit_conversion(sink, spec, c);
    }
    return sink.finish();
}

std::string format_text(std::string_view format, std::span<const FormatArg> args, std::size_t limit) {
    // Most texts are short: they are made on the stack, and only one that fills it is made again.
    constexpr std::size_t short_text = 256;
    std::array<char, short_text>
        small;  // NOLINT(cppcoreguidelines-pro-type-member-init): only written bytes are read
    const std::size_t room = std::min(small.size(), limit + 1);
    const std::size_t n = format_to(std::span<char>(small.data(), room), format, args);
    if (n + 1 < room || room == limit + 1) return std::string(small.data(), n);
    std::string out(limit + 1, '\0');
    out.resize(format_to(out, format, args));
    return out;
}
