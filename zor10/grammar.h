// The record grammar of section "SF": which record types may follow each other, which fields a record
// type holds and in which order, which are mandatory, and each field's limits, type, name and numbered
// checks; and where a data set being read stands in it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zor10/messages.h"

namespace zor10 {

// The value in a successor list that lets the data set or the record end there.
inline constexpr std::int16_t may_end_mark = 10000;
// The field kind of a mandatory field.
inline constexpr std::int16_t kind_mandatory = 'M';
// Field check numbers run from 0 to this bound (exclusive).
inline constexpr int field_check_count = 17;

// A field descriptor, decoded.
struct field_desc {
    std::int16_t field = 0;
    std::int16_t min_len = -1;  // negative: no test
    std::int16_t max_len = -1;
    std::int16_t type = 0;
    std::string_view name;
    std::span<const std::uint8_t> checks;  // int16 words up to (not including) the first negative one
};

// A field rule of a record type, decoded: its field, its descriptor row, whether the field must occur
// exactly once, its kind, and the index of its successor list in the grammar's `lists` (entries are
// rule numbers within the record type, or may_end_mark).
struct field_rule {
    std::int16_t field = 0;
    std::int16_t desc = 0;
    std::int16_t once = 0;
    std::int16_t kind = 0;
    std::uint32_t successors = 0;
};

// A record-type row, decoded: its record type, its field rules, and the index of its successor list in
// the grammar's `lists` (entries are rows, or may_end_mark).
struct record_type_row {
    std::int16_t type = 0;
    int rules_first = 0;
    int rules_count = 0;
    std::uint32_t successors = 0;
};

struct grammar {
    std::span<const std::uint8_t> section;
    std::size_t desc_at = 0;
    int desc_count = 0;
    std::size_t rectype_at = 0;
    std::size_t rule_at = 0;
    std::size_t list_at = 0;
    std::size_t name_at = 0;
    // The descriptor rows, decoded once when the section is bound (those the loader checked; the
    // rest, never read, stay empty).
    std::vector<field_desc> descs;
    // First descriptor row of each field number 0-9999, or -1.
    std::vector<std::int16_t> label_row;
    // The record-type rows and field rules reachable from the start state, decoded when the section is
    // bound (the rest, never read, stay empty; of the start row only its type and successor list), and
    // the words of the list area, where each successor list the loader accepted ends with -1.
    std::vector<record_type_row> rows;
    std::vector<field_rule> rules;
    std::vector<std::int16_t> lists;
    // The most field rules that a record type has.
    int max_rules = 0;
};

// Where a data set stands in the grammar: the current record-type row, and for the record being
// checked the row's field rules, the current rule within them and each rule's occurrence count.
struct grammar_state {
    int row = 0;
    int rules_first = 0;
    int rules_count = 0;
    int rule = 0;
    std::vector<std::int16_t> occurrences;
};

// Binds section "SF" and checks everything reachable from the start state: the record-type rows, their
// field rules and successor lists, the descriptors with their names and check lists. -1 when the
// section is missing or something lies outside it.
int load_sect_sf(grammar& g, std::span<const std::uint8_t> section);
// Back to the start row, at the start of every data set.
void reset_grammar(const grammar& g, grammar_state& s);

// -1 (state unchanged) when the type may not follow the current record type.
int enter_record_type(const grammar& g, grammar_state& s, int type);
// may_end_mark when the data set may end after the current record type, else -1.
int may_end_data(const grammar& g, const grammar_state& s);
// 0 when the current record type is the volume trailer, else -1.
int may_end_file(const grammar& g, const grammar_state& s);
// 0 when the field may follow the current field (it becomes current), else -1.
int advance_field(const grammar& g, grammar_state& s, int field);
// may_end_mark when the record may end after the current field, else -1.
int may_end_record(const grammar& g, const grammar_state& s);
// 0 when the current record type has a rule for the field anywhere (it becomes current), else -1.
int find_field_rule(const grammar& g, grammar_state& s, int field);
// The number of non-empty occurrences counted for the first rule of the field in the current record
// type, or -1 when it has none.
int count_occurrences(const grammar& g, const grammar_state& s, int field);
// The current field rule's descriptor and its occurrence counter.
const field_desc& current_desc(const grammar& g, const grammar_state& s);
void count_current(grammar_state& s);

// The name text of the first descriptor of the field; empty with `found` false when there is none.
struct field_label_result {
    std::string_view text;
    bool found = false;
};
field_label_result get_field_label(const grammar& g, int field);
// The name text of the current field rule's descriptor.
std::string_view get_current_label(const grammar& g, const grammar_state& s);

// One mandatory-field finding of check_required: message 21 (missing) or 22 (not exactly once).
struct required_finding {
    int message;
    std::string_view name;
};
// Walks the current record type's mandatory fields and calls `report` for each finding; returns the
// number of missing fields.
template <class Report>
int check_required(const grammar& g, const grammar_state& s, Report&& report);

// The rule rows of the current record type, for check_required.
const field_rule& rule_at(const grammar& g, const grammar_state& s, int index);
// A descriptor row the loader checked, as decoded when the section was bound.
const field_desc& desc_at(const grammar& g, int row);

template <class Report>
int check_required(const grammar& g, const grammar_state& s, Report&& report) {
    int missing = 0;
    for (int i = 0; i < s.rules_count; ++i) {
        const field_rule& r = rule_at(g, s, i);
        if (r.kind != kind_mandatory) continue;
        const int n = s.occurrences[static_cast<std::size_t>(i)];
        if (n == 0) {
            report(required_finding{msg::field_missing, desc_at(g, r.desc).name});
            ++missing;
        } else if (r.once == 1 && n != 1) {
            report(required_finding{msg::field_not_once, desc_at(g, r.desc).name});
        }
    }
    return missing;
}

}  // namespace zor10
