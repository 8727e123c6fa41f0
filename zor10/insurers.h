// The insurer index: the cases of a data set counted per insurer (by status, ambulant or stationary,
// and whether of another quarter), the IK numbers their cases used, and two values that must be
// constant per insurer. Only the current insurer is held in memory; the records of all insurers lie in
// the temporary file "zor10kas.tmp", their IK numbers in chains of blocks in "zor10ik.tmp", and a
// sorted index in memory finds an insurer's record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/files.h"

namespace zor10 {

inline constexpr int max_insurers = 9000;
inline constexpr int iks_per_block = 20;
inline constexpr std::size_t kas_rec_size = 80;
inline constexpr std::size_t ik_block_size = 90;
inline constexpr std::uint8_t no_value = 0xFF;

inline constexpr std::string_view kas_file_name = "zor10kas.tmp";
inline constexpr std::string_view ik_file_name = "zor10ik.tmp";

struct kas_index_entry {
    std::int32_t key = 0;
    std::int16_t row = 0;
    std::uint8_t seen = 0;
};

// One side's counts: status M, F, R and the cases of another quarter.
struct side_counts {
    std::int32_t m = 0, f = 0, r = 0, other_quarter = 0;
};

// The record of one insurer, as "zor10kas.tmp" holds it.
struct kas_rec {
    std::int32_t key = -1;
    std::uint8_t listed_value = no_value;   // kept by field check 6
    std::uint8_t insurer_value = no_value;  // kept by field check 7
    side_counts ambulant;
    side_counts stationary;
    std::uint16_t first_block = 0;
    std::array<char, 40> name{};
};
// In the file: key, the two kept values, the ambulant and the stationary counts, the first block and
// the name.
static_assert(4 + 1 + 1 + 2 * 4 * 4 + 2 + std::tuple_size_v<decltype(kas_rec::name)> == kas_rec_size);

// One block of an insurer's IK chain, as "zor10ik.tmp" holds it.
struct ik_block {
    std::int32_t key = 0;
    std::uint16_t number = 0;
    std::uint16_t next = 0;
    std::uint16_t count = 0;
    std::array<std::int32_t, iks_per_block> iks{};
};
// In the file: key, number, next, count and the IK numbers.
static_assert(4 + 2 + 2 + 2 + 4 * iks_per_block == ik_block_size);

struct insurer_index {
    std::vector<kas_index_entry> kas_index;  // sorted by key, at most max_insurers
    host::File kas_file;
    host::File ik_file;
    std::string kas_path;
    std::string ik_path;
    // Created and not deleted yet.
    bool kas_left = false;
    bool ik_left = false;
    int position = 0;      // of the current insurer in the index
    bool current = false;  // the last select_insurer succeeded
    int iterate = 0;       // next_insurer's position
    kas_rec rec;
    ik_block block;
    // Memory holds an insurer's record and the last block of its chain.
    bool held = false;
    // Bytes written to each file so far: where new blocks are placed.
    std::int64_t kas_length = 0;
    std::int64_t ik_length = 0;
};

// The insurer key of number and subgroup; with the subgroup-first layout subgroup * 100000 + number.
std::int32_t insurer_key(std::int32_t number, std::int32_t subgroup, bool subgroup_first);
// The key as text: "%05ld/%02ld", or "%02ld/%05ld" with the subgroup first.
std::string format_kas_key(std::int32_t key, bool subgroup_first);

void clear_kas_rec(kas_rec& r);
void clear_ik_block(ik_block& b);

// Encodes and decodes the file records.
std::array<char, kas_rec_size> encode_kas_rec(const kas_rec& r);
kas_rec decode_kas_rec(std::span<const char> bytes);
std::array<char, ik_block_size> encode_ik_block(const ik_block& b);
ik_block decode_ik_block(std::span<const char> bytes);

}  // namespace zor10
