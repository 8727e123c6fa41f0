#include "tests/support/sample_sets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "tests/support/adt.h"
#include "tests/support/diskette_builder.h"
#include "tests/support/form_builder.h"
#include "tests/support/printer_table_builder.h"
#include "tests/support/rule_table_builder.h"
#include "tests/support/scratch.h"
#include "tests/support/sort_order_builder.h"
#include "tests/support/zor10_dataset.h"

namespace test_support {

const std::string& sample_files::at(const std::string& name) const {
    static const std::string none;
    for (const auto& [path, bytes] : files) {
        if (path == name) return bytes;
    }
    return none;
}

void write_sample(const std::filesystem::path& folder, const sample_files& sample) {
    for (const auto& [path, bytes] : sample.files) write_file(folder / path, bytes);
}

namespace {

// A name made of letters only, so that the n-th name sorts after the (n-1)-th.
std::string letters(int n, int width) {
    std::string s(static_cast<std::size_t>(width), 'a');
    for (int i = width - 1; i >= 0 && n > 0; --i, n /= 26)
        s[static_cast<std::size_t>(i)] = static_cast<char>('a' + n % 26);
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::string digits(int n, int width) {
    std::string s = std::to_string(n);
    while (s.size() < static_cast<std::size_t>(width)) s.insert(s.begin(), '0');
    return s;
}

// The 50 rules of the cases. None fires on the sample: the fee-number loops look for a number below 0,
// the day loops for a day after 1995, the single tests for what a clean case never holds. Steps for a
// case of 6 days with 3 fee numbers each: 4 x 129 + 4 x 45 + 42 short rules of 2 to 6 steps, about 900.
std::string case_rules() {
    std::string s;
    for (int m = 1; m <= 50; ++m)
        s += "message " + std::to_string(m) + " 15 1 0 \"Regel " + std::to_string(m) + "\\n\"\n";
    s += "group 100\n";
    int m = 0;
    auto rule = [&](const std::string& body) { s += "rule " + std::to_string(++m) + "\n" + body; };
    for (int i = 0; i < 4; ++i) {
        rule(
            "  open_scope -1, done\n"
            "loop:\n"
            "  find_field 5001\n"
            "  load_value\n"
            "  mode_lt\n"
            "  compare 101, \"" +
            std::to_string(-i) +
            "\"\n"
            "  end_item\n"
            "  test_count 3, 0\n"
            "  return\n"
            "done:\n"
            "  halt\n");
    }
    for (int i = 0; i < 4; ++i) {
        rule(
            "  open_scope -1, done\n"
            "loop:\n"
            "  find_field 5000\n"
            "  load_value\n"
            "  mode_gt\n"
            "  compare 100, \"3112199" +
            std::to_string(6 + i) +
            "\"\n"
            "  end_item\n"
            "  test_count 3, 0\n"
            "  return\n"
            "done:\n"
            "  halt\n");
    }
    const std::array<const char*, 8> short_rules = {
        // an empty name
        "  open_scope -1, done\n  find_field 3101\n  test_length 9, 0\n  halt\ndone:\n  halt\n",
        // an insurer number above five digits
        "  open_scope -1, done\n  find_field 4104\n  load_value\n  mode_gt\n  compare 103, \"99999\"\n  "
        "halt\n"
        "done:\n  halt\n",
        // a case class of the inpatient kinds
        "  test_class 13, 14\n  halt\n",
        // a birth date that is no date
        "  open_scope -1, done\n  find_field 3103\n  load_value\n  is_ttmmjjjj\n  not\n  halt\ndone:\n  "
        "halt\n",
        // points that do not add up
        "  num_push 3\n  num_push 4\n  num_add\n  num_push 7\n  num_ne\n  halt\n",
        // a status that is not a digit
        "  open_scope -1, done\n  find_field 3108\n  load_value\n  is_digits\n  not\n  halt\ndone:\n  halt\n",
        // a quarter after the billing quarter
        "  open_scope -1, done\n  find_field 4101\n  load_value\n  mode_gt\n  compare 102, \"41993\"\n  "
        "halt\n"
        "done:\n  halt\n",
        // a first name longer than its field
        "  open_scope -1, done\n  find_field 3102\n  test_length 11, 28\n  halt\ndone:\n  halt\n",
    };
    for (int i = 0; i < 42; ++i) rule(short_rules[static_cast<std::size_t>(i) % short_rules.size()]);
    return s;
}

// The 50 rules of the cases in shapes other than the counting loop, none of which the machine runs as
// one; none fires on the sample. Their loops test a chain of conditions (a length, then a comparison
// with another field), look at fee numbers without loading a value, walk classes of lines (outside the
// services, 0; the services after a fee number, -2), count within the lines of each day or fee number
// (sub_range and a nested scope), and run over the first and the later treatment days; their single
// tests look for dates in optional fields, which only the cases with optional lines hold (4110) or none
// does, so that most searches walk the whole record or its header. Steps for a case of 6 days with 3 fee
// numbers each: about 1,100, and 1,200 with the optional lines.
std::string varied_case_rules() {
    std::string s;
    for (int m = 1; m <= 50; ++m)
        s += "message " + std::to_string(m) + " 15 1 0 \"Regel " + std::to_string(m) + "\\n\"\n";
    s += "group 100\n";
    int m = 0;
    auto rule = [&](std::string_view body) { s += "rule " + std::to_string(++m) + "\n" + std::string(body); };
    // A treatment day of eight characters outside the quarter of the case.
    rule(R"(  open_scope 5000, done
loop:
  find_field 5000
  test_length 9, 8
  jump_false item
  drop
  load_value
  compare 201, field 4101
  not
item:
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A treatment day before the date of birth; a day of another length is the field check's.
    rule(R"(  open_scope 5000, done
loop:
  find_field 5000
  test_length 9, 8
  exit_false
  load_value
  mode_lt
  compare 100, field 3103
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A fee number above 8999 among the valid ones, by its code alone.
    rule(R"(  open_scope 5000, done
loop:
  find_field 5001
  mode_ge
  compare 2, gnr "1"
  exit_false
  mode_gt
  compare 2, gnr "8999"
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A day with more than nine fee numbers.
    rule(R"(  open_scope 5000, done
day:
  find_field 5000
  sub_range 5000
  open_scope 0, counted
fee:
  find_field 5001
  count
  test_count 3, 9
  return
counted:
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A fee number with more than two lines of its own behind it.
    rule(R"(  open_scope 5000, done
fee:
  find_field 5001
  sub_range 5001
  open_scope 0, counted
line:
  find_field -2
  count
  test_count 3, 2
  return
counted:
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A fee number of the first day below 1.
    rule(R"(  open_first_day done
loop:
  find_field 5001
  mode_lt
  compare 2, gnr "1"
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A later day that is not after the first one.
    rule(R"(  open_later_days done
loop:
  find_field 5000
  test_length 9, 8
  exit_false
  load_value
  mode_le
  compare 100, field 5000
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A later day with fee number 9999.
    rule(R"(  open_later_days done
day:
  find_field 5000
  sub_range 5000
  open_scope 0, counted
fee:
  find_field 5001
  compare 2, gnr "9999"
  end_item
  test_count 3, 0
  return
counted:
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // A line outside the services longer than 60 characters, unless it is marked to be skipped.
    rule(R"(  open_scope -1, done
loop:
  find_field 0
  test_marker 6
  exit_true
  test_length 11, 60
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // More than 20 lines in the header.
    rule(R"(  open_scope 3000, done
loop:
  find_field 0
  count
  test_count 3, 20
  return
done:
  halt
)");
    // A service line after a fee number that is not letters.
    rule(R"(  open_scope 5000, done
loop:
  find_field -2
  load_value
  is_alpha
  not
  end_item
  test_count 3, 0
  return
done:
  halt
)");
    // Points of the services that do not add up to those of their fee numbers.
    rule(R"(  num_push 0
  open_scope 5000, done
loop:
  find_field 5001
  add_points
  return
done:
  drop
  push_points gnr "1"
  num_ne
  halt
)");
    // Dates of optional fields that are no dates, wherever in the record they stand.
    for (const char* test :
         {"4102 is_ttmmjjjj", "4109 is_ttmmjjjj", "4110 is_ttmmjjjj", "4150 is_ttmmjjjj", "4151 is_ttmmjjjj",
          "4206 is_ttmmjjjj", "3110 is_ttmmjj", "4233 is_date8_range", "4234 is_qjjjj", "4235 is_mmjjjj"}) {
        const std::string_view t = test;
        rule("  open_scope -1, done\n  find_field " + std::string(t.substr(0, 4)) + "\n  load_value\n  " +
             std::string(t.substr(5)) + "\n  not\n  halt\ndone:\n  halt\n");
    }
    // Times and dates of optional fields of the header that are no times or dates.
    for (const char* test : {"4103 is_time4", "4105 is_time6_range", "4107 is_ttmmjjjj",
                             "4108 is_date6_range", "4112 is_time4_range", "4113 is_time6"}) {
        const std::string_view t = test;
        rule("  open_scope 3000, done\n  find_field " + std::string(t.substr(0, 4)) + "\n  load_value\n  " +
             std::string(t.substr(5)) + "\n  not\n  halt\ndone:\n  halt\n");
    }
    const std::array<const char*, 22> single = {
        // a name that is not letters
        "  open_scope -1, done\n  find_field 3101\n  load_value\n  is_alpha\n  not\n  halt\ndone:\n  halt\n",
        // an empty name
        "  open_scope -1, done\n  find_field 3101\n  test_length 9, 0\n  halt\ndone:\n  halt\n",
        // a marked name
        "  open_scope -1, done\n  find_field 3101\n  test_marker 1\n  halt\ndone:\n  halt\n",
        // a first name longer than its field
        "  open_scope -1, done\n  find_field 3102\n  test_length 11, 28\n  halt\ndone:\n  halt\n",
        // a first name that fits no pattern at all
        "  open_scope -1, done\n  find_field 3102\n  load_value\n  compare 3, \"*\"\n  not\n  halt\ndone:\n"
        "  halt\n",
        // a date of birth that is no date
        "  open_scope -1, done\n  find_field 3103\n  load_value\n  is_ttmmjjjj\n  not\n  halt\ndone:\n  "
        "halt\n",
        // a date of birth after the first treatment day
        "  open_scope -1, done\n  find_field 3103\n  load_value\n  is_ttmmjjjj\n  exit_false\n  mode_gt\n"
        "  compare 100, field 5000\n  halt\ndone:\n  halt\n",
        // a status other than 5, 3 and 1
        "  open_scope -1, done\n  find_field 3108\n  load_value\n  compare 1, \"5\"\n  jump_true ok\n  drop\n"
        "  compare 1, \"3\"\n  jump_true ok\n  drop\n  compare 1, \"1\"\nok:\n  not\n  halt\ndone:\n  halt\n",
        // a status of digits above 5
        "  open_scope -1, done\n  find_field 3108\n  load_value\n  is_digits\n  exit_false\n  mode_gt\n"
        "  compare 101, \"5\"\n  halt\ndone:\n  halt\n",
        // a quarter that is no quarter
        "  open_scope -1, done\n  find_field 4101\n  load_value\n  is_qjjjj\n  not\n  halt\ndone:\n  halt\n",
        // a quarter other than the billing quarter
        "  open_scope -1, done\n  find_field 4101\n  load_value\n  compare 102, \"31993\"\n  not\n  halt\n"
        "done:\n  halt\n",
        // an insurer number of other than five digits
        "  open_scope -1, done\n  find_field 4104\n  load_value\n  match_pattern \"99999\"\n  not\n  halt\n"
        "done:\n  halt\n",
        // an insurer number below 10000
        "  open_scope -1, done\n  find_field 4104\n  load_value\n  mode_lt\n  compare 103, \"10000\"\n  "
        "halt\n"
        "done:\n  halt\n",
        // a subgroup of other than two digits
        "  open_scope -1, done\n  find_field 4106\n  load_value\n  match_pattern \"99\"\n  not\n  halt\n"
        "done:\n  halt\n",
        // a K-Schein with a subgroup of its kind
        "  test_class 0, 0\n  jump_false done\n  open_scope -1, done\n  find_field 4239\n  not\n  halt\n"
        "done:\n  halt\n",
        // a case class of the inpatient kinds
        "  test_class 8, 9\n  halt\n",
        // a record length of other than five characters
        "  open_scope -1, done\n  find_field 8100\n  test_length 14, 5\n  halt\ndone:\n  halt\n",
        // points that do not add up
        "  num_push 3\n  num_push 4\n  num_add\n  num_push 7\n  num_ne\n  halt\n",
        // a fee number's points below none
        "  push_points gnr \"40\"\n  num_push 0\n  num_lt\n  halt\n",
        // a diagnosis longer than 60 characters
        "  open_scope 6000, done\nloop:\n  find_field 6000\n  test_length 11, 60\n  end_item\n"
        "  test_count 3, 0\n  return\ndone:\n  halt\n",
        // a record without any treatment day
        "  open_first_day none\n  halt\nnone:\n  not\n  halt\n",
        // a case with more than 99 fee numbers
        "  open_scope 5000, done\nloop:\n  find_field 5001\n  count\n  test_count 3, 99\n  return\ndone:\n"
        "  halt\n",
    };
    for (const char* body : single) rule(body);
    return s;
}

// A name of `width` letters that sorts as letters(n, 8) does: a long name is the short one with more
// letters behind it.
std::string name_of(int n, int width, bool long_name, int long_width) {
    static constexpr std::string_view more = "schmidtbergerhausenfeldmann";
    std::string s = letters(n, width);
    if (long_name) s += more.substr(0, static_cast<std::size_t>(long_width - width));
    return s;
}

// The number of insurer i: 10000, 11111, 12222 ... for few insurers, closer together for many, always
// five digits.
std::string insurer_number(int i, int insurers) {
    return digits(10000 + i * std::min(1111, 89999 / insurers), 5);
}

// Treatment day d of `days` within the quarter `back` quarters before the billing quarter, as DD, MM
// and the four-digit year; the days of a case rise through the quarter.
struct day_of_quarter {
    int day, month, year;
};
day_of_quarter treatment_day(int d, int days, int first_month, int year) {
    const int offset = d * 84 / days;
    return {1 + offset % 28, first_month + offset / 28, year};
}

// The quarter `back` quarters before the quarter q of `year`: {quarter, year}.
std::pair<int, int> quarter_before(int q, int year, int back) {
    const int index = year * 4 + (q - 1) - back;
    return {index % 4 + 1, index / 4};
}

adt_rec zor10_case(int n, int patient, int back, const std::string& insurer, const sample_shape& shape) {
    const auto [quarter, year] = quarter_before(3, 1993, back);
    adt_rec r = standard_case("0101", name_of(patient, 8, shape.long_names, 28),
                              name_of(patient * 7 + 3, 6, shape.long_names, 28), insurer, "1",
                              std::to_string(quarter) + std::to_string(year));
    if (shape.faulty_every > 0 && n % shape.faulty_every == shape.faulty_every - 1)
        r.fields[3].second = "32131950";
    const bool optional = shape.optional_every > 0 && n % shape.optional_every == shape.optional_every - 1;
    if (optional) r.fields.emplace_back("4110", "01" + digits(quarter * 3 - 2, 2) + std::to_string(year));
    const int fees = shape.fees_per_day > 0 ? shape.fees_per_day : 3;
    auto services_of_day = [&](int d) {
        for (int g = 0; g < fees; ++g) {
            r.fields.emplace_back("5001", digits(1 + (n + d * fees + g) % 40, 6));
            if (optional && g == 0) r.fields.emplace_back("5002", "Hausbesuch");
        }
    };
    if (shape.days == 0 && back == 0) {
        static constexpr std::array<const char*, 6> days = {"05071993", "12071993", "03081993",
                                                            "17081993", "02091993", "20091993"};
        for (int d = 0; d < 6; ++d) {
            r.fields.emplace_back("5000", days[static_cast<std::size_t>(d)]);
            services_of_day(d);
        }
    } else {
        const int days = shape.days > 0 ? shape.days : 6;
        for (int d = 0; d < days; ++d) {
            const day_of_quarter t = treatment_day(d, days, quarter * 3 - 2, year);
            r.fields.emplace_back("5000", digits(t.day, 2) + digits(t.month, 2) + std::to_string(t.year));
            services_of_day(d);
        }
    }
    if (optional) r.fields.emplace_back("6000", "Akute Bronchitis");
    return r;
}

// Lets the case records hold the optional lines of sample_shape::optional_every: 4110 behind 4106, 5002
// behind a fee number and followed by what may follow one, and diagnoses at the end.
void allow_optional_lines(rule_table_def& table) {
    table.fields.push_back({4110, 8, 8, 4, "Datum", {}});
    table.fields.push_back({5002, 1, 60, 1, "Art der Leistung", {}});
    table.fields.push_back({6000, 1, 60, 1, "Diagnose", {}});
    for (std::size_t row = 4; row <= 7; ++row) {
        auto& rules = table.rows[row].rules;
        auto at = [&](int field) {
            for (std::size_t i = 0; i < rules.size(); ++i)
                if (rules[i].field == field) return static_cast<int>(i);
            return -1;
        };
        const int subgroup = at(4106), day = at(5000), fee = at(5001);
        const int date = static_cast<int>(rules.size()), text = date + 1, diagnosis = date + 2;
        field_rule_def date_rule{4110, false, false, rules[static_cast<std::size_t>(subgroup)].next,
                                 rules[static_cast<std::size_t>(subgroup)].may_end};
        rules[static_cast<std::size_t>(subgroup)].next.push_back(date);
        rules[static_cast<std::size_t>(fee)].next.push_back(text);
        rules[static_cast<std::size_t>(fee)].next.push_back(diagnosis);
        rules.push_back(date_rule);
        rules.push_back({5002, false, false, {day, fee, diagnosis}, true});
        rules.push_back({6000, false, false, {diagnosis}, true});
    }
}

}  // namespace

sample_files zor10_sample(int cases, bool display, bool two_volumes) {
    sample_shape shape;
    shape.volumes = two_volumes ? 2 : 1;
    return zor10_sample(cases, shape, display);
}

sample_files zor10_sample(int cases, const sample_shape& shape, bool display) {
    rule_table_def table = standard_table();
    table.bv_source = shape.rules == sample_shape::zor10_rules::varied ? varied_case_rules() : case_rules();
    // A treatment day's fee numbers may be followed by the next day.
    for (std::size_t row = 4; row <= 7; ++row) {
        auto& rules = table.rows[row].rules;
        int day = -1;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rules[i].field == 5000) day = static_cast<int>(i);
        }
        for (auto& r : rules) {
            if (r.field == 5001 && day >= 0) r.next.push_back(day);
        }
    }

    if (shape.optional_every > 0) allow_optional_lines(table);

    // The cases of the billing quarter come first, then those of the quarters before it, the earliest
    // first: the case key begins with the distance to the billing quarter, which sorts so. Each patient
    // has one case in every quarter.
    const int patients = (cases + shape.quarters - 1) / shape.quarters;
    std::vector<std::vector<adt_rec>> volumes;
    std::vector<adt_rec> volume = standard_head();
    std::vector<int> per_insurer(static_cast<std::size_t>(shape.insurers));
    std::vector<int> earlier_per_insurer(static_cast<std::size_t>(shape.insurers));
    int volume_number = 1;
    for (int n = 0; n < cases; ++n) {
        if (volume_number < shape.volumes &&
            n == static_cast<int>(static_cast<long>(cases) * volume_number / shape.volumes)) {
            // A volume ends after its share of the cases; the next goes on with the rest.
            volume.push_back({"0021", {{"8100", ""}}});
            volumes.push_back(std::move(volume));
            ++volume_number;
            volume = {{"0020", {{"8100", ""}, {"9100", "1234567"}, {"9106", std::to_string(volume_number)}}}};
        }
        // Cases come ordered by insurer, then by name.
        const int patient = n % patients;
        const int insurer = static_cast<int>(static_cast<long>(patient) * shape.insurers / patients);
        const int block = n / patients;
        const int back = block == 0 ? 0 : shape.quarters - block;
        ++per_insurer[static_cast<std::size_t>(insurer)];
        if (back > 0) ++earlier_per_insurer[static_cast<std::size_t>(insurer)];
        volume.push_back(zor10_case(n, patient, back, insurer_number(insurer, shape.insurers), shape));
    }
    for (int i = 0; i < shape.insurers; ++i) {
        if (per_insurer[static_cast<std::size_t>(i)] == 0) continue;  // an insurer without cases is a fault
        volume.push_back({"0012",
                          {{"8100", ""},
                           {"2001", insurer_number(i, shape.insurers)},
                           {"2008", "07"},
                           {"2002", "Kasse " + letters(i, 4)},
                           {"2011", std::to_string(per_insurer[static_cast<std::size_t>(i)])}}});
        if (shape.quarters > 1)
            volume.back().fields.emplace_back(
                "2012", std::to_string(earlier_per_insurer[static_cast<std::size_t>(i)]));
    }
    const auto tail = standard_tail(shape.volumes);
    volume.insert(volume.end(), tail.begin(), tail.end());
    volumes.push_back(std::move(volume));

    sample_files out;
    out.files.emplace_back("ZOR.CFG",
                           "Laufwerk=data\\\nArztNr=1234567\nQLMTabelle=QLM.TAB\nProtokoll=PROT.TXT\n"
                           "Fallzusammenstellung=FALL.TXT\nTmpPfad=\nkeine_Anzeige=" +
                               std::string(display ? "0" : "1") + "\nStarttaste=0\nZeilen_pro_Seite=66\n");
    out.files.emplace_back("QLM.TAB", build_rule_table(table));
    const auto bytes = build_volumes(volumes);
    for (std::size_t v = 0; v < bytes.size(); ++v)
        out.files.emplace_back("data/X" + digits(static_cast<int>(v) + 1, 2) + "34567.GES", bytes[v]);
    return out;
}

}  // namespace test_support

namespace test_support {

namespace {

// A record of the 5/90 data with its 8100 length filled in; the fields as a list built at run time.
std::string record_590(std::string_view type,
                       const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [field, content] : fields) body += adt_line(field, content);
    return sized_record_of_lines(type, body);
}

// Case n of patient `patient` in the quarter `back` quarters before the billing quarter 1/94; a
// `second` case is a U-Schein of a patient who also has a K-Schein, so that the Klammerliste links the
// two.
std::string zor04_case(int n, int patient, bool second, int back, const std::string& insurer,
                       const sample_shape& shape) {
    std::string name = name_of(patient, 8, shape.long_names, 28);
    std::string first_name = name_of(patient * 7 + 3, 6, shape.long_names, 28);
    std::string diagnosis = "Akute Bronchitis, nicht naeher bezeichnet";
    if (shape.seven_bit) {
        // The lower-case German letters in their 7-bit forms: { | } ~ for ä ö ü ß.
        static constexpr std::string_view forms = "{|}~";
        name[1] = forms[static_cast<std::size_t>(patient) % forms.size()];
        first_name[2] = forms[static_cast<std::size_t>(patient + 1) % forms.size()];
        diagnosis = "Akute Bronchitis, nicht n{her bezeichnet";
    }
    const bool faulty = shape.faulty_every > 0 && n % shape.faulty_every == shape.faulty_every - 1;
    const auto [quarter, year] = quarter_before(1, 1994, back);
    std::vector<std::pair<std::string, std::string>> f = {
        {"3101", name},     {"3102", first_name},
        {"3103", "010250"}, {"3108", faulty ? "7" : "1"},
        {"4100", "47"},     {"4101", std::to_string(quarter) + digits(year % 100, 2)},
        {"4104", insurer},  {"4106", "01"},
        {"4107", "1"},      {"4239", second ? "24" : "00"}};
    const int fees = shape.fees_per_day > 0 ? shape.fees_per_day : 3;
    if (shape.days == 0 && back == 0) {
        static constexpr std::array<const char*, 2> days = {"100194", "170294"};
        for (int d = 0; d < 2; ++d) {
            f.emplace_back("5000", days[static_cast<std::size_t>(d)]);
            for (int g = 0; g < fees; ++g)
                f.emplace_back("5001", std::to_string(1 + (n + d * fees + g) % 16));
        }
    } else {
        const int days = shape.days > 0 ? shape.days : 2;
        for (int d = 0; d < days; ++d) {
            const day_of_quarter t = treatment_day(d, days, quarter * 3 - 2, year);
            f.emplace_back("5000", digits(t.day, 2) + digits(t.month, 2) + digits(t.year % 100, 2));
            for (int g = 0; g < fees; ++g)
                f.emplace_back("5001", std::to_string(1 + (n + d * fees + g) % 16));
        }
    }
    f.emplace_back("6000", diagnosis);
    return record_590(second ? "0102" : "0101", f);
}

form_source zor04_form() {
    form_source f;
    f.params = {{"ADZ", "60"}};
    f.sections = {
        {"pkopf", {"PROTOKOLL {d_anam:20} {d_anum:7} Seite {d_seite:3}\n", "\n"}},
        {"pzln", {"{d_pzle:78}\n"}},
        {"pfuss", {"\f"}},
        {"skopf", {"SORTIERLISTE {d_anam:20} {d_anum:7} Seite {d_seite:3}\n"}},
        {"kkopf", {"KLAMMERLISTE {d_anam:20} {d_anum:7} Seite {d_seite:3}\n"}},
        {"kopf", {"Quartal {d_quart:6} {d_abrart:16} {d_datum:8}\n", "\n"}},
        {"kassf", {"Kasse {d_kn:5}/{d_kg:2} {d_knam:24} Fortsetzung {d_fs:2}\n"}},
        {"kasse", {"Kasse {d_kn:5}/{d_kg:2} {d_knam:24}\n"}},
        {"zle", {"{d_pn:5} {d_nm:28} {d_dat:8} {d_mfr:1} {d_q:4|----} {d_sk:10} {d_vor:2}\n"}},
        {"fuss", {"\f"}},
        {"leer", {"\n"}},
        {"zkopfa", {"FALLZUSAMMENSTELLUNG AMBULANT Seite {d_seite:3}\n"}},
        {"zkopfs", {"FALLZUSAMMENSTELLUNG STATIONAER Seite {d_seite:3}\n"}},
        {"zkopf", {"Kasse    Name                        M     F     R     N     S\n"}},
        {"zzle", {"{d_kn:5}/{d_kg:2} {d_knam:24} {d_M:5} {d_F:5} {d_R:5} {d_N:5} {d_S:5}\n"}},
        {"zfuss", {"\f"}},
        {"zfussg",
         {"Summe                             {d_gesM:5} {d_gesF:5} {d_gesR:5} {d_gesN:5} {d_gesS:5}\f"}},
    };
    return f;
}

sort_order_source zor04_sort_orders() {
    sort_order_source order;
    order.codes = {47};
    order.name = "KV 47";
    for (std::size_t k = 0; k < order.defs.size(); ++k) {
        sort_def_source& d = order.defs[k];
        d.text = "Quartal, Kasse, Status, Name " + std::to_string(k + 1);
        d.codes = {{'d', 1}, {'x', 8}, {'|', 1}, {'}', 38}};
        d.compare_length = 9;
        d.link = "AAABAAAAAAAAAABAAAAAAAAAAA";
    }
    return order;
}

}  // namespace

sample_files zor04_sample(int cases) {
    return zor04_sample(cases, sample_shape{});
}

sample_files zor04_sample(int cases, const sample_shape& shape) {
    // The cases of a quarter follow each other; every patient of the billing quarter has a case in
    // each quarter before it too.
    const int per_quarter = (cases + shape.quarters - 1) / shape.quarters;
    std::vector<int> per_insurer(static_cast<std::size_t>(shape.insurers));
    std::vector<std::string> bodies(static_cast<std::size_t>(shape.volumes));
    for (int n = 0; n < cases; ++n) {
        // A patient's second case stays with the patient's insurer.
        const int m = n / shape.quarters;
        const bool second = m % 5 == 4;
        const int patient = second ? m - 1 : m;
        const int insurer = static_cast<int>(static_cast<long>(patient) * shape.insurers / per_quarter);
        ++per_insurer[static_cast<std::size_t>(insurer)];
        const auto diskette = static_cast<std::size_t>(static_cast<long>(n) * shape.volumes / cases);
        bodies[diskette] += zor04_case(n, patient, second, n % shape.quarters,
                                       insurer_number(insurer, shape.insurers), shape);
    }
    int insurers_named = 0;
    std::vector<std::pair<std::string, std::string>> insurers;
    for (int i = 0; i < shape.insurers; ++i) {
        if (per_insurer[static_cast<std::size_t>(i)] == 0) continue;
        ++insurers_named;
        insurers.insert(insurers.end(), {{"2001", insurer_number(i, shape.insurers)},
                                         {"2002", "Kasse " + letters(i, 4)},
                                         {"2003", std::to_string(per_insurer[static_cast<std::size_t>(i)])},
                                         {"2004", "0"},
                                         {"2005", "0"},
                                         {"2006", "1"},
                                         {"2007", "1"},
                                         {"2008", "01"}});
    }
    const std::string total = digits(shape.volumes, 3);
    auto volume_head = [&](int k) {
        return record_590("0020", {{"9100", "4712345"},
                                   {"9101", "Praxissoftware"},
                                   {"9102", "1.0"},
                                   {"9103", "010494"},
                                   {"9104", total},
                                   {"9105", digits(k, 3)}});
    };
    std::vector<std::string> files;
    std::string file = volume_head(1);
    file += record_590("0022", {{"9201", "ADT"},
                                {"9202", digits(0, 8)},
                                {"9203", total},
                                {"9204", "194"},
                                {"9205", "1"},
                                {"9206", "1"},
                                {"9207", "1"},
                                {"9208", "1"},
                                {"9210", "004"},
                                {"9211", "004"},
                                {"9212", "004"}});
    file += record_590("0010", {{"0101", "4712345"},
                                {"0102", "Praxis"},
                                {"0103", "Strasse 1"},
                                {"0104", "47110 Testhausen"},
                                {"0201", "4712345"},
                                {"0202", "1"},
                                {"0203", "Dr. Test"},
                                {"0204", "Allgemeinmedizin"},
                                {"0205", "Strasse 1"},
                                {"0206", "47110 Testhausen"},
                                {"0208", "0471 1234"}});
    file += record_590(
        "0011", {{"1101", "1"}, {"1102", std::to_string(cases)}, {"1103", std::to_string(insurers_named)}});
    file += record_590("0012", insurers);
    for (int k = 1; k <= shape.volumes; ++k) {
        if (k > 1) file = volume_head(k);
        file += bodies[static_cast<std::size_t>(k - 1)];
        if (k == shape.volumes) file += record_590("0023", {});
        file += record_590("0021", {{"9199", digits(k, 3)}});
        files.push_back(std::move(file));
    }

    printer_table_source printer;
    sample_files out;
    out.files.emplace_back(
        "ZOR.CFG",
        "Laufwerk=A\nProtokoll=PROT.TXT\nSortierCFG=SORT.CFG\nSortierliste=SORT.TXT\n"
        "Klammerliste=KLAMMER.TXT\nFallzusammenstellung=FALL.TXT\nSortierformular=FORM.FRM\n"
        "Druckertreiber=DRUCK.TAB\nHilfsdateipfad=C:\\\n");
    out.files.emplace_back("FORM.FRM", build_form(zor04_form()).bytes);
    out.files.emplace_back("DRUCK.TAB", build_printer_table(printer));
    out.files.emplace_back("SORT.CFG", build_sort_order({zor04_sort_orders()}));
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string name = std::string("A/") + (shape.seven_bit ? 'S' : 'X') +
                                 digits(static_cast<int>(k) + 1, 2) + "12345.ges";
        out.files.emplace_back(name, files[k]);
    }
    return out;
}

}  // namespace test_support
