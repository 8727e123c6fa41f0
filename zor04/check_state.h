// What a check run keeps between the records it judges: the insurer table, the announced and counted
// totals per billing kind, the values remembered from the header records, the state of the current
// case and of the current record's field list, and the practice data. Plain data; reset_check_state
// (field_handlers.h) starts it afresh for every run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zor04/insurer_table.h"
#include "zor04/table_block.h"

namespace zor04 {

struct Settings;
struct SetPosition;
struct CurrentRecord;
struct Reporter;
struct PracticeData;
struct CheckContext;

// A field handler gets the field number, the trimmed content and the field's row; it may rewrite the
// field line that the format and rule checks read afterwards.
using FieldHandler = void (*)(CheckContext& ctx, int field, std::string_view content,
                              const record_field_entry& row);

// Values of the header records that the cross-field rules read; -1 until seen in the run.
struct header_values {
    std::int16_t billing_kind = -1;    // 1101
    std::int16_t volume_total = -1;    // 9104
    std::int16_t package_split = -1;   // 9205
    std::int16_t package_number = -1;  // 9206
};

// Billing kinds 1 RVO, 2 EKK, 3 SKT: announced (SOLL) and counted (IST) cases and insurers.
struct BillingKindTotals {
    std::int16_t soll_cases = 0;
    std::int16_t ist_cases = 0;
    std::int16_t soll_insurers = 0;
    std::int16_t ist_insurers = 0;
};
inline constexpr int billing_kinds = 3;

// The case record being checked; reset at its start, except the insurer number, which a case without
// field 4104 takes over from the case before.
struct CaseState {
    std::int16_t case_quarter_code = 0;  // YY * 10 + Q of field 4101
    std::int16_t status = -1;            // 0 M, 1 F, 2 R, -1 none
    bool stationary = false;
    std::int32_t insurer_number = 0;
};

// The current record's field list and how often each of its fields has occurred.
struct FieldCounts {
    const record_field_list* list = nullptr;
    std::vector<std::int16_t> counts;  // one per row of the list
    // Whether the end of the record has anything to report: mandatory rows not seen yet, and a row
    // that came more often than it may.
    std::size_t mandatory_missing = 0;
    bool over_most = false;
};

struct CheckState {
    InsurerTable insurers;
    std::array<BillingKindTotals, billing_kinds + 1> kinds{};  // index 1-3
    std::int16_t accepted_kinds = 0;                           // 1101 fields taken (at most 3)
    std::int16_t current_kind = -1;
    std::int16_t package_split = 0;  // 9205
    std::int16_t billing_quarter_code = 0;
    CaseState current_case;
    header_values headers;
    std::uint32_t rule_context = 0xFFFFFFFF;
    FieldCounts fields;
    std::span<const FieldHandler> handlers;  // by the slot a field's row names (set_field_handlers)

    // The practice as the 0010 fields bring it; shown and handed on at the end of that record.
    std::array<char, 20> doctor_number{};
    std::array<char, 30> doctor_name{};
    bool doctor_name_kept = false;

    // Message 25 waits for the closing 0021: the 0023 record's last line, once 0023 ended clean.
    bool clean_pending = false;
    std::int32_t clean_line = 0;
};

// Everything the judging of a record reads and writes, owned by the run.
struct CheckContext {
    const table_block& tables;
    const Settings& settings;
    SetPosition& position;
    CurrentRecord& record;
    Reporter& reporter;
    CheckState& state;
    PracticeData& practice;
};

}  // namespace zor04
