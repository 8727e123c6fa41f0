// The one bounds-checked little-endian reader for files from outside. A read past the end yields zeros
// and clears ok(), so a loader checks once, at its end, whether everything it read was there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class LeReader {
  public:
    explicit LeReader(std::span<const std::uint8_t> data, std::size_t pos = 0) : data_(data), pos_(pos) {
        if (pos > data.size()) ok_ = false;
    }

    std::uint8_t u8() { return has(1) ? data_[pos_++] : fail<std::uint8_t>(1); }
    std::uint16_t u16() {
        if (!has(2)) return fail<std::uint16_t>(2);
        const auto v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        const std::uint32_t hi = u16();
        return lo | hi << 16;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // The next n bytes; an empty span (and ok() false) when fewer are left.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!has(n)) return fail_span(n);
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    void skip(std::size_t n) {
        if (has(n))
            pos_ += n;
        else
            fail_span(n);
    }
    void seek(std::size_t pos) {
        if (pos <= data_.size())
            pos_ = pos;
        else
            ok_ = false;
    }

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool ok() const { return ok_; }
    std::span<const std::uint8_t> data() const { return data_; }

  private:
    bool has(std::size_t n) const { return ok_ && n <= data_.size() - pos_; }
    template <class T>
    T fail(std::size_t) {
        ok_ = false;
        pos_ = data_.size();
        return T{0};
    }
    std::span<const std::uint8_t> fail_span(std::size_t) {
        ok_ = false;
        pos_ = data_.size();
        return {};
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Reads one 16-bit word at `offset`; ok becomes false (and 0 is returned) when it lies outside.
inline std::uint16_t le16_at(std::span<const std::uint8_t> data, std::size_t offset, bool& ok) {
    if (offset > data.size() || data.size() - offset < 2) {
        ok = false;
        return 0;
    }
    return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

inline void put_le16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t v) {
    out[offset] = static_cast<std::uint8_t>(v);
    out[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_le32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t v) {
    put_le16(out, offset, static_cast<std::uint16_t>(v));
    put_le16(out, offset + 2, static_cast<std::uint16_t>(v >> 16));
}
