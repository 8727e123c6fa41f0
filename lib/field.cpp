// Fields: measuring, copying, numbers as text, bit sets and byte texts.
#include "lib/field.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lib/format.h"
#include "lib/numbers.h"
#include "lib/services.h"
#include "lib/text.h"

namespace {

// How many columns loadf reads.
constexpr std::size_t loadf_columns = 23;

// Room for any finite double written out with its sign, its point and some decimals.
constexpr std::size_t number_text_size = 1024;
using number_text = std::array<char, number_text_size + 1>;

// The value as "%+*.*f" writes it, in `buf`.
std::string_view format_signed(number_text& buf, double value, std::size_t width, unsigned dec) {
    const std::size_t n = format_to(buf, "%+*.*f", {static_cast<int>(width), static_cast<int>(dec), value});
    return {buf.data(), n};
}

}  // namespace

std::uint16_t flen(const fld_desc& f) {
    switch (f.type & fld::class_mask) {
        case fld::text:
            return static_cast<std::uint16_t>(f.type & fld::bytes_mask);
        case fld::number:
            return static_cast<std::uint16_t>(fld::columns(f.type));
        case fld::real:
            return fld::real_bytes;
        default:
            fatal_exit("flen");
    }
}

std::size_t field_copy_out(std::span<char> out, const fld_desc& f) {
    const std::size_t n = std::min<std::size_t>(flen(f), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (f.data[i] == '\0') {
            out[i] = ' ';
            return i + 1;
        }
        out[i] = f.data[i];
    }
    return n;
}

void field_to_string(std::span<char> out, const fld_desc& f) {
    if (out.empty()) return;
    const std::size_t length = flen(f);
    const std::size_t n = std::min(length, out.size() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = f.data[i];
        if (f.data[i] == '\0') return;
    }
    out[n] = '\0';
}

void string_to_field(const fld_desc& f, std::string_view text) {
    std::fill_n(f.data, flen(f), '\0');
    string_into_field(f, text);
}

void string_into_field(const fld_desc& f, std::string_view text) {
    const std::size_t length = flen(f);
    const std::size_t n = std::min(up_to_zero(text).size(), length);
    std::copy_n(text.data(), n, f.data);
    if (n < length) f.data[n] = '\0';
}

std::uint16_t field_fill(const fld_desc& f, char c) {
    const std::uint16_t n = flen(f);
    std::fill_n(f.data, n, c);
    return n;
}

std::uint16_t field_set_bytes(const fld_desc& dest, const fld_desc& source) {
    const std::uint16_t n = flen(dest);
    std::copy_n(source.data, n, dest.data);
    return n;
}

std::string_view format_number(double value, std::span<char> out, fld_type type) {
    const std::size_t cols = fld::columns(type);
    unsigned dec = fld::decimals(type);
    const bool sign_column = (type & (fld::sign_blank | fld::sign_shown)) != 0;
    const std::size_t width = sign_column ? cols : cols + 1;

    number_text buf;  // written before it is read
    std::span<char> text;
    if (!std::isfinite(value)) {
        // Infinity and NaN have no digits to show.
        std::fill_n(buf.begin(), cols, '*');
        text = std::span<char>(buf).first(cols);
    } else {
        // A field too narrow for its decimals shows as many as fit beside a sign, a digit and the point.
        while (dec > 0 && dec + 3 > width) --dec;
        text = std::span<char>(buf).first(format_signed(buf, value, width, dec).size());
        // A value too large for the field loses its last digits, a tenth at a time. Every finite double
        // shrinks below 1 within about 330 rounds, and then fits.
        for (int round = 0; text.size() > width && round < 400; ++round) {
            text.back() = '0';
            const double shrunk = leading_real({text.data(), text.size()}) * 0.1;
            text = std::span<char>(buf).first(format_signed(buf, shrunk, width, dec).size());
        }
        if (text.size() > width) text = text.first(width);  // a field with no room for a digit

        const auto first = std::find_if(text.begin(), text.end(), [](char c) { return c != ' '; });
        if (first != text.end()) {
            const char sign = *first;
            *first = ' ';
            if (sign_column && !text.empty()) {
                text[0] = sign == '+' && (type & fld::sign_blank) != 0 ? ' ' : sign;
            }
        }
        if ((type & fld::zero_fill) != 0) {
            for (std::size_t i = 1; i < text.size() && text[i] == ' '; ++i) text[i] = '0';
        }
        if (!sign_column && !text.empty()) text = text.subspan(1);
    }
    if (out.empty()) return {};
    const std::size_t n = std::min(text.size(), out.size() - 1);
    std::copy_n(text.begin(), n, out.begin());
    out[n] = '\0';
    return {out.data(), n};
}

void storef(const fld_desc& f, double value) {
    if ((f.type & fld::number) == 0) fatal_exit("storef");
    std::array<char, 64> scratch{};  // 63 columns and the terminator
    const std::string_view text = format_number(value, scratch, f.type);
    std::copy_n(text.begin(), std::min(text.size(), fld::columns(f.type)), f.data);
}

double loadf(const fld_desc& f) {
    if ((f.type & fld::number) == 0) fatal_exit("loadf");
    std::array<char, loadf_columns + 1> scratch{};
    std::copy_n(f.data, std::min(fld::columns(f.type), loadf_columns), scratch.begin());
    double sign = 1.0;
    if (scratch[0] == '-') sign = -1.0;
    if (scratch[0] == '-' || scratch[0] == '+') scratch[0] = ' ';
    return leading_real({scratch.data(), up_to_zero(scratch).size()}) * sign;
}

int bit_test(std::span<const std::uint8_t> set, unsigned n) {
    return (set[n >> 3] >> (n & 7)) & 1;
}

void bit_set(std::span<std::uint8_t> set, unsigned n, bool on) {
    const auto mask = static_cast<std::uint8_t>(1u << (n & 7));
    if (on)
        set[n >> 3] |= mask;
    else
        set[n >> 3] = static_cast<std::uint8_t>(set[n >> 3] & ~mask);
}

std::uint32_t bit_field(std::uint32_t value, unsigned p, unsigned w) {
    if (w == 0) return 0;
    const std::uint32_t mask = w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1u;
    return (value >> (p - w + 1)) & mask;
}

void clear_bytes(std::span<char> bytes) {
    std::fill(bytes.begin(), bytes.end(), '\0');
}

char* delete_chars(std::span<char> text, std::size_t pos, std::size_t n) {
    const std::size_t length = up_to_zero(text).size();
    if (pos >= length) return text.data();
    n = std::min(n, length - pos);
    // The rest moves left with its terminator (when the text has one inside the span).
    const std::size_t tail_end = length < text.size() ? length + 1 : length;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(pos + n),
              text.begin() + static_cast<std::ptrdiff_t>(tail_end),
              text.begin() + static_cast<std::ptrdiff_t>(pos));
    if (tail_end == length)
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(length - n), text.end(), '\0');
    return text.data();
}
