#include "zor04/placeholders.h"

#include <algorithm>
#include <utility>

#include "lib/cp437.h"
#include "lib/format.h"
#include "lib/text.h"

namespace zor04 {

const std::array<std::string_view, 4> billing_kind_names = {
    "Gesamtabrechnung"_cp437.view(), "RVO-Kassen"_cp437.view(), "Ersatzkassen"_cp437.view(),
    "Sonstige Kostenträger"_cp437.view()};

const std::array<std::string_view, subtype_count> scheinart_names = {
    "Kraschein", "UE/Konsil",  "UE/Auftrag", "UE/Mitbeh",  "UE/Selbst", "UE/Sta-amb", "UE/Sta-sta",
    "Belschein", "NV/Arztnot", "NV/Urvertr", "NV/Zentnot", "NV/Taxi",   "NV/Rettwag"};

namespace {

// What the placeholders read when nothing else was bound: every value empty or zero.
form_state empty_page;
const PracticeData empty_practice;
ListLineState empty_list;

// The parts of the source that a handler reads, never null.
struct Reading {
    form_state& page;
    const PracticeData& practice;
    ListLineState& list;
};

Reading reading(void* context) {
    const auto* s = static_cast<const PlaceholderSource*>(context);
    if (s == nullptr) return {empty_page, empty_practice, empty_list};
    return {s->page != nullptr ? *s->page : empty_page,
            s->practice != nullptr ? *s->practice : empty_practice,
            s->list != nullptr ? *s->list : empty_list};
}

// The text blank-padded to the field, cut when longer; a zero byte ends the text.
void put_padded(std::span<char> field, std::string_view text) {
    text = up_to_zero(text);
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = i < text.size() ? text[i] : ' ';
}

// The first bytes of a fixed-width value, as many as the field takes; zero bytes print as blanks and
// the field's remaining template bytes stay.
template <class Byte>
void put_prefix(std::span<char> field, std::span<const Byte> bytes) {
    const std::size_t n = std::min(field.size(), bytes.size());
    for (std::size_t i = 0; i < n; ++i) field[i] = bytes[i] == 0 ? ' ' : static_cast<char>(bytes[i]);
}

// Formats `format` with the field's width and the value, then puts it padded.
void put_number(std::span<char> field, std::string_view format, std::int64_t value) {
    std::array<char, 256> text{};
    format_to(text, format, {static_cast<int>(field.size()), value});
    put_padded(field, text.data());
}

void put_fixed(std::span<char> field, std::string_view text) {
    put_prefix(field, std::span<const char>(text.data(), text.size()));
}

void d_seite(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_number(f, "%*d", r.page.page);
}
void d_datum(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_padded(f, r.page.date.data());
}
void d_zeit(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_padded(f, r.page.time.data());
}
void d_anam(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_prefix(f, std::span<const char>(r.practice.doctor_name));
}
void d_anum(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_prefix(f, std::span<const char>(r.practice.doctor_number));
}
void d_quart(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    // Quarter digit and year of the billing quarter as they stand: a quarter not yet known (0) shows
    // as 0 / 00, not as a quarter of another century.
    const int q = r.practice.billing_quarter - 1;
    std::array<char, 16> text{};
    format_to(text, "%d / %02d", {q % 4 + 1, q / 4});
    put_padded(f, text.data());
}
void d_abrart(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_padded(f, billing_kind_names[static_cast<std::size_t>(std::clamp<int>(r.list.sort_variant, 0, 3))]);
}
void d_pn(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    std::array<char, 8> text{};
    format_to(text, "%u", {r.list.current_case.number()});
    put_padded(f, text.data());
}
void d_nm(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    const auto width = static_cast<std::size_t>(std::clamp<int>(r.list.key_width, 0, key_blank_size));
    put_prefix(
        f, std::span<const std::uint8_t>(r.list.current_case.key()).subspan(width, key_blank_size - width));
}
void d_q(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    const int offset = r.list.current_case.quarter_offset();
    if (offset == 0) return;
    const QuarterText q = quarter_text(r.practice.billing_quarter, offset);
    std::array<char, 16> text{};
    format_to(text, "%d/%02d", {q.quarter, q.year});
    put_fixed(f, std::string_view(text.data(), 4));
}
void d_dat(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    const std::uint16_t packed = r.list.current_case.birth_date();
    const std::array<char, 6> d = unpack_birth_date(packed);
    const char dot = packed == 0 ? ' ' : '.';  // no birth date: the whole field blank
    const std::array<char, 8> text = {d[0], d[1], dot, d[2], d[3], dot, d[4], d[5]};
    put_fixed(f, std::string_view(text.data(), text.size()));
}
void d_mfr(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    const std::uint8_t s = r.list.current_case.status_bits();
    put_fixed(f, s == status_bit::member ? "M" : s == status_bit::family ? "F" : "R");
}
void d_sk(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    const std::uint8_t k = r.list.current_case.case_subtype();
    put_padded(f, k < subtype_count ? scheinart_names[k] : std::string_view{});
}
void d_vor(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    if (r.list.current_case.early_detection()) put_fixed(f, "ja");
}
void d_kn(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_number(f, "%0*ld", r.list.insurer.kasse_key() / 100);
}
void d_kg(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_number(f, "%0*ld", r.list.insurer.kasse_key() % 100);
}
void d_knam(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_prefix(f, std::as_const(r.list.insurer).name());
}
void d_fs(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_number(f, "%*d", r.page.insurer_page);
}

// A count of the summary's kind, added to its total each time it is printed.
template <int Column>
void d_count(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    ListLineState& l = r.list;
    const std::uint16_t n = l.insurer.count(l.summary_kind, Column);
    l.totals[Column] += n;
    put_number(f, "%*ld", n);
}
void d_S(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    ListLineState& l = r.list;
    const std::int32_t n = l.insurer.count(l.summary_kind, count_m) +
                           l.insurer.count(l.summary_kind, count_f) +
                           l.insurer.count(l.summary_kind, count_r);
    l.totals[total_s] += n;
    put_number(f, "%*ld", n);
}
template <int Total>
void d_total(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_number(f, "%*ld", r.list.totals[Total]);
}
void d_pzle(std::span<char> f, std::uint16_t /*argument*/, void* context) {
    const Reading r = reading(context);
    put_padded(f, r.page.protocol_line.data());
}

const std::array<form_handler, placeholder_count> table = {{
    {"d_seite", d_seite},
    {"d_datum", d_datum},
    {"d_zeit", d_zeit},
    {"d_anam", d_anam},
    {"d_anum", d_anum},
    {"d_quart", d_quart},
    {"d_abrart", d_abrart},
    {"d_pn", d_pn},
    {"d_nm", d_nm},
    {"d_q", d_q},
    {"d_dat", d_dat},
    {"d_mfr", d_mfr},
    {"d_sk", d_sk},
    {"d_vor", d_vor},
    {"d_kn", d_kn},
    {"d_kg", d_kg},
    {"d_knam", d_knam},
    {"d_fs", d_fs},
    {"d_M", d_count<count_m>},
    {"d_F", d_count<count_f>},
    {"d_R", d_count<count_r>},
    {"d_N", d_count<count_n>},
    {"d_S", d_S},
    {"d_gesM", d_total<total_m>},
    {"d_gesF", d_total<total_f>},
    {"d_gesR", d_total<total_r>},
    {"d_gesN", d_total<total_n>},
    {"d_gesS", d_total<total_s>},
    {"d_pzle", d_pzle},
}};

}  // namespace

std::span<const form_handler, placeholder_count> placeholder_table() {
    return table;
}

}  // namespace zor04
