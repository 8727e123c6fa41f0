/*
 * Keeps one insurer at a time in memory while the rest lie in two temporary files, one with a
 * record per insurer and one with chained blocks of IK numbers. select_insurer writes back the
 * insurer held so far and loads or creates the wanted one, and the counting and comparing
 * functions then work on that copy. A sorted index in memory maps keys to rows of the record file.
 * `held` says that memory belongs to an insurer and must be written back, `current` that the last
 * selection succeeded. open_insurer_temp comes first, and flush_insurer must run before
 * next_insurer rereads the files.
 */
#include "zor10/insurer_ops.h"

#include <algorithm>

#include "lib/numbers.h"
#include "zor10/case_keys.h"
#include "zor10/messages.h"
#include "zor10/reporter.h"

namespace zor10 {

namespace {

bool subgroup_first(const insurer_context& c) {
    return get_block74_flag2(c.case_layouts) != 0;
}

// The temporary files are arrays of rows of one size. Writes row `row` and extends the file's length,
// or raises message 29 with the file's name; flushed at once, since a write that failed in the buffer
// would otherwise go unnoticed.
int write_temp_row(message_context& m, host::File& file, std::string_view name, std::int64_t& length,
                   std::int64_t row, std::span<const char> bytes) {
    const std::int64_t at = row * static_cast<std::int64_t>(bytes.size());
    if (!file.seek(at) || !file.write(bytes) || !file.flush()) {
        emit_error(m, msg::temp_write, {name});
        return -1;
    }
    // Rewriting an earlier row must not shrink the length: with 100-byte rows and a length of 300,
    // writing row 0 leaves 300 and writing row 3 gives 400. New block numbers are derived from it.
    length = std::max(length, at + static_cast<std::int64_t>(bytes.size()));
    return 0;
}

// Reads row `row` whole, or raises message 30 with the file's name.
int read_temp_row(message_context& m, host::File& file, std::string_view name, std::int64_t row,
                  std::span<char> bytes) {
    if (!file.seek(row * static_cast<std::int64_t>(bytes.size())) || file.read(bytes) != bytes.size()) {
        emit_error(m, msg::temp_read, {name});
        return -1;
    }
    return 0;
}

int write_kas_rec(insurer_context& c) {
    insurer_index& k = c.index;
    const auto bytes = encode_kas_rec(k.rec);
    return write_temp_row(c.messages, k.kas_file, kas_file_name, k.kas_length,
                          k.kas_index[static_cast<std::size_t>(k.position)].row, bytes);
}

int read_kas_rec(insurer_context& c, int row) {
    insurer_index& k = c.index;
    std::array<char, kas_rec_size> bytes{};
    if (read_temp_row(c.messages, k.kas_file, kas_file_name, row, bytes) != 0) return -1;
    k.rec = decode_kas_rec(bytes);
    return 0;
}

int write_ik_block(insurer_context& c, const ik_block& b) {
    insurer_index& k = c.index;
    const auto bytes = encode_ik_block(b);
    return write_temp_row(c.messages, k.ik_file, ik_file_name, k.ik_length, b.number, bytes);
}

int read_ik_block(insurer_context& c, int n, ik_block& b) {
    insurer_index& k = c.index;
    std::array<char, ik_block_size> bytes{};
    if (read_temp_row(c.messages, k.ik_file, ik_file_name, n, bytes) != 0) return -1;
    b = decode_ik_block(bytes);
    return 0;
}

// Follows the `next` links from the record's first block and leaves the last block in memory, the
// one add_insurer_ik appends to. A link of 0 ends the chain; block 0 can't be a successor, because
// it is the first insurer's first block.
int read_last_ik_block(insurer_context& c) {
    insurer_index& k = c.index;
    const std::int64_t blocks = k.ik_length / static_cast<std::int64_t>(ik_block_size);
    int n = k.rec.first_block;
    // A chain can't have more blocks than the file holds, so the bound stops links that run in a
    // circle.
    for (std::int64_t steps = 0; steps <= blocks; ++steps) {
        if (read_ik_block(c, n, k.block) != 0) return -1;
        if (k.block.next == 0) return 0;
        n = k.block.next;
    }
    emit_error(c.messages, msg::temp_read, {ik_file_name});
    return -1;
}

// Numbers the block by its row at the end of the file: with three blocks stored it becomes number
// 3. Writing it while still empty makes the file grow, so the next new block gets 4.
void create_ik_block(insurer_context& c, std::int32_t key) {
    insurer_index& k = c.index;
    clear_ik_block(k.block);
    k.block.key = key;
    k.block.number = static_cast<std::uint16_t>(k.ik_length / static_cast<std::int64_t>(ik_block_size));
    write_ik_block(c, k.block);
}

// Finds the key, or inserts it with `inserted` set; -1 when absent with find_only, or after message 27.
int index_insurer(insurer_context& c, std::int32_t key, bool find_only, bool& inserted) {
    auto& idx = c.index.kas_index;
    inserted = false;
    int pos = static_cast<int>(idx.size()) - 1;
    while (pos > 0 && idx[static_cast<std::size_t>(pos)].key > key) --pos;
    if (pos >= 0 && idx[static_cast<std::size_t>(pos)].key == key) return pos;
    if (find_only) return -1;
    if (idx.size() >= static_cast<std::size_t>(max_insurers)) {
        emit_error(c.messages, msg::index_full, {key, std::int32_t{max_insurers}});
        return -1;
    }
    // With keys 10 and 30, key 20 stops the search at position 0 and goes in at 1; key 5 also
    // stops at 0 but goes in there, before the larger key. In an empty index `pos` is -1 and
    // std::max makes it 0.
    const int at = pos >= 0 && idx[static_cast<std::size_t>(pos)].key < key ? pos + 1 : std::max(pos, 0);
    idx.insert(idx.begin() + at, kas_index_entry{key, 0, 0});
    inserted = true;
    return at;
}

// The new insurer's record in memory, with the key; it is written when another insurer becomes current.
void create_kas_rec(insurer_index& k, kas_index_entry& e, std::int32_t key) {
    // Rows follow the order in which insurers first appear.
    e.row = static_cast<std::int16_t>(k.kas_index.size() - 1);
    clear_kas_rec(k.rec);
    k.rec.key = key;
}

int load_insurer(insurer_context& c, std::int32_t key) {
    insurer_index& k = c.index;
    bool inserted = false;
    const int pos = index_insurer(c, key, false, inserted);
    if (pos < 0) return -1;
    k.position = pos;
    kas_index_entry& e = k.kas_index[static_cast<std::size_t>(pos)];
    // The row of a new insurer comes from the index size, which already counts the new entry.
    // first_block can be set only after create_ik_block has assigned the number.
    if (inserted) {
        create_kas_rec(k, e, key);
        create_ik_block(c, key);
        k.rec.first_block = k.block.number;
        k.held = true;
        return 0;
    }
    // `held` is still false if a read fails, so a half-loaded insurer is not written back later.
    if (read_kas_rec(c, e.row) != 0 || read_last_ik_block(c) != 0) return -1;
    k.held = true;
    return 0;
}

int switch_insurer(insurer_context& c, std::int32_t key) {
    insurer_index& k = c.index;
    if (k.held && k.rec.key == key) return 0;
    // The very first insurer takes row 0 and block 0. Its block is written at once, which makes
    // the next insurer's block number 1.
    if (k.kas_index.empty()) {
        clear_kas_rec(k.rec);
        clear_ik_block(k.block);
        k.rec.key = key;
        k.block.key = key;
        k.kas_index.push_back(kas_index_entry{key, 0, 0});
        k.position = 0;
        k.held = true;
        return write_ik_block(c, k.block);
    }
    if (k.held) {
        // The old insurer must be written while `position` still points at its entry, since
        // load_insurer may insert a smaller key before it. If the write fails, it stays held.
        if (write_kas_rec(c) != 0 || write_ik_block(c, k.block) != 0) return -1;
    }
    k.held = false;
    return load_insurer(c, key);
}

const ik_block* block_in_memory(const insurer_index& k, int n) {
    return k.held && k.block.number == n ? &k.block : nullptr;
}

}  // namespace

std::int32_t make_insurer_key(const insurer_context& c, const record& r, int field_a, int field_b) {
    const int a = r.find(field_a);
    const int b = r.find(field_b);
    if (a == 0 || b == 0) return -1;
    return insurer_key(leading_long(r.text(a)), leading_long(r.text(b)), subgroup_first(c));
}

int open_insurer_temp(insurer_context& c, std::string_view tmp_dir) {
    insurer_index& k = c.index;
    // Files of an earlier call are removed first, while the stored paths still name them.
    remove_insurer_temp(k);
    k.kas_index.clear();
    k.kas_index.reserve(max_insurers);
    k.current = false;
    k.position = 0;
    clear_kas_rec(k.rec);
    clear_ik_block(k.block);
    k.kas_length = 0;
    k.ik_length = 0;
    k.held = false;
    k.kas_path = std::string(tmp_dir) + std::string(kas_file_name);
    k.ik_path = std::string(tmp_dir) + std::string(ik_file_name);
    k.kas_file = host::create_private(k.kas_path);
    k.kas_left = k.kas_file.is_open();
    if (!k.kas_file) {
        emit_error(c.messages, msg::temp_create, {kas_file_name});
        remove_insurer_temp(k);
        return -1;
    }
    k.ik_file = host::create_private(k.ik_path);
    k.ik_left = k.ik_file.is_open();
    if (!k.ik_file) {
        emit_error(c.messages, msg::temp_create, {ik_file_name});
        remove_insurer_temp(k);
        return -1;
    }
    return 0;
}

// Can be called repeatedly: a file is deleted only while its `left` flag is set, and the flag
// falls only once the deletion worked. An insurer still held is dropped without being written.
void remove_insurer_temp(insurer_index& k) {
    if (k.kas_file.is_open()) k.kas_file.close();
    if (k.ik_file.is_open()) k.ik_file.close();
    k.kas_file = host::File{};
    k.ik_file = host::File{};
    // A file that could not be deleted is tried again at the next call, at the latest at program end.
    if (k.kas_left && host::remove_file(k.kas_path)) k.kas_left = false;
    if (k.ik_left && host::remove_file(k.ik_path)) k.ik_left = false;
    k.held = false;
    k.current = false;
}

int select_insurer(insurer_context& c, const record& r, int field_a, int field_b) {
    // Cleared first, so that after a failure the functions that test `current` pass over the
    // record instead of charging it to the previous insurer, which may still be held.
    c.index.current = false;
    if (!c.index.kas_file) return -1;
    const std::int32_t key = make_insurer_key(c, r, field_a, field_b);
    if (key == -1) return -1;
    if (switch_insurer(c, key) != 0) return -1;
    c.index.current = true;
    return 0;
}

void flush_insurer(insurer_context& c) {
    // Whatever insurer memory holds is written back, also when the last record named none.
    if (!c.index.held || !c.index.kas_file) return;
    if (write_kas_rec(c) == 0) write_ik_block(c, c.index.block);
}

int lookup_insurer(insurer_context& c, const record& r, int field_a, int field_b) {
    const std::int32_t key = make_insurer_key(c, r, field_a, field_b);
    if (key == -1) return -1;
    bool inserted = false;
    return index_insurer(c, key, true, inserted);
}

int mark_insurer_seen(insurer_index& k, const record& r) {
    if (!k.current) return -1;
    k.kas_index[static_cast<std::size_t>(k.position)].seen = 1;
    if (const int i = r.find(field::insurer_name); i != 0) {
        // Cut short to leave room for a terminating zero; the fill then removes the rest of a
        // longer name stored before.
        const std::string_view name = r.text(i).substr(0, k.rec.name.size() - 1);
        k.rec.name.fill(0);
        std::copy(name.begin(), name.end(), k.rec.name.begin());
    }
    return 0;
}

case_side count_insurer_case(insurer_index& k, const record& r, int record_type,
                             std::int16_t package_quarter) {
    if (!k.current) return case_side::none;
    if (const int part = r.find(field::part_number); part != 0 && leading_int(r.text(part)) != 1)
        return case_side::none;
    // A missing status counts as 1. Status 3 goes to f, 5 to r and every other value to m, so a
    // counted case raises exactly one of the three.
    const int status_at = r.find(field::insured_status);
    const int status = status_at != 0 ? leading_int(r.text(status_at)) : 1;
    bool other_quarter = false;
    if (package_quarter != 0) {
        if (const int q = r.find(field::case_quarter); q != 0)
            other_quarter = parse_quarter(r.text(q)) != package_quarter;
    }
    const bool stationary = record_type == rectype::case_b;
    side_counts& side = stationary ? k.rec.stationary : k.rec.ambulant;
    (status == 3 ? side.f : status == 5 ? side.r : side.m) += 1;
    // Counted on top of m, f or r: a case with status 3 from another quarter raises both f and
    // other_quarter.
    if (other_quarter) ++side.other_quarter;
    return stationary ? case_side::stationary : case_side::ambulant;
}

int add_insurer_ik(insurer_context& c, std::int32_t ik) {
    insurer_index& k = c.index;
    if (!k.current) return 0;
    ik_block& b = k.block;
    // Only the insurer's last block is searched, so a number from an earlier block can be stored
    // again; compare_insurer_ik then looks it up once more.
    if (std::find(b.iks.begin(), b.iks.begin() + b.count, ik) != b.iks.begin() + b.count) return 0;
    if (b.count >= iks_per_block) {
        // The link must equal the number that create_ik_block assigns next. Both divide the same
        // length, and writing the full block in between doesn't change it, because its row already
        // exists: with five blocks stored, the link and the new number are both 5.
        b.next = static_cast<std::uint16_t>(k.ik_length / static_cast<std::int64_t>(ik_block_size));
        if (write_ik_block(c, b) != 0) return -1;
        create_ik_block(c, k.rec.key);
    }
    b.iks[b.count++] = ik;
    return 0;
}

namespace {

// Keeps the first value and compares later ones with it. After a difference the new value is kept,
// so each change gives one message: with 1 kept, the values 2, 2, 1 raise two.
int check_kept_value(insurer_context& c, std::uint8_t& kept, std::int16_t v, std::string_view label) {
    if (!c.index.current) return 0;
    if (kept == no_value) {
        kept = static_cast<std::uint8_t>(v);
        return 0;
    }
    // The byte is read back as signed so that a negative value matches itself: -2 is stored as 254
    // and compares as -2.
    if (static_cast<std::int8_t>(kept) == v) return 0;
    emit_error(c.messages, msg::insurer_value, {label});
    kept = static_cast<std::uint8_t>(v);
    return -1;
}

}  // namespace

int check_listed_value(insurer_context& c, std::span<const std::int16_t> collected, std::int16_t v,
                       std::string_view label) {
    // A value outside the list is reported but still goes through the comparison below, which
    // alone decides the result.
    if (std::find(collected.begin(), collected.end(), v) == collected.end())
        emit_error(c.messages, msg::value_not_collected, {label});
    return check_kept_value(c, c.index.rec.listed_value, v, label);
}

int check_insurer_value(insurer_context& c, std::int16_t v, std::string_view label) {
    return check_kept_value(c, c.index.rec.insurer_value, v, label);
}

namespace {

// Compares the number of the record's field `f`, when it has one, with the kept value; message 35.
void compare_kept(message_context& m, const record& r, int f, std::int32_t kept) {
    if (const int i = r.find(f); i != 0 && leading_long(r.text(i)) != kept)
        emit_error(m, msg::insurer_total, {label_of(m, f)});
}

}  // namespace

void compare_insurer_2006(insurer_context& c, const record& r) {
    if (!c.index.current) return;
    const int i = r.find(field::insurer_value);
    if (i != 0 && leading_int(r.text(i)) != static_cast<std::int8_t>(c.index.rec.insurer_value))
        emit_error(c.messages, msg::insurer_total, {label_of(c.messages, field::insurer_value)});
}

void compare_insurer_2007(insurer_context& c, const record& r) {
    if (!c.index.current) return;
    const int i = r.find(field::insurer_listed_value);
    if (i != 0 && leading_int(r.text(i)) != static_cast<std::int8_t>(c.index.rec.listed_value))
        emit_error(c.messages, msg::insurer_total, {label_of(c.messages, field::insurer_listed_value)});
}

void compare_insurer_2011(insurer_context& c, const record& r) {
    if (!c.index.current) return;
    const kas_rec& k = c.index.rec;
    // Cases of another quarter are already in m, f or r, so adding other_quarter would count them
    // twice.
    const std::int32_t all =
        k.ambulant.m + k.ambulant.f + k.ambulant.r + k.stationary.m + k.stationary.f + k.stationary.r;
    compare_kept(c.messages, r, field::insurer_case_total, all);
}

void compare_insurer_2012(insurer_context& c, const record& r) {
    if (!c.index.current) return;
    const kas_rec& k = c.index.rec;
    const std::int32_t other = k.ambulant.other_quarter + k.stationary.other_quarter;
    // A field that is present must match, even when the count is 0; a missing one is accepted only
    // for a count of 0.
    if (r.find(field::insurer_other_quarter_total) != 0)
        compare_kept(c.messages, r, field::insurer_other_quarter_total, other);
    else if (other != 0)
        emit_error(c.messages, msg::other_quarter_missing,
                   {label_of(c.messages, field::insurer_other_quarter_total), other});
}

// The first pass looks up each stored IK number among the record's lines and marks the match; the
// second reports lines whose marker is still 0, so the markers must be 0 on entry. A read failure
// returns before the second pass, which would otherwise report lines whose numbers had not been
// looked up yet.
void compare_insurer_ik(insurer_context& c, record& r) {
    if (!c.index.current) return;
    const int n = r.count();
    const std::int64_t blocks = c.index.ik_length / static_cast<std::int64_t>(ik_block_size) + 1;
    int number = c.index.rec.first_block;
    ik_block b;
    for (std::int64_t steps = 0; steps <= blocks; ++steps) {
        // The insurer's last block may hold numbers that were not written back yet.
        if (const ik_block* mem = block_in_memory(c.index, number))
            b = *mem;
        else if (read_ik_block(c, number, b) != 0)
            return;
        for (int j = 0; j < b.count; ++j) {
            const std::int32_t ik = b.iks[static_cast<std::size_t>(j)];
            bool found = false;
            // Stops at the first matching line, so a second line with the same number stays
            // unmarked and is reported as unused below.
            for (int i = 1; i <= n && !found; ++i) {
                if (r.at(i).field == field::insurer_ik && leading_long(r.text(i)) == ik) {
                    r.at(i).set_field_marker(marker_ik_matched);
                    found = true;
                }
            }
            if (!found) emit_error(c.messages, msg::ik_not_listed, {ik});
        }
        if (b.next == 0) break;
        number = b.next;
    }
    for (int i = 1; i <= n; ++i) {
        if (r.at(i).field == field::insurer_ik && r.at(i).field_marker() == 0)
            emit_error(c.messages, msg::ik_not_used, {leading_long(r.text(i))});
    }
}

void check_unlisted_insurers(insurer_context& c) {
    for (const kas_index_entry& e : c.index.kas_index) {
        if (e.seen == 0)
            emit_error(c.messages, msg::insurer_unlisted, {format_kas_key(e.key, subgroup_first(c))});
    }
}

int next_insurer(insurer_context& c, int step) {
    insurer_index& k = c.index;
    k.iterate = step == 0 ? 0 : k.iterate + 1;
    if (k.iterate >= static_cast<int>(k.kas_index.size())) return -1;
    k.position = k.iterate;
    // Memory is given up without being written, so counts not yet flushed would be lost here. It
    // stays unheld if a read fails, which keeps a partly read insurer from being written back.
    k.held = false;
    if (read_kas_rec(c, k.kas_index[static_cast<std::size_t>(k.position)].row) != 0 ||
        read_last_ik_block(c) != 0)
        return -1;
    k.held = true;
    return 0;
}

}  // namespace zor10
