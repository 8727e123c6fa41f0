// The linking of one patient's cases: the sorted name file brings a patient's cases together; those of
// one quarter, one insurer and one linking class (and, when the definition says so, one status) become
// a linked run in the key records, its head at position 1.
#include <algorithm>
#include <array>
#include <cstring>

#include "lib/format.h"
#include "lib/german.h"
#include "lib/video.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

namespace {

constexpr std::size_t max_group = 9;
constexpr std::size_t sub_key_size = 12;
constexpr std::size_t sub_key_ordered = 11;  // bytes that order the rows
constexpr std::size_t sub_key_linked = 10;   // bytes that must agree for a link

struct GroupRow {
    std::array<char, sub_key_size> sub_key{};
    std::uint16_t index = 0;
};

struct Group {
    std::array<GroupRow, max_group> rows{};
    std::size_t count = 0;
    std::array<std::uint16_t, max_group> links{};
    std::size_t link_count = 0;
};

// Empties the group and its link list.
void clear_group(Group& group) {
    group = Group{};
}

// Appends the key-record index of row `row` to the link list.
void add_link(Group& group, std::size_t row) {
    group.links[group.link_count++] = group.rows[row].index;
}

kvkey_record& key_at(ListRun& run, std::uint16_t index) {
    if (index >= run.sorted.size()) list_fatal(run, list_message::key_read_failed);
    return run.sorted[index];
}

void add_group_member(ListRun& run, Group& group, const nmkey_record& name) {
    const std::uint16_t index = name.key_index();
    const kvkey_record& key = key_at(run, index);
    GroupRow row;
    row.index = index;
    row.sub_key[0] = static_cast<char>('0' - key.quarter_offset());
    row.sub_key[1] =
        run.choice.status_links ? static_cast<char>('0' + std::min<int>(key.status_bits(), 4)) : '0';
    std::array<char, 16> digits{};
    format_to(digits, "%07lu", {static_cast<std::uint32_t>(key.kasse_key())});
    std::copy_n(digits.begin(), 7, row.sub_key.begin() + 2);
    const std::uint8_t subtype = std::min<std::uint8_t>(key.case_subtype(), subtype_count - 1);
    row.sub_key[9] = static_cast<char>(run.choice.link_char(subtype, 0));
    row.sub_key[10] = static_cast<char>(run.choice.link_char(subtype, 1));

    if (group.count == max_group) --group.count;  // the row with the largest sub-key goes
    std::size_t at = 0;
    while (at < group.count &&
           std::memcmp(group.rows[at].sub_key.data(), row.sub_key.data(), sub_key_ordered) <= 0) {
        ++at;
    }
    std::copy_backward(group.rows.begin() + static_cast<std::ptrdiff_t>(at),
                       group.rows.begin() + static_cast<std::ptrdiff_t>(group.count),
                       group.rows.begin() + static_cast<std::ptrdiff_t>(group.count + 1));
    group.rows[at] = row;
    ++group.count;
}

void write_links(ListRun& run, Group& group) {
    for (std::size_t m = 0; m < group.link_count; ++m) {
        kvkey_record& key = key_at(run, group.links[m]);
        key.set_position(static_cast<std::uint8_t>(m + 1));
        key.set_next(m + 1 < group.link_count ? group.links[m + 1] : no_record);
    }
}

int close_group(ListRun& run, Group& group) {
    int result = 0;
    if (group.count >= 2) {
        bool open = false;
        for (std::size_t k = 0; k < group.count; ++k) {
            const bool linked = k > 0 && std::memcmp(group.rows[k].sub_key.data(),
                                                     group.rows[k - 1].sub_key.data(), sub_key_linked) == 0;
            if (linked) {
                if (!open) add_link(group, k - 1);
                add_link(group, k);
                open = true;
            } else if (open) {
                write_links(run, group);
                result += static_cast<int>(group.link_count);
                group.link_count = 0;
                open = false;
            }
        }
        if (open) {
            write_links(run, group);
            result += static_cast<int>(group.link_count);
        }
    }
    clear_group(group);
    return result;
}

}  // namespace

int staple_scheine(ListRun& run) {
    host::File& file = run.names.file;
    const std::int64_t size = file.size();
    if (size < 0 || !file.seek(0)) list_fatal(run, list_message::key_read_failed);
    const auto n = static_cast<std::uint32_t>(size / static_cast<std::int64_t>(name_record_size));

    Group group;
    nmkey_record previous;
    nmkey_record current;
    bool open = false;
    int total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        auto* bytes = reinterpret_cast<char*>(current.bytes.data());
        if (file.read(std::span<char>(bytes, name_record_size)) != name_record_size) {
            list_fatal(run, list_message::key_read_failed);
        }
        const bool same = i > 0 && compare_folded(reinterpret_cast<const char*>(previous.bytes.data()), bytes,
                                                  name_part_size) == 0;
        if (!same) {
            if (open) total += close_group(run, group);
            open = false;
        } else {
            if (!open) add_group_member(run, group, previous);
            add_group_member(run, group, current);
            open = true;
        }
        previous = current;
    }
    if (open) total += close_group(run, group);

    if (total == 0) {
        put_string("Keine Scheine geklammert\n");
    } else {
        // The count as the number it is: from 32,768 linked cases on, a 16-bit conversion would show it
        // negative.
        window_printf("%ld Scheine geklammert\n", {total});
    }
    write_back_keys(run);
    return total;
}

}  // namespace zor04
