// Whole list runs for tests: a diskette set on drive A:, a form that shows every section it prints,
// a sort-order file for district office 47, and the lists read back as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/cp437.h"
#include "platform/testing.h"
#include "tests/support/adt.h"
#include "tests/support/diskette_builder.h"
#include "tests/support/form_builder.h"
#include "tests/support/scratch.h"
#include "tests/support/sort_order_builder.h"
#include "tests/zor04/run_fixture.h"
#include "zor04/lists/lists.h"

namespace zor04_test {

// A case record with the fields that the lists read.
struct CaseSource {
    std::string type = "0101";
    std::string name;
    std::string first_name;
    std::string birth;
    std::string insurer = "12345";
    std::string subgroup = "01";
    std::string quarter = "194";
    std::string status = "1";
    std::string scheinart;  // 4239, none when empty
    bool early_detection = false;
    std::string member_name;  // 3201-3203 when set
    std::string member_first;
    std::string member_birth;
};

inline std::string case_record(const CaseSource& c) {
    std::vector<std::pair<std::string, std::string>> f = {
        {"3101", c.name},    {"3102", c.first_name}, {"3103", c.birth},   {"3108", c.status},
        {"4101", c.quarter}, {"4104", c.insurer},    {"4106", c.subgroup}};
    if (!c.member_name.empty()) {
        f.push_back({"3201", c.member_name});
        f.push_back({"3202", c.member_first});
        f.push_back({"3203", c.member_birth});
    }
    if (c.early_detection) f.push_back({"4203", "010194"});
    if (!c.scheinart.empty()) f.push_back({"4239", c.scheinart});
    std::string body;
    for (const auto& [field, content] : f) body += test_support::adt_line(field, content);
    return test_support::sized_record_of_lines(c.type, body);
}

struct InsurerSource {
    std::string number;
    std::string name;
    std::string subgroup;
};

inline std::string insurer_record(const std::vector<InsurerSource>& insurers) {
    std::string body;
    for (const InsurerSource& i : insurers) {
        body += test_support::adt_line("2001", i.number);
        body += test_support::adt_line("2002", i.name);
        body += test_support::adt_line("2008", i.subgroup);
    }
    return test_support::sized_record_of_lines("0012", body);
}

// One diskette: headers, practice 4712345, the insurers, the cases, trailers.
inline std::string list_diskette(const std::vector<InsurerSource>& insurers,
                                 const std::vector<CaseSource>& cases, std::string_view package_split = "2",
                                 std::string_view package_number = "2") {
    std::string file = test_support::sized_record("0020", {});
    file += test_support::sized_record("0022",
                                       {{"9204", "194"}, {"9205", package_split}, {"9206", package_number}});
    file += test_support::sized_record("0010", {{"0201", "4712345"}, {"0203", "Dr. Test"}});
    file += insurer_record(insurers);
    for (const CaseSource& c : cases) file += case_record(c);
    file += test_support::sized_record("0023", {});
    file += test_support::sized_record("0021", {});
    return file;
}

// The form: every section prints its name, so the text of a list shows which sections came when.
inline test_support::form_source list_form(int lines_per_page) {
    test_support::form_source f;
    f.params = {{"ADZ", std::to_string(lines_per_page)}};
    f.sections = {
        {"skopf", {"SORTIERLISTE {d_anam:10} {d_anum:7} Seite {d_seite:2}\n"}},
        {"kkopf", {"KLAMMERLISTE {d_anam:10} Seite {d_seite:2}\n"}},
        {"kopf", {"Quartal {d_quart:6} {d_abrart:16} {d_datum:8}\n"}},
        {"kassf", {"Kasse {d_kn:5}/{d_kg:2} {d_knam:14} Forts. {d_fs:2}\n"}},
        {"kasse", {"Kasse {d_kn:5}/{d_kg:2} {d_knam:14}\n"}},
        {"zle", {"{d_pn:3} {d_nm:18} {d_dat:8} {d_mfr:1} {d_q:4|----} {d_sk:10} {d_vor:2}\n"}},
        {"fuss", {"fuss {d_seite:2}\f"}},
        {"leer", {"leer\n"}},
        {"zkopfa", {"AMBULANT Seite {d_seite:2}\n"}},
        {"zkopfs", {"STATIONAER Seite {d_seite:2}\n"}},
        {"zkopf", {"Kasse   Name            M   F   R   N   S\n"}},
        {"zzle", {"{d_kn:5}/{d_kg:2} {d_knam:14} {d_M:3} {d_F:3} {d_R:3} {d_N:3} {d_S:3}\n"}},
        {"zfuss", {"zfuss {d_seite:2}\f"}},
        {"zfussg", {"Summe                  {d_gesM:3} {d_gesF:3} {d_gesR:3} {d_gesN:3} {d_gesS:3}\f"}},
    };
    return f;
}

// The sort definition of the tests: quarter letter, insurer, status digit, then the name; a group per
// quarter and insurer; linking on, with kinds 0 and 1 ("AA", "AB") linked and kind 7 apart ("BA").
inline test_support::sort_def_source list_definition(std::string text) {
    test_support::sort_def_source d;
    d.text = std::move(text);
    d.codes = {{'d', 1}, {'x', 8}, {'|', 1}, {'}', 38}};
    d.compare_length = 9;
    d.link = "AAABAAAAAAAAAABAAAAAAAAAAA";
    return d;
}

class ListRun : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        std::filesystem::create_directories(dir / "OUT");
        std::filesystem::create_directories(dir / "WORK");
        set("C:\\FORM.FRM", program->settings.form);
        set("C:\\SORT.CFG", program->settings.sort_order);
        set("C:\\OUT\\SORT.TXT", program->settings.sorted_list);
        set("C:\\OUT\\KLAMMER.TXT", program->settings.linked_list);
        set("C:\\OUT\\FALL.TXT", program->settings.case_summary);
        set("C:\\WORK", program->settings.work_directory);
        std::copy_n("4712345", 7, program->practice.doctor_number.begin());
        write_form(list_form(60));
        test_support::sort_order_source order;
        order.codes = {47};
        order.name = "KV Test";
        for (int k = 0; k < 4; ++k)
            order.defs[static_cast<std::size_t>(k)] = list_definition("Def " + std::to_string(k));
        write_sort_order({order});
        host::DateTime when;
        when.year = 1994;
        when.month = 4;
        when.day = 3;
        when.hour = 9;
        when.minute = 41;
        host::testing::set_now(when);
    }

    void write_form(const test_support::form_source& f) {
        test_support::write_file(dir / "FORM.FRM", test_support::build_form(f).bytes);
    }
    void write_sort_order(const std::vector<test_support::sort_order_source>& records) {
        test_support::write_file(dir / "SORT.CFG", test_support::build_sort_order(records));
    }
    void write_diskette(std::string contents) {
        test_support::DisketteSet set;
        set.diskettes = {std::move(contents)};
        test_support::write_set(drive_a(), set);
    }

    // The lists run with F2 at the prompt, then whatever keys follow.
    void run_lists(std::string_view more_keys = {}) {
        host::testing::set_keys(std::string(terminal_keys::f2) + std::string(more_keys));
        zor04::run_lists(*program);
    }

    // A list file as text, its CR LF read as LF.
    std::string list(std::string_view name) const {
        std::string s = test_support::read_file(dir / "OUT" / name);
        std::string out;
        for (char c : s) {
            if (c != '\r') out += c;
        }
        return out;
    }

    // The lines the run wrote in the check window.
    std::string window() const {
        std::string s;
        for (int r = 9; r <= 21; ++r) {
            std::string row = screen_row(r).substr(2, 74);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            if (!row.empty()) s += row + '\n';
        }
        return s;
    }

    bool work_files_gone() const {
        for (const char* n : {"kvkey$$.$%$", "nmkey$$.$%$", "kasse$$.$%$"}) {
            if (std::filesystem::exists(dir / "WORK" / n)) return false;
        }
        return true;
    }
};

}  // namespace zor04_test
