/*
 * Converts insurer records and IK blocks to and from the fixed-size little-endian rows of the
 * temporary files, and packs an insurer's number and subgroup into one integer key. The encode
 * functions place values at fixed offsets while the decode functions read them in sequence, so
 * both must keep the same order and widths.
 */
#include "zor10/insurers.h"

#include <algorithm>

#include "lib/bytes.h"
#include "lib/format.h"

namespace zor10 {

namespace {

std::span<std::uint8_t> writable_bytes(std::span<char> s) {
    return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()};
}
std::span<const std::uint8_t> as_bytes(std::span<const char> s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void put_side(std::span<std::uint8_t> out, std::size_t at, const side_counts& s) {
    put_le32(out, at, static_cast<std::uint32_t>(s.m));
    put_le32(out, at + 4, static_cast<std::uint32_t>(s.f));
    put_le32(out, at + 8, static_cast<std::uint32_t>(s.r));
    put_le32(out, at + 12, static_cast<std::uint32_t>(s.other_quarter));
}

side_counts get_side(LeReader& in) {
    side_counts s;
    s.m = in.i32();
    s.f = in.i32();
    s.r = in.i32();
    s.other_quarter = in.i32();
    return s;
}

}  // namespace

// Number 12345 with subgroup 67 gives 1234567, or 6712345 with the subgroup first. Keys stay
// distinct as long as the number is below 100000 and the subgroup below 100. Unsigned arithmetic
// wraps on large input, where signed overflow would be undefined.
std::int32_t insurer_key(std::int32_t number, std::int32_t subgroup, bool subgroup_first) {
    const auto n = static_cast<std::uint32_t>(number);
    const auto s = static_cast<std::uint32_t>(subgroup);
    return static_cast<std::int32_t>(subgroup_first ? s * 100000u + n : n * 100u + s);
}

// Undoes insurer_key and needs the same flag: 6712345 becomes 67/12345 with the subgroup first,
// 1234567 becomes 12345/67 without.
std::string format_kas_key(std::int32_t key, bool subgroup_first) {
    if (subgroup_first) return format_text("%02ld/%05ld", {key / 100000, key % 100000});
    return format_text("%05ld/%02ld", {key / 100, key % 100});
}

void clear_kas_rec(kas_rec& r) {
    r = kas_rec{};
}

void clear_ik_block(ik_block& b) {
    b = ik_block{};
}

std::array<char, kas_rec_size> encode_kas_rec(const kas_rec& r) {
    std::array<char, kas_rec_size> bytes{};
    const auto out = writable_bytes(bytes);
    put_le32(out, 0, static_cast<std::uint32_t>(r.key));
    out[4] = r.listed_value;
    out[5] = r.insurer_value;
    // Each side takes four 4-byte counts, hence the offsets 6, 22 and 38.
    put_side(out, 6, r.ambulant);
    put_side(out, 22, r.stationary);
    put_le16(out, 38, r.first_block);
    std::copy_n(r.name.begin(), r.name.size(), bytes.begin() + 40);
    return bytes;
}

kas_rec decode_kas_rec(std::span<const char> bytes) {
    LeReader in(as_bytes(bytes));
    kas_rec r;
    r.key = in.i32();
    r.listed_value = in.u8();
    r.insurer_value = in.u8();
    r.ambulant = get_side(in);
    r.stationary = get_side(in);
    r.first_block = in.u16();
    const auto name = in.bytes(r.name.size());
    std::copy(name.begin(), name.end(), reinterpret_cast<std::uint8_t*>(r.name.data()));
    // Ends the name with a zero whatever the row held.
    r.name.back() = '\0';
    return r;
}

std::array<char, ik_block_size> encode_ik_block(const ik_block& b) {
    std::array<char, ik_block_size> bytes{};
    const auto out = writable_bytes(bytes);
    put_le32(out, 0, static_cast<std::uint32_t>(b.key));
    put_le16(out, 4, b.number);
    put_le16(out, 6, b.next);
    put_le16(out, 8, b.count);
    for (std::size_t i = 0; i < b.iks.size(); ++i)
        put_le32(out, 10 + 4 * i, static_cast<std::uint32_t>(b.iks[i]));
    return bytes;
}

ik_block decode_ik_block(std::span<const char> bytes) {
    LeReader in(as_bytes(bytes));
    ik_block b;
    b.key = in.i32();
    b.number = in.u16();
    b.next = in.u16();
    // Limited to the array size, because callers run through `iks` up to `count`.
    b.count = std::min<std::uint16_t>(in.u16(), iks_per_block);
    for (auto& ik : b.iks) ik = in.i32();
    return b;
}

}  // namespace zor10
