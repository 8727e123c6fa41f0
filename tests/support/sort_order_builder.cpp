/*
 * Lays out sort-order records as fixed-size byte images. Each starts as a string of zero bytes
 * into which the parts are written at fixed offsets; a record is 48 bytes of head and four
 * definitions of 286, together 1192. Input too long for its place throws instead of shifting what
 * follows.
 */
#include "tests/support/sort_order_builder.h"

#include <stdexcept>

namespace test_support {

namespace {
// A code byte that the district offices never use fills the unused places.
constexpr char unused_code = static_cast<char>(0x80);

void put_text(std::string& out, std::size_t offset, const std::string& text, std::size_t area) {
    // The >= keeps a zero byte behind the text: an area of 60 takes 59 characters.
    if (text.size() >= area) throw std::invalid_argument("sort-order text too long: " + text);
    out.replace(offset, text.size(), text);
}
}  // namespace

std::string build_sort_def(const sort_def_source& def) {
    std::string out(286, '\0');
    put_text(out, 0, def.text, 60);
    if (def.codes.size() > 15) throw std::invalid_argument("more than 15 sort codes");
    std::size_t at = 60;
    for (const auto& [code, width] : def.codes) {
        out[at++] = code;
        out[at++] = static_cast<char>(width);
    }
    // Ends the code list. Even 15 pairs fill only 60 to 89, so this byte lands at 90 at the
    // latest, before the kinds at 92.
    out[at] = static_cast<char>(0xFF);
    for (std::size_t k = 0; k < def.kinds.size(); ++k) out[92 + k] = static_cast<char>(def.kinds[k]);
    if (def.link.size() > 26) throw std::invalid_argument("more than 26 linking characters");
    out.replace(220, def.link.size(), def.link);
    out[284] = static_cast<char>(def.compare_length);
    out[285] = static_cast<char>(def.flags);
    return out;
}

std::string build_sort_order(const std::vector<sort_order_source>& records) {
    std::string out;
    for (const auto& record : records) {
        std::string r(48, '\0');
        if (record.codes.size() > 16) throw std::invalid_argument("more than 16 codes");
        for (std::size_t k = 0; k < 16; ++k)
            r[k] = k < record.codes.size() ? static_cast<char>(record.codes[k]) : unused_code;
        put_text(r, 16, record.name, 32);
        for (const auto& def : record.defs) r += build_sort_def(def);
        out += r;
    }
    return out;
}

}  // namespace test_support
