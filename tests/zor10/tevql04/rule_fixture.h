// A rule engine with an assembled section "BV", a record built from field lines, and a reporter that
// keeps what was raised, for the rule interpreter's tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/rule_assembler.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rule_file.h"
#include "zor10/tevql04/rules.h"

namespace rules_test {

struct raised {
    bool bv = false;
    int message = 0;
    std::vector<std::string> args;  // texts as they stand, numbers in decimal

    bool operator==(const raised&) const = default;
};

using lines = std::vector<std::pair<int, std::string>>;

struct RuleFixture : ::testing::Test {
    zor10::rule_file file;
    zor10::rule_engine engine;
    zor10::record rec;
    zor10::error_counts counts;
    zor10::reporter out;
    std::vector<raised> log;

    RuleFixture() {
        out.owner = this;
        out.emit = [](void* o, int n, std::span<const FormatArg> args) {
            raised r{false, n, {}};
            for (const auto& a : args)
                r.args.push_back(a.kind == FormatArg::Kind::text ? std::string(a.text)
                                                                 : std::to_string(a.integer));
            static_cast<RuleFixture*>(o)->log.push_back(r);
            return 0;
        };
        out.emit_bv = [](void* o, int n) {
            static_cast<RuleFixture*>(o)->log.push_back({true, n, {}});
            return 0;
        };
        out.label_of = [](void*, int f) { return zor10::field_label{f == 207 ? "Suffixe" : "GNR", true}; };
        out.counts = &counts;
    }

    // Binds the assembled source as the file's only section.
    void load(std::string_view source) {
        const std::string bytes = test_support::assemble_bv(source);
        file.bytes.assign(bytes.begin(), bytes.end());
        ASSERT_EQ(zor10::load_sect_bv(file, engine), 0);
    }

    // The record: its 8000 line with the type as four digits, then the lines.
    void make_record(int type, const lines& fields) {
        rec = zor10::record{};
        std::string type_text = std::to_string(type);
        type_text.insert(0, 4 - std::min<std::size_t>(4, type_text.size()), '0');
        rec.type = static_cast<std::int16_t>(type);
        std::uint16_t offset = 1;
        int n = 0;
        auto add = [&](int f, std::string_view content) {
            auto& e = rec.at(++n);
            e.field = static_cast<std::int16_t>(f);
            e.offset = offset;
            e.set_length(static_cast<int>(content.size()));
            e.declared = static_cast<std::int16_t>(content.size() + 9);
            std::copy(content.begin(), content.end(), rec.content.bytes.begin() + offset);
            offset = static_cast<std::uint16_t>(offset + content.size() + 1);
        };
        add(8000, type_text);
        for (const auto& [f, c] : fields) add(f, c);
        rec.table.set_count(n);
        rec.table.entry[0].offset = offset;
    }

    // Runs the record's rules; the BV messages raised, in order.
    std::vector<int> fired(int type, const lines& fields) {
        make_record(type, fields);
        return fired_again(type);
    }
    std::vector<int> fired_again(int type) {
        log.clear();
        zor10::check_rules(engine, rec, out, type);
        std::vector<int> v;
        for (const auto& r : log)
            if (r.bv) v.push_back(r.message);
        return v;
    }
};

// One rule of record type 10 whose program is `body`; it raises message 1.
inline std::string single_rule(std::string_view body, int type = 10) {
    return "message 1 3 1 0 \"fired\\n\"\ngroup " + std::to_string(type) + "\nrule 1\n" + std::string(body);
}

}  // namespace rules_test
