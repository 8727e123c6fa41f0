/*
 * Builds the data records that tests feed into a run and the texts they compare with its results.
 * The builders put cases between a standard head and tail, while the readers reduce screen cells
 * and protocol bytes to plain lines. Texts stay in code page 437 throughout, so comparisons are
 * byte for byte.
 */
#include "tests/zor10/run_fixture.h"

#include "lib/cp437.h"
#include "platform/screen.h"

namespace zor10_test {

std::vector<test_support::adt_rec> one_volume(const std::vector<test_support::adt_rec>& body) {
    auto v = test_support::standard_head();
    v.insert(v.end(), body.begin(), body.end());
    const auto tail = test_support::standard_tail();
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

std::string screen_row(int r) {
    std::string s;
    for (int c = 0; c < host::screen_cols; ++c) s += static_cast<char>(host::cell(r, c).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> protocol_lines(const std::string& protocol) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    int n = 0;
    while (pos < protocol.size()) {
        const std::size_t end = protocol.find("\r\n", pos);
        // A last piece without its CR LF is dropped, not returned as a line.
        if (end == std::string::npos) break;
        const std::string line = protocol.substr(pos, end - pos);
        pos = end + 2;
        // The six lines of the page head are counted off before the dash test, because its title
        // and its closing rule both start with dashes and would end the loop at once. Blank filler
        // lines are dropped too.
        if (++n <= 6 || line.empty()) continue;
        if (line.find("-----") == 0) break;
        lines.push_back(line);
    }
    return lines;
}

test_support::adt_rec insurer_12345(const std::string& cases,
                                    std::vector<std::pair<std::string, std::string>> more) {
    test_support::adt_rec r{"0012", {{"8100", ""}, {"2001", "12345"}, {"2008", "07"}, {"2002", "AOK"}}};
    // Extra fields go before 2011, so the case count stays the record's last field.
    r.fields.insert(r.fields.end(), more.begin(), more.end());
    r.fields.emplace_back("2011", cases);
    return r;
}

std::string protocol_head(int page, const std::string& file, const std::string& kind) {
    // "QLM-Prüfmodul 1/94" in code page 437, in columns 32-49.
    const std::string title =
        std::string(31, '-') + str("QLM-Prüfmodul 1/94"_cp437) + std::string(31, '-') + "\r\n";
    std::string p = std::to_string(page);
    while (p.size() < 4) p.insert(p.begin(), ' ');
    // Cutting comes before padding, so the name fills exactly 12 columns: "X0134567.GES" fits as
    // it is, and a shorter one is set to the right.
    std::string f = file.substr(0, 12);
    while (f.size() < 12) f.insert(f.begin(), ' ');
    std::string name = "Praxis Dr. Muster";
    name.resize(30, ' ');
    std::string nr = "1234567";
    nr.resize(9, ' ');
    return title + " Fehlerprotokoll       " + f + "     Seite " + p + "        Datum   : 05.01.94\r\n" +
           " ===============                                          Uhrzeit : 09:41\r\n" +
           " Arzt :  " + name + " Nr.: " + nr + "    Quartal : 3 / 1993\r\n" + " " + kind + "\r\n" +
           std::string(80, '-') + "\r\n";
}

}  // namespace zor10_test
