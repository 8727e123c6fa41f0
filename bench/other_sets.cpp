// Writes the data of a large clean practice in a way of its own, as a second source of benchmark data:
// `bench_other_sets zor10|zor04 CASES FOLDER`. The configuration and the tables are the benchmark
// practice's; the data lines are written here from the record descriptions alone, with their own
// names, insurers, kinds of case, insured statuses, treatment days and fee numbers, drawn from a fixed
// seed so that every run writes the same bytes. The check finds nothing to report in them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cp437.h"
#include "tests/support/sample_sets.h"

namespace {

// A small linear congruential generator: the same numbers on every machine.
struct draw {
    // The whole state of the generator. Adding, dropping or moving one call of below changes the
    // numbers drawn after it, and with them the rest of the written data.
    std::uint64_t state;

    // A number in [0, n).
    int below(int n) {
        // Unsigned arithmetic wraps at 2^64, and this wrap is the modulus of the generator, so no
        // overflow has to be handled.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so 33 bits are dropped and
        // the upper 31 are used. n must be positive, since zero would divide by zero.
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    }
};

// Surnames and first names, German letters among them.
const std::array<std::string_view, 24> surnames = {
    "Müller"_cp437, "Schmidt",      "Schneider",      "Fischer",  "Weber",   "Meyer",
    "Wagner",       "Becker",       "Schäfer"_cp437,  "Koch",     "Bauer",   "Richter",
    "Klein",        "Wolf",         "Schröder"_cp437, "Neumann",  "Schwarz", "Zimmermann",
    "Braun",        "Krüger"_cp437, "Hofmann",        "Hartmann", "Lange",   "Weiß"_cp437};
const std::array<std::string_view, 16> first_names = {
    "Anna",   "Jürgen"_cp437, "Maria",    "Klaus",       "Ursula", "Günter"_cp437, "Helga",        "Dieter",
    "Renate", "Hans-Peter",   "Brigitte", "Özlem"_cp437, "Sabine", "Wolfgang",     "Bärbel"_cp437, "Uwe"};

// Fills with zeros on the left: num(7, 3) gives "007". A number wider than the width comes back in
// full, not cut, so a caller that needs a fixed column must keep its value small enough.
std::string num(long n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

// One data line: three digits of length (the whole line with CR LF), four of field number, content.
void put(std::string& out, std::string_view field, std::string_view content) {
    // The nine bytes around the content are three of length, four of field number and two of line
    // end, so the content "1" is announced as "010". Three digits end at 999, so the content may
    // have at most 990 bytes, and the field number must have exactly four characters.
    out += num(static_cast<long>(content.size()) + 9, 3);
    out += field;
    out += content;
    out += "\r\n";
}

// Records are gathered as their lines behind the 8000 and 8100 lines; the length goes in at the end.
struct record {
    std::string type;
    // The finished lines as put wrote them. The record length depends on all of them, which is why
    // with_length runs last.
    std::string body;
};

std::string with_length(const record& r) {
    std::string head;
    put(head, "8000", r.type);
    // The length line counts itself: nine bytes of frame and five digits make 14. A record with an
    // empty body and a four-character type has 13 + 14 = 27 bytes and carries "00027".
    const std::size_t length = head.size() + 14 + r.body.size();
    put(head, "8100", num(static_cast<long>(length), 5));
    return head + r.body;
}

// The letters of a text as the checker compares them: capitals and German letters folded to their
// small base letter.
std::string folded(std::string_view text, std::size_t width) {
    // The result has exactly the given width: longer text is cut, shorter text is filled with
    // blanks. Keys joined from such pieces compare column by column.
    std::string s(width, ' ');
    for (std::size_t i = 0; i < text.size() && i < width; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char f = static_cast<char>(c);
        if (c >= 'A' && c <= 'Z') f = static_cast<char>(c - 'A' + 'a');
        // This string and the next run in parallel, so the position found in one is the position
        // of the base letter in the other: "Ü" stands at 5 and gives 'u'. This works because each
        // character takes one byte in code page 437; a letter added here needs its partner there.
        const std::string_view german = "äÄöÖüÜß"_cp437;
        static constexpr std::string_view base = "aaoouus";
        const std::size_t at = german.find(static_cast<char>(c));
        if (at != std::string_view::npos) f = base[at];
        s[i] = f;
    }
    return s;
}

struct insurer {
    long number;
    std::string subgroup;
    std::string name;
    // A share relative to the other insurers, not a count of cases.
    int weight;
};

// Insurers of uneven size: a few large ones and a long tail, with numbers spread over the range.
std::vector<insurer> make_insurers(draw& d, int count) {
    static constexpr std::array<std::string_view, 6> kinds = {"AOK", "BKK", "IKK", "LKK", "DAK", "Barmer"};
    std::vector<insurer> out;
    long number = 10000 + d.below(500);
    for (int i = 0; i < count; ++i) {
        // Each step is at least 1, so the numbers rise strictly: no two insurers share one, and
        // the order in the vector is also the order by number. The count must lie between 1 and
        // 89999, or the division fails or leaves below nothing to choose from.
        number += 1 + d.below(89999 / count);
        // The first three insurers weigh 40 each, the others 1 to 6. Among 37 insurers that is 120
        // against about 119 expected for the rest, so three of them receive roughly half of the
        // cases.
        out.push_back(
            {number,
             i % 3 == 0   ? "01"
             : i % 3 == 1 ? "07"
                          : "09",
             std::string(kinds[static_cast<std::size_t>(i) % kinds.size()]) + " Bezirk " + num(i + 1, 3),
             i < 3 ? 40 : 1 + d.below(6)});
    }
    return out;
}

int pick_weighted(draw& d, const std::vector<insurer>& insurers, int total) {
    // Walks through the weights until the drawn number is used up. With weights 40, 40, 40 and r =
    // 85 the remainders are 45, 5 and -35, so index 2 is chosen.
    int r = d.below(total);
    for (std::size_t i = 0; i < insurers.size(); ++i) {
        r -= insurers[i].weight;
        if (r < 0) return static_cast<int>(i);
    }
    // Reached only if total is larger than the sum of the weights; callers pass the exact sum.
    return static_cast<int>(insurers.size()) - 1;
}

struct patient_case {
    // The index into the vector of insurers, not the insurer's number; the vector must therefore
    // keep its order once cases have been drawn.
    int insurer;
    int status;  // 1, 3 or 5
    std::string name, first_name;
    int birth_day, birth_month, birth_year;
    int kind;  // 0 K-Schein, 1 U-Schein, 2 Belegarzt, 3 Notfall (ZOR04 takes 2 and 3 as U-Scheine)
};

// The draws happen in a fixed order, one statement each, so reordering these lines gives different
// data from the same seed.
patient_case make_case(draw& d, const std::vector<insurer>& insurers, int total_weight, int serial) {
    patient_case c;
    c.insurer = pick_weighted(d, insurers, total_weight);
    const int s = d.below(10);
    // Of the ten possible values six give status 1, two give 3 and two give 5.
    c.status = s < 6 ? 1 : s < 8 ? 3 : 5;
    // A surname with a number of its own keeps the patients apart, as a practice's own numbering would.
    c.name = std::string(surnames[static_cast<std::size_t>(d.below(static_cast<int>(surnames.size())))]);
    c.first_name =
        std::string(first_names[static_cast<std::size_t>(d.below(static_cast<int>(first_names.size())))]);
    // The suffix writes serial in base 26, lowest digit first: serial 27 gives "-Bbaa". It is
    // unique for 26^4 = 456976 serials. The longest surname has ten letters, so the five added
    // characters still fit into the 20 columns of the sort key, and no two patients collide there.
    c.name += "-" + std::string(1, static_cast<char>('A' + serial % 26)) +
              std::string(1, static_cast<char>('a' + serial / 26 % 26)) +
              std::string(1, static_cast<char>('a' + serial / 676 % 26)) +
              std::string(1, static_cast<char>('a' + serial / 17576 % 26));
    // Stops at 28, so that the day exists in each month, February included.
    c.birth_day = 1 + d.below(28);
    c.birth_month = 1 + d.below(12);
    c.birth_year = 1910 + d.below(85);
    const int k = d.below(20);
    // Out of twenty values 13 give kind 0, four give 1, two give 2 and one gives 3.
    c.kind = k < 13 ? 0 : k < 17 ? 1 : k < 19 ? 2 : 3;
    return c;
}

// The next case: about one in eight is a U-Schein of the patient of the case before it, the rest are
// new patients.
patient_case next_case(draw& d, const std::vector<insurer>& insurers, int total_weight, int serial,
                       const patient_case* previous) {
    // The first case has no predecessor; the test of the pointer comes first, so no number is
    // drawn for it.
    if (previous && d.below(8) == 0) {
        // The copy keeps insurer, status, names and birth date, so it has the same case key as its
        // predecessor. The serial of this round stays unused, which leaves the later names unique.
        // As the copy may itself be the next predecessor, one patient can have several such cases
        // in a row.
        patient_case c = *previous;
        c.kind = 1;
        return c;
    }
    return make_case(d, insurers, total_weight, serial);
}

// Draws all cases first, sorts them, then writes the records in file order and fills in the
// package length last, when the size of the whole is known.
std::string zor10_data(int cases) {
    draw d{0x5eed1093};
    const auto insurers = make_insurers(d, 37);
    int total_weight = 0;
    for (const auto& i : insurers) total_weight += i.weight;
    std::vector<patient_case> all;
    // The pointer leads into the growing vector. That holds because next_case returns its copy
    // before push_back can move the elements.
    for (int n = 0; n < cases; ++n)
        all.push_back(next_case(d, insurers, total_weight, n, all.empty() ? nullptr : &all.back()));
    // The case key: insurer number, status, name and first name, compared folded.
    std::sort(all.begin(), all.end(), [&](const patient_case& a, const patient_case& b) {
        // Each piece has a fixed width of 5, 1, 20 and 18 characters, so comparing the joined
        // strings compares number, status, name and first name in that order.
        const auto key = [&](const patient_case& c) {
            return num(insurers[static_cast<std::size_t>(c.insurer)].number, 5) + std::to_string(c.status) +
                   folded(c.name, 20) + folded(c.first_name, 18);
        };
        return key(a) < key(b);
    });

    std::vector<record> records;
    records.push_back({"0020", {}});
    put(records.back().body, "9100", "1234567");
    put(records.back().body, "9106", "1");
    records.push_back({"0022", {}});
    // The placeholder has the width of the final number, so the line and record lengths computed
    // around it stay right after the replacement.
    put(records.back().body, "9202", "########");  // the package length, filled in below
    put(records.back().body, "9204", "31993");
    put(records.back().body, "9206", "0");
    records.push_back({"0010", {}});
    put(records.back().body, "0201", "1234567");
    put(records.back().body, "0203", "Gemeinschaftspraxis Dr. med. Köhler und Partner"_cp437);
    // Runs parallel to insurers and starts at zero; the counts go into the 0012 records behind the
    // cases.
    std::vector<int> per_insurer(insurers.size());
    static constexpr std::array<std::string_view, 12> fees = {"001",  "004",  "010",  "060",  "250", "3500",
                                                              "3511", "7120", "7210", "8001", "065", "7000"};
    for (const patient_case& c : all) {
        ++per_insurer[static_cast<std::size_t>(c.insurer)];
        const insurer& ins = insurers[static_cast<std::size_t>(c.insurer)];
        // Indexed by the kind of the case, so the order here must follow the numbering in
        // patient_case.
        static constexpr std::array<std::string_view, 4> types = {"0101", "0102", "0103", "0104"};
        record r{std::string(types[static_cast<std::size_t>(c.kind)]), {}};
        put(r.body, "3101", c.name);
        put(r.body, "3102", c.first_name);
        put(r.body, "3103", num(c.birth_day, 2) + num(c.birth_month, 2) + num(c.birth_year, 4));
        put(r.body, "3108", std::to_string(c.status));
        put(r.body, "4101", "31993");
        put(r.body, "4104", num(ins.number, 5));
        put(r.body, "4106", ins.subgroup);
        // Kind 1 draws 20 to 26, kind 2 draws 30 or 31, kind 3 draws 41 to 43. Kind 0 gets no such
        // line and draws nothing.
        if (c.kind == 1) put(r.body, "4239", num(20 + d.below(7), 2));
        if (c.kind == 2) put(r.body, "4239", num(30 + d.below(2), 2));
        if (c.kind == 3) put(r.body, "4239", num(41 + d.below(3), 2));
        // One to nine treatment days through the quarter, one to six fee numbers each.
        const int days = 1 + d.below(9);
        int day = 0;
        for (int k = 0; k < days; ++k) {
            // Each step is at least one day and at most 84 / days, so the days rise strictly and
            // never pass 84. With nine days the step is at most 9 and the last day at most 81.
            day += 1 + d.below(84 / days);
            // The 84 days are three months of 28, July to September. Day 30 gives month 7 + 29 /
            // 28 = 8 and day 1 + 29 % 28 = 2, written as "02081993".
            const int month = 7 + (day - 1) / 28;
            const int dom = 1 + (day - 1) % 28;
            put(r.body, "5000", num(dom, 2) + num(month, 2) + "1993");
            const int n = 1 + d.below(6);
            for (int g = 0; g < n; ++g)
                put(r.body, "5001", fees[static_cast<std::size_t>(d.below(static_cast<int>(fees.size())))]);
        }
        records.push_back(std::move(r));
    }
    for (std::size_t i = 0; i < insurers.size(); ++i) {
        // An insurer that no case was drawn for gets no record, so the list names exactly the
        // insurers that occur.
        if (per_insurer[i] == 0) continue;
        record r{"0012", {}};
        put(r.body, "2001", num(insurers[i].number, 5));
        put(r.body, "2008", insurers[i].subgroup);
        put(r.body, "2002", insurers[i].name);
        put(r.body, "2011", std::to_string(per_insurer[i]));
        records.push_back(std::move(r));
    }
    // The closing records mirror the opening ones: package 0022 to 0023 lies inside volume 0020 to
    // 0021.
    records.push_back({"0023", {}});
    records.push_back({"0021", {}});
    put(records.back().body, "9107", "1");

    std::string out;
    for (const record& r : records) out += with_length(r);
    // Every record carries its length, so the package is the whole file.
    const std::string length = num(static_cast<long>(out.size()), 8);
    // The first match is the placeholder, since no other content contains '#'. The replacement
    // keeps the size as long as the file stays below 100000000 bytes, where num still gives eight
    // digits.
    out.replace(out.find("########"), length.size(), length);
    return out;
}

// Here the cases stay in the order drawn, without sorting. Their text is built first because the
// records 0011 and 0012, which precede them in the file, need their counts.
std::string zor04_data(int cases) {
    draw d{0x5eed0590};
    const auto insurers = make_insurers(d, 23);
    int total_weight = 0;
    for (const auto& i : insurers) total_weight += i.weight;
    // Cases by status per insurer: the announced counts of record 0012.
    std::vector<std::array<int, 3>> per_insurer(insurers.size());
    std::string cases_text;
    // Its numbers are not set yet; the test n > 0 below keeps them from being read before the
    // first case is stored.
    patient_case previous;
    for (int n = 0; n < cases; ++n) {
        const patient_case c = next_case(d, insurers, total_weight, n, n > 0 ? &previous : nullptr);
        previous = c;
        const insurer& ins = insurers[static_cast<std::size_t>(c.insurer)];
        // Status 1, 3 and 5 become the columns 0, 1 and 2 by integer division.
        ++per_insurer[static_cast<std::size_t>(c.insurer)][static_cast<std::size_t>(c.status / 2)];
        record r{c.kind == 0 ? "0101" : "0102", {}};
        put(r.body, "3101", c.name);
        put(r.body, "3102", c.first_name);
        // The birth years all begin with 19, so two digits are enough to tell them apart.
        put(r.body, "3103", num(c.birth_day, 2) + num(c.birth_month, 2) + num(c.birth_year % 100, 2));
        put(r.body, "3108", std::to_string(c.status));
        put(r.body, "4100", "47");
        put(r.body, "4101", "194");
        put(r.body, "4104", num(ins.number, 5));
        // A constant here, matching the 2008 line of the list below; the subgroup drawn up by
        // make_insurers is not used for this program.
        put(r.body, "4106", "01");
        put(r.body, "4107", "1");
        put(r.body, "4239", c.kind == 0 ? "00" : "24");
        const int days = 1 + d.below(5);
        int day = 0;
        for (int k = 0; k < days; ++k) {
            // At most five days with steps up to 84 / days, so the last one is day 84 or earlier,
            // which is 28 March. No month goes past its 28th, so February needs no special case.
            day += 1 + d.below(84 / days);
            const int month = 1 + (day - 1) / 28;
            const int dom = 1 + (day - 1) % 28;
            put(r.body, "5000", num(dom, 2) + num(month, 2) + "94");
            const int g = 1 + d.below(4);
            for (int i = 0; i < g; ++i) put(r.body, "5001", std::to_string(1 + d.below(16)));
        }
        put(r.body, "6000",
            d.below(2) ? std::string_view("Hypertonie")
                       : std::string_view("Lumbalgie, Rückenschmerzen"_cp437));
        cases_text += with_length(r);
    }
    record head{"0020", {}};
    put(head.body, "9100", "4712345");
    put(head.body, "9101", "Praxis-EDV");
    put(head.body, "9102", "KV Bezirk 47");
    put(head.body, "9103", "020494");
    put(head.body, "9104", "001");
    put(head.body, "9105", "001");
    record package{"0022", {}};
    // The pairs are written in the order listed. The array states its size, so a line added here
    // needs a higher count, and a line removed needs a lower one, or an empty pair would be
    // written.
    for (const auto& [f, v] :
         std::array<std::pair<std::string_view, std::string_view>, 11>{{{"9201", "ADT"},
                                                                        {"9202", "00000000"},
                                                                        {"9203", "001"},
                                                                        {"9204", "194"},
                                                                        {"9205", "1"},
                                                                        {"9206", "1"},
                                                                        {"9207", "1"},
                                                                        {"9208", "1"},
                                                                        {"9210", "004"},
                                                                        {"9211", "004"},
                                                                        {"9212", "004"}}})
        put(package.body, f, v);
    record practice{"0010", {}};
    for (const auto& [f, v] :
         std::array<std::pair<std::string_view, std::string_view>, 11>{{{"0101", "4712345"},
                                                                        {"0102", "Praxis am Markt"},
                                                                        {"0103", "Marktplatz 3"},
                                                                        {"0104", "47110 Testhausen"},
                                                                        {"0201", "4712345"},
                                                                        {"0202", "1"},
                                                                        {"0203", "Dr. med. Grünberg"_cp437},
                                                                        {"0204", "Innere Medizin"},
                                                                        {"0205", "Marktplatz 3"},
                                                                        {"0206", "47110 Testhausen"},
                                                                        {"0208", "0471 98765"}}})
        put(practice.body, f, v);
    int named = 0;
    // One record holds all insurers, each as a group that begins with its 2001 line, unlike
    // zor10_data, which writes a record per insurer.
    record list{"0012", {}};
    for (std::size_t i = 0; i < insurers.size(); ++i) {
        const auto& counts = per_insurer[i];
        if (counts[0] + counts[1] + counts[2] == 0) continue;
        ++named;
        put(list.body, "2001", num(insurers[i].number, 5));
        put(list.body, "2002", insurers[i].name);
        put(list.body, "2003", std::to_string(counts[0]));
        put(list.body, "2004", std::to_string(counts[1]));
        put(list.body, "2005", std::to_string(counts[2]));
        put(list.body, "2006", "1");
        put(list.body, "2007", "1");
        put(list.body, "2008", "01");
    }
    record totals{"0011", {}};
    put(totals.body, "1101", "1");
    // Each round of the loop writes one case, so this equals the sum of all counts in the list.
    put(totals.body, "1102", std::to_string(cases));
    put(totals.body, "1103", std::to_string(named));
    record end_package{"0023", {}};
    record end_volume{"0021", {}};
    put(end_volume.body, "9199", "001");
    // This expression alone decides the order in the file; the order in which the records were
    // built above does not matter.
    return with_length(head) + with_length(package) + with_length(practice) + with_length(totals) +
           with_length(list) + cases_text + with_length(end_package) + with_length(end_volume);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: bench_other_sets zor10|zor04 CASES FOLDER\n", stderr);
        return 2;
    }
    const std::string_view program = argv[1];
    // atoi gives 0 for a text that is no number, which the check below then rejects.
    const int cases = std::atoi(argv[2]);
    const std::filesystem::path folder = argv[3];
    if (cases <= 0 || (program != "zor10" && program != "zor04")) {
        std::fputs("bench_other_sets: give zor10 or zor04 and a positive number of cases\n", stderr);
        return 2;
    }
    std::error_code ec;
    // Deletes the whole target folder, so it comes after the arguments have been checked. With the
    // error code the call does not throw, and a folder that does not exist is no error.
    std::filesystem::remove_all(folder, ec);
    // The practice's configuration and tables; its data are replaced by the ones written here.
    test_support::sample_files practice;
    const bool zor10 = program == "zor10";
    for (auto& file : (zor10 ? test_support::zor10_sample(1) : test_support::zor04_sample(1)).files) {
        if (file.first != (zor10 ? test_support::zor10_sample_data : test_support::zor04_sample_data))
            practice.files.push_back(std::move(file));
    }
    const std::string data = zor10 ? zor10_data(cases) : zor04_data(cases);
    // The new data go in under the name of the sample's data file, which the loop left out, so the
    // name occurs once.
    practice.files.emplace_back(zor10 ? test_support::zor10_sample_data : test_support::zor04_sample_data,
                                data);
    test_support::write_sample(folder, practice);
    std::printf("%s: %d cases, %zu bytes of data\n", argv[1], cases, data.size());
    return 0;
}
