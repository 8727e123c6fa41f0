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

// The first bytes of a fixed-width value, as many as the field takes; zero bytes print as blanks and
// the field's remaining template bytes stay. Unlike copy_padded it writes no blanks after the value.
template <class Byte>
void put_prefix(std::span<char> field, std::span<const Byte> bytes) {
    const std::size_t n = std::min(field.size(), bytes.size());
    for (std::size_t i = 0; i < n; ++i) field[i] = bytes[i] == 0 ? ' ' : static_cast<char>(bytes[i]);
}

// Formats `format` with the field's width and the value, then puts it padded.
void put_number(std::span<char> field, std::string_view format, std::int64_t value) {
    std::array<char, 256> text;  // only what the formatter writes is read
    const std::size_t n = format_to(text, format, {static_cast<int>(field.size()), value});
    copy_padded(field, std::string_view(text.data(), n));
}

void put_fixed(std::span<char> field, std::string_view text) {
    put_prefix(field, std::span<const char>(text.data(), text.size()));
}

void d_seite(std::span<char> f, const PlaceholderSource& r) {
    put_number(f, "%*d", r.page.page);
}
void d_datum(std::span<char> f, const PlaceholderSource& r) {
    copy_padded(f, r.page.date.data());
}
void d_zeit(std::span<char> f, const PlaceholderSource& r) {
    copy_padded(f, r.page.time.data());
}
void d_anam(std::span<char> f, const PlaceholderSource& r) {
    put_prefix(f, std::span<const char>(r.practice.doctor_name));
}
void d_anum(std::span<char> f, const PlaceholderSource& r) {
    put_prefix(f, std::span<const char>(r.practice.doctor_number));
}
void d_quart(std::span<char> f, const PlaceholderSource& r) {
    // Quarter digit and year of the billing quarter as they stand: a quarter not yet known (0) shows
    // as 0 / 00, not as a quarter of another century.
    const int q = r.practice.billing_quarter - 1;
    std::array<char, 16> text;
    const std::size_t n = format_to(text, "%d / %02d", {q % 4 + 1, q / 4});
    copy_padded(f, std::string_view(text.data(), n));
}
void d_abrart(std::span<char> f, const PlaceholderSource& r) {
    copy_padded(f, billing_kind_names[static_cast<std::size_t>(std::clamp<int>(r.list.sort_variant, 0, 3))]);
}
void d_pn(std::span<char> f, const PlaceholderSource& r) {
    std::array<char, 8> text;
    const std::size_t n = format_to(text, "%u", {r.list.current_case.number()});
    copy_padded(f, std::string_view(text.data(), n));
}
void d_nm(std::span<char> f, const PlaceholderSource& r) {
    const auto width = static_cast<std::size_t>(std::clamp<int>(r.list.key_width, 0, key_blank_size));
    put_prefix(
        f, std::span<const std::uint8_t>(r.list.current_case.key()).subspan(width, key_blank_size - width));
}
void d_q(std::span<char> f, const PlaceholderSource& r) {
    const int offset = r.list.current_case.quarter_offset();
    if (offset == 0) return;
    const QuarterText q = quarter_text(r.practice.billing_quarter, offset);
    std::array<char, 16> text{};
    format_to(text, "%d/%02d", {q.quarter, q.year});
    put_fixed(f, std::string_view(text.data(), 4));
}
void d_dat(std::span<char> f, const PlaceholderSource& r) {
    const std::uint16_t packed = r.list.current_case.birth_date();
    const std::array<char, 6> d = unpack_birth_date(packed);
    const char dot = packed == 0 ? ' ' : '.';  // no birth date: the whole field blank
    const std::array<char, 8> text = {d[0], d[1], dot, d[2], d[3], dot, d[4], d[5]};
    put_fixed(f, std::string_view(text.data(), text.size()));
}
void d_mfr(std::span<char> f, const PlaceholderSource& r) {
    const std::uint8_t s = r.list.current_case.status_bits();
    put_fixed(f, s == status_bit::member ? "M" : s == status_bit::family ? "F" : "R");
}
void d_sk(std::span<char> f, const PlaceholderSource& r) {
    const std::uint8_t k = r.list.current_case.case_subtype();
    copy_padded(f, k < subtype_count ? scheinart_names[k] : std::string_view{});
}
void d_vor(std::span<char> f, const PlaceholderSource& r) {
    if (r.list.current_case.early_detection()) put_fixed(f, "ja");
}
void d_kn(std::span<char> f, const PlaceholderSource& r) {
    put_number(f, "%0*ld", r.list.insurer.kasse_key() / 100);
}
void d_kg(std::span<char> f, const PlaceholderSource& r) {
    put_number(f, "%0*ld", r.list.insurer.kasse_key() % 100);
}
void d_knam(std::span<char> f, const PlaceholderSource& r) {
    put_prefix(f, std::as_const(r.list.insurer).name());
}
void d_fs(std::span<char> f, const PlaceholderSource& r) {
    put_number(f, "%*d", r.page.insurer_page);
}

// A count of the summary's kind, added to its total each time it is printed: a field that a line
// shows twice adds twice, and a total printed before the field in the same line does not hold it yet.
template <int Column, int Total>
void d_count(std::span<char> f, const PlaceholderSource& r) {
    const std::int32_t n = r.list.insurer.count(r.list.summary_kind, Column);
    r.totals.sum[Total] += n;
    put_number(f, "%*ld", n);
}
void d_S(std::span<char> f, const PlaceholderSource& r) {
    const std::int32_t n = r.list.insurer.cases(r.list.summary_kind);
    r.totals.sum[total_s] += n;
    put_number(f, "%*ld", n);
}
template <int Total>
void d_total(std::span<char> f, const PlaceholderSource& r) {
    put_number(f, "%*ld", r.totals.sum[Total]);
}
void d_pzle(std::span<char> f, const PlaceholderSource& r) {
    copy_padded(f, r.page.protocol_line.data());
}

using PlaceholderFill = void (*)(std::span<char> field, const PlaceholderSource& source);

// A handler of the table: the form hands back the source it was opened with.
template <PlaceholderFill Fill>
void bound(std::span<char> field, std::uint16_t /*argument*/, void* context) {
    Fill(field, *static_cast<const PlaceholderSource*>(context));
}

const std::array<form_handler, placeholder_count> table = {{
    {"d_seite", bound<d_seite>},
    {"d_datum", bound<d_datum>},
    {"d_zeit", bound<d_zeit>},
    {"d_anam", bound<d_anam>},
    {"d_anum", bound<d_anum>},
    {"d_quart", bound<d_quart>},
    {"d_abrart", bound<d_abrart>},
    {"d_pn", bound<d_pn>},
    {"d_nm", bound<d_nm>},
    {"d_q", bound<d_q>},
    {"d_dat", bound<d_dat>},
    {"d_mfr", bound<d_mfr>},
    {"d_sk", bound<d_sk>},
    {"d_vor", bound<d_vor>},
    {"d_kn", bound<d_kn>},
    {"d_kg", bound<d_kg>},
    {"d_knam", bound<d_knam>},
    {"d_fs", bound<d_fs>},
    {"d_M", bound<d_count<count_m, total_m>>},
    {"d_F", bound<d_count<count_f, total_f>>},
    {"d_R", bound<d_count<count_r, total_r>>},
    {"d_N", bound<d_count<count_n, total_n>>},
    {"d_S", bound<d_S>},
    {"d_gesM", bound<d_total<total_m>>},
    {"d_gesF", bound<d_total<total_f>>},
    {"d_gesR", bound<d_total<total_r>>},
    {"d_gesN", bound<d_total<total_n>>},
    {"d_gesS", bound<d_total<total_s>>},
    {"d_pzle", bound<d_pzle>},
}};

}  // namespace

std::span<const form_handler, placeholder_count> placeholder_table() {
    return table;
}

// The form only hands the context back to the handlers, which read the source and add to the totals
// it refers to; the source itself stays as it is.
std::unique_ptr<print_form> open_placeholder_form(std::string_view path, int handle,
                                                  const PlaceholderSource& source,
                                                  std::string_view output_override) {
    return form_open(path, table, nullptr, handle, const_cast<PlaceholderSource*>(&source), output_override);
}
std::unique_ptr<print_form> open_placeholder_form(std::string_view path, host::File& output,
                                                  const PlaceholderSource& source) {
    return form_open(path, table, nullptr, output, const_cast<PlaceholderSource*>(&source));
}

}  // namespace zor04
