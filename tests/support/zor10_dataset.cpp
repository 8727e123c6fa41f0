/*
 * Turns records into file bytes and works out the lengths they must state about themselves.
 * Because a length counts the line that holds it, the text is built first with a placeholder of
 * the final width, measured, and then built again with the real number. build_volumes does this on
 * two levels, for each record and for the whole data set, while the standard_ functions supply
 * ready records with those fields left empty.
 */
#include "tests/support/zor10_dataset.h"

#include <cstdio>

#include "tests/support/adt.h"

namespace test_support {

namespace {

// Pads with zeros on the left, 123 to "00123"; a number of six digits would come out longer and
// upset the measured length.
std::string five(long n) {
    std::string s = std::to_string(n);
    while (s.size() < 5) s.insert(s.begin(), '0');
    return s;
}

// An empty `package` keeps the record's own content of 9202, which is how record_bytes writes a
// single record.
std::string lines(const adt_rec& r, const std::string& length, const std::string& package) {
    std::string out = adt_line("8000", r.type);
    for (const auto& [field, content] : r.fields) {
        if (field == "8100")
            out += adt_line(field, length);
        else if (field == "9202" && !package.empty())
            out += adt_line(field, package);
        else
            out += adt_line(field, content);
    }
    return out;
}

std::string with_length(const adt_rec& r, const std::string& package) {
    // The length field has a fixed width, so one pass with a placeholder gives the length.
    const std::size_t n = lines(r, "00000", package).size();
    return lines(r, five(static_cast<long>(n)), package);
}

}  // namespace

std::string record_bytes(const adt_rec& r) {
    return with_length(r, {});
}

std::vector<std::string> build_volumes(const std::vector<std::vector<adt_rec>>& volumes) {
    // The package length counts every record that carries a length field; its own width is fixed at 8.
    long total = 0;
    // The sum must be complete before any volume is written, since the package header in the first
    // volume also counts the records of later ones.
    for (const auto& v : volumes) {
        for (const auto& r : v) {
            bool has_length = false;
            for (const auto& f : r.fields) has_length = has_length || f.first == "8100";
            // The eight zeros matter: with an empty package, a 9202 line left blank would be
            // measured eight bytes too short.
            if (has_length) total += static_cast<long>(with_length(r, "00000000").size());
        }
    }
    std::string package = std::to_string(total);
    while (package.size() < 8) package.insert(package.begin(), '0');
    std::vector<std::string> out;
    for (const auto& v : volumes) {
        std::string bytes;
        for (const auto& r : v) bytes += with_length(r, package);
        out.push_back(bytes);
    }
    return out;
}

// The empty 8100 and 9202 must be listed although they have no content: the length is put only
// into fields that are present.
std::vector<adt_rec> standard_head(const std::string& physician, int volume, const std::string& quarter,
                                   const std::string& kind) {
    return {
        {"0020", {{"8100", ""}, {"9100", physician}, {"9106", std::to_string(volume)}}},
        {"0022", {{"8100", ""}, {"9202", ""}, {"9204", quarter}, {"9206", kind}}},
        {"0010", {{"8100", ""}, {"0201", physician}, {"0203", "Praxis Dr. Muster"}}},
    };
}

adt_rec standard_case(const std::string& type, const std::string& name, const std::string& first_name,
                      const std::string& insurer, const std::string& status, const std::string& quarter,
                      const std::string& subgroup) {
    adt_rec r{type,
              {{"8100", ""},
               {"3101", name},
               {"3102", first_name},
               {"3103", "01021950"},
               {"3108", status},
               {"4101", quarter},
               {"4104", insurer},
               {"4106", subgroup}}};
    // Every kind of case but the K-Schein needs its subgroup to have a case class.
    if (type == "0102") r.fields.emplace_back("4239", "20");
    if (type == "0103") r.fields.emplace_back("4239", "30");
    if (type == "0104") r.fields.emplace_back("4239", "41");
    return r;
}

// Closes in the reverse order of standard_head: the package inside, the volume outside.
std::vector<adt_rec> standard_tail(int volumes) {
    return {
        {"0023", {{"8100", ""}}},
        {"0021", {{"8100", ""}, {"9107", std::to_string(volumes)}}},
    };
}

}  // namespace test_support
