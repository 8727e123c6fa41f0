// The state of a run of the checker, owned by the run and grouped by lifetime: what the program loaded
// at start-up, what lives across data sets, what a data set accumulates, and the open volume and the
// record being checked; and the parts of it that each role works on, handed out by reference.
#pragma once

#include <vector>

#include "platform/files.h"
#include "zor10/case_keys.h"
#include "zor10/check_context.h"
#include "zor10/grammar.h"
#include "zor10/insurer_ops.h"
#include "zor10/insurers.h"
#include "zor10/report_channels.h"
#include "zor10/reporter.h"
#include "zor10/settings.h"
#include "zor10/tevql04/record.h"
#include "zor10/tevql04/rule_file.h"
#include "zor10/tevql04/rules.h"
#include "zor10/volumes.h"

namespace zor10 {

// The status of a data set: accepted, rejected, or aborted (also not fully checked). The last data set's
// status is the program's exit code.
inline constexpr int exit_accepted = 0;
inline constexpr int exit_rejected = 1;
inline constexpr int exit_aborted = 2;

// One run owns one of these; the contexts refer into it, so it is never copied.
struct checker {
    checker() = default;
    checker(const checker&) = delete;
    checker& operator=(const checker&) = delete;

    // Loaded at start-up; the case-key table also keeps which of its blocks a data set has selected.
    settings config;
    rule_file rule_table;
    // The configuration and the rule-table file, which no output of the run may touch.
    host::InputGuard config_guard;
    host::InputGuard table_guard;
    msg_table error_messages;  // section "ER"
    msg_table rule_messages;   // section "BV"
    grammar record_grammar;
    block74_table case_layouts;
    rule_engine rule_machine;
    reporter rule_reporter;

    // Across data sets: the volume counter, the status of the data set checked last, and the report
    // channels and insurer index, which each data set opens anew.
    int run_state = 0;
    int dataset_status = exit_aborted;
    // Why the data set checked last ended aborted, once one has ended; empty for one with a verdict.
    end_reasons status_reasons;
    bool data_set_ended = false;
    carried_state carried;
    reports outputs;
    insurer_index insurers;

    // One data set.
    grammar_state grammar_position;
    error_counts counts;
    report_failures failures;
    dataset_state data_set;
    // Its volumes, which no output of the run may touch until the data set ends.
    std::vector<host::InputGuard> volume_guards;

    // One volume and one record.
    volume_state volume;
    record current_record;

    message_context messages{error_messages, rule_messages, record_grammar, current_record,
                             run_state,      counts,        outputs,        failures};
    insurer_context insurer_access{insurers, messages, case_layouts};
    check_context checks{config,       messages, volume,  current_record, record_grammar, grammar_position,
                         case_layouts, data_set, carried, insurer_access, rule_machine,   rule_reporter};
};

}  // namespace zor10
