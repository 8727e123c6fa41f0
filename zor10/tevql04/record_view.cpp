/*
 * Prepares a record for its rules by filling tables that run parallel to the field table: entry
 * i's measured text length and fee-number row sit at index i. Texts are measured first, because
 * registration reads them through field_text. Multipliers are expanded after registration, so that
 * copied lines inherit row and length and are not registered again. The part bounds come last,
 * since expansion moves the lines they point at. The two written-end marks limit clearing to what
 * earlier records touched.
 */
#include "zor10/tevql04/record_view.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lib/numbers.h"
#include "lib/text.h"

namespace zor10 {
namespace {

// The lines of the record's own fields 8000-8199 and the checksum neither start nor end a part.
constexpr int record_fields_last = 8199;

// Their numbers lie above 5000 and 6000, so without this test an 8100 line near the top would
// start both the services and the diagnoses.
bool passed_over(int f) {
    return (f >= field::record_type && f <= record_fields_last) || f == field::checksum;
}

// One value of field 4239 mapped to a class, per record type; any other value gives the default.
struct class_rule {
    // Unused slots of `values` stay {0, 0}; a subgroup of 0 therefore never matches.
    int record_type;
    int default_class;
    std::array<std::pair<int, int>, 5> values;
};

constexpr std::array<class_rule, 4> class_rules{{
    {rectype::case_k, 0, {}},
    {rectype::case_u, 1, {{{21, 2}, {22, 3}, {23, 4}, {24, 5}, {25, 6}}}},
    {rectype::case_b, 8, {{{31, 9}}}},
    {rectype::case_nv, 10, {{{42, 11}, {43, 12}, {44, 13}, {45, 14}}}},
}};

}  // namespace

void clear_gnr_of_field(record_view& view) {
    std::fill_n(view.gnr_of_field.begin(), view.gnr_written_end, std::int16_t{-1});
    view.gnr_written_end = 0;
}

std::string_view get_field_value(const record& rec, int i) {
    // Contents are short: a plain scan beats a library call here.
    const std::string_view text = rec.text(i);
    std::size_t n = 0;
    while (n < text.size() && text[n] != '\0') ++n;
    return text.substr(0, n);
}

std::string_view get_value_by_code(const record& rec, int code) {
    const int i = rec.find(code);
    return i == 0 ? std::string_view{} : get_field_value(rec, i);
}

namespace {

// The length of entry i's content up to a zero byte inside it. Most contents are short: eight bytes are
// looked at in one word where the content buffer holds them, those behind the content counting as not 0.
std::size_t measured_length(const record& rec, int i) {
    const field_entry& e = rec.at(i);
    const auto length = static_cast<std::size_t>(e.length());
    constexpr std::size_t word = sizeof(std::uint64_t);
    if constexpr (std::endian::native == std::endian::little) {
        if (length <= word && e.offset + word <= rec.content.bytes.size()) {
            std::uint64_t w = 0;
            std::memcpy(&w, rec.content.bytes.data() + e.offset, word);
            // Bytes behind the content become 0xFF, so the terminator is not taken for an inner
            // zero. A length of 8 must skip this, as a shift by 64 bits is undefined.
            if (length < word) w |= ~std::uint64_t{0} << (8 * length);
            constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
            // Borrows can set false marks only above a true zero byte, so the lowest mark is
            // exact. The bytes 41 42 00 43 with length 4 first mark bit 23, and 23 / 8 gives
            // length 2.
            const std::uint64_t zeros = (w - ones) & ~w & highs;  // its lowest bit marks the first zero byte
            return zeros == 0 ? length : static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    return get_field_value(rec, i).size();
}

}  // namespace

void measure_texts(const record& rec, record_view& view) {
    const int n = rec.count();
    for (int i = 1; i <= n; ++i)
        view.text_length[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(measured_length(rec, i));
    // After a record of 40 lines, one of 12 zeroes entries 13 to 40.
    if (view.text_written_end > n + 1)
        std::fill(view.text_length.begin() + n + 1, view.text_length.begin() + view.text_written_end,
                  std::uint16_t{0});
    view.text_written_end = n + 1;
}

void compute_part_bounds(const record& rec, record_view& view) {
    const int n = rec.count();
    // The first line from `i` on whose field number is `from` or more and that starts a part, or n + 1.
    auto first_from = [&](int i, int from) {
        for (; i <= n; ++i) {
            const int f = rec.at(i).field;
            if (f >= from && !passed_over(f)) break;
        }
        return i;
    };
    // Entry 1 is the record-type line, so the search starts at 2. With fields 8000, 8100, 3101,
    // 5000, 5001, 6000 the services start at 4 and the diagnoses at 6. Without services both start
    // at the same entry, which leaves the services part empty.
    const int services = first_from(2, field::service_day);
    view.parts.header = 2;
    view.parts.services = static_cast<std::int16_t>(services);
    view.parts.diagnoses = static_cast<std::int16_t>(first_from(services, field::diagnosis));
    view.parts.count = static_cast<std::int16_t>(n);
}

void set_case_class(const record& rec, record_view& view, int record_type) {
    view.case_class = 0;
    for (const auto& rule : class_rules) {
        if (rule.record_type != record_type) continue;
        view.case_class = static_cast<std::int16_t>(rule.default_class);
        const int at = rec.find(field::case_kind);
        if (at == 0) return;
        const std::int32_t value = leading_long(rec.text(at));
        for (const auto& [subgroup, cls] : rule.values)
            if (subgroup != 0 && subgroup == value) view.case_class = static_cast<std::int16_t>(cls);
        return;
    }
}

void register_gnrs(record& rec, record_view& view, gnr_register& reg, const suffix_list& suffixes,
                   const reporter& out) {
    const int n = rec.count();
    for (int i = 2; i <= n; ++i) {
        const int f = rec.at(i).field;
        if (f < field::service_day || f > field::record_type) continue;
        // Numbers above 8000 were skipped before this test, so an 8100 line ahead of the services
        // does not end the loop.
        if (f >= field::diagnosis) break;
        if (f != field::fee_number) continue;
        rec.current_field = static_cast<std::int16_t>(i - 1);
        std::string_view content = field_text(rec, view, i).substr(0, gnr_work_limit);
        char suffix = ' ';
        // "1234/A" gives suffix A and number "1234"; "/A" alone is too short to split and stays
        // whole.
        if (content.size() > 2 && content[content.size() - 2] == '/') {
            suffix = content.back();
            content.remove_suffix(2);
        }
        check_suffix(suffixes, out, suffix);
        const int row = register_gnr_text(reg, content);
        if (row >= 0) {
            view.gnr_of_field[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(row);
            view.gnr_written_end = std::max(view.gnr_written_end, i + 1);
        }
    }
}

// Walks back to the nearest fee number; a service day or any lower field number in between means
// there is no owner.
int find_owner_gnr(const record& rec, int i) {
    for (int k = i - 1; k >= 1; --k) {
        const int f = rec.at(k).field;
        if (f == field::fee_number) return k;
        if (f <= field::service_day) return 0;
    }
    return 0;
}

int expand_multiplier(record& rec, record_view& view, int i, int& position) {
    const std::int32_t n = leading_long(rec.text(i));
    if (n <= 1) return 0;
    const int owner = find_owner_gnr(rec, i);
    if (owner == 0) return 0;
    const int count = rec.count();
    const int room = max_record_lines - count;
    const int copies = static_cast<int>(std::min<std::int64_t>(n - 1, room));
    if (copies <= 0) return 0;
    if (position > owner) position += copies;
    auto& entries = rec.table.entry;
    auto& rows = view.gnr_of_field;
    // The ranges overlap and move upwards, hence the backward copy. With 10 lines, owner 4 and
    // multiplier 3, entries 5 to 10 move to 7 to 12, and the copies fill 5 and 6.
    std::copy_backward(entries.begin() + owner + 1, entries.begin() + count + 1,
                       entries.begin() + count + 1 + copies);
    std::copy_backward(rows.begin() + owner + 1, rows.begin() + count + 1, rows.begin() + count + 1 + copies);
    auto& lengths = view.text_length;
    std::copy_backward(lengths.begin() + owner + 1, lengths.begin() + count + 1,
                       lengths.begin() + count + 1 + copies);
    // Copies share the owner's content offset, so the content buffer does not grow.
    field_entry copy = rec.at(owner);
    copy.set_field_marker(0);
    std::fill_n(entries.begin() + owner + 1, copies, copy);
    std::fill_n(rows.begin() + owner + 1, copies, rows[static_cast<std::size_t>(owner)]);
    std::fill_n(lengths.begin() + owner + 1, copies, lengths[static_cast<std::size_t>(owner)]);
    rec.table.set_count(count + copies);
    view.gnr_written_end = std::max(view.gnr_written_end, count + copies + 1);
    view.text_written_end = std::max(view.text_written_end, count + copies + 1);
    return copies;
}

int expand_multipliers(record& rec, record_view& view, int position) {
    for (int k = 1; k <= rec.count(); ++k) {
        // Adding the inserted lines puts k on the multiplier's new place; otherwise the loop would
        // meet and expand it again.
        if (rec.at(k).field == field::multiplier) k += expand_multiplier(rec, view, k, position);
    }
    return position;
}

}  // namespace zor10
