// The rule interpreter as the checker sees it: bind section "BV" of the rule-table file, run the rules
// of a record's type over the current record, reset what lives for one data set, and the fee-number
// and suffix-letter operations the record reader and the field checks call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zor10/tevql04/gnr.h"
#include "zor10/tevql04/machine.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/record_view.h"
#include "zor10/tevql04/rule_file.h"

namespace zor10 {

// A rule group in use: the first group row of its record type. Its rules are the rule rows first ...
// first + count - 1.
struct rule_group {
    std::int16_t record_type = 0;
    int first = 0;
    int count = 0;
};

// A rule row, its program decoded once when the section is bound.
struct bv_rule {
    std::size_t code_at = 0;  // its first instruction in bv_section::code
    std::size_t code_count = 0;
    std::string_view string_pool;
    bool has_head = true;
    // Raised from the section's message table when the rule fires. The row stores an unsigned word that
    // the reporter takes as a signed number: 0xFFFF is message -1, which has no text.
    std::int16_t message = 0;
};

// Section "BV" as bound: the rule groups (one per record type that has rules), the rule rows they
// index, and the section's own message table, which the reporter raises fired rules from.
struct bv_section {
    std::span<const std::uint8_t> bytes;  // the whole section, from its tag
    std::vector<rule_group> groups;
    std::vector<bv_rule> rules;  // by rule-row index; rows that no group uses stay empty
    std::vector<rule_insn> code;
    msg_table messages;
};

// A section of at most 64 KB holds at most this many 8-byte rule rows.
inline constexpr int max_rule_rows = 8192;

// Everything of the rule interpreter, owned by the run for the program's lifetime.
struct rule_engine {
    bv_section bv;
    machine vm;
    record_view view;
    gnr_register gnrs;     // one data set
    suffix_list suffixes;  // from the practice record on
    // Rules stopped by the step limit, for the rest of the data set; asked before every rule runs.
    std::array<bool, max_rule_rows> left_out{};
    int damaged_rules = 0;  // rules that stopped damaged in the data set, the left-out ones included
};

// Binds section "BV": 0, or -1 when it is missing or when a reachable table, rule program or message
// text lies outside the section (start-up then stops with "QLMTabelle ungültig (BV)"). The rule
// programs are decoded once here, and an instruction that fails the decoder's checks refuses nothing:
// it damages its rule when it runs (machine.h).
int load_sect_bv(const rule_file& file, rule_engine& engine);

// The start of a data set: empties the fee-number table and lets every rule run again.
void reset_rules_data_set(rule_engine& engine);

// The rule check of the current record of type `record_type`: prepares the record view (case class,
// fee numbers and multipliers for case records 101-199; part bounds for all), then runs the record
// type's rules, raising through `out` the message of each rule that fires. A damaged rule stops
// unfired and is noted in out.counts as a fault of table "BV". Returns 0.
int check_rules(rule_engine& engine, record& rec, const reporter& out, int record_type);

// Runs the rules of the record type's group (case types share the group of type 100) on a prepared view.
int run_rule_group(rule_engine& engine, const record& rec, const reporter& out, int record_type);

}  // namespace zor10
