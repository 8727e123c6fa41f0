/*
 * Turns the per-insurer counts gathered over a data set into two summary lists, ambulant then
 * stationary, in one output file. Each list is a full pass over the insurer index: next_insurer
 * with 0 positions on the first insurer, with 1 it steps on, and the current one is read from the
 * index's shared record. The running sums live in the shared report state, so the lists must be
 * written one after the other.
 */
#include "zor10/case_lists.h"

#include <array>
#include <string>

#include "lib/format.h"
#include "zor10/insurer_ops.h"
#include "zor10/messages.h"
#include "zor10/reporter.h"

namespace zor10 {

namespace {

// A count in its five-character column behind `blanks` blanks, ending where the column ends. A count
// too wide for the column is printed whole and grows into the blanks on its left, keeping one blank
// after the text before it; only when there are not enough does the rest of the line move right. Zero
// shows as blanks.
void put_count(std::string& line, int blanks, std::int32_t n) {
    std::array<char, 16> digits{};
    const std::size_t len = n == 0 ? 0 : format_to(digits, "%ld", {n});
    const std::size_t column_end = line.size() + static_cast<std::size_t>(blanks) + 5;
    const std::size_t last_text = line.find_last_not_of(' ');
    const std::size_t earliest = last_text == std::string::npos ? 0 : last_text + 2;
    // With text ending at column 29 and one blank, column_end is 36 and earliest 31: five digits
    // start at 31, while six would need 30, so they start at 31 and push the line one column
    // right.
    const std::size_t start = column_end >= len && column_end - len >= earliest ? column_end - len : earliest;
    line.resize(start, ' ');
    line.append(digits.data(), len);
    if (line.size() < column_end) line.resize(column_end, ' ');
}

}  // namespace

std::string format_insurer_line(std::string_view key, std::string_view name, const side_counts& s) {
    std::array<char, 64> head{};
    std::string line(head.data(), format_to(head, " %s %-22.22s", {key, name}));
    put_count(line, 1, s.m);
    put_count(line, 3, s.f);
    put_count(line, 3, s.r);
    put_count(line, 7, s.other_quarter);
    std::array<char, 24> total{};
    // The other-quarter count is not added to the total.
    line.append(total.data(), format_to(total, "      %6ld", {s.m + s.f + s.r}));
    return line;
}

namespace {

int write_case_list(insurer_context& c, std::string_view file_name, int channel, int mode) {
    reports& out = c.messages.outputs;
    // Without this reset the second list would start from the sums of the first.
    out.totals = list_totals{};
    if (open_channel(out, channel, file_name, mode) != 0) {
        emit_error(c.messages, msg::cannot_open_file, {file_name});
        emit_error(c.messages, msg::list_file, {file_name});
        // This flag makes finish_data_set end the data set as aborted, since it ignores the
        // returned -1.
        c.messages.failures.any = true;
        return -1;
    }
    const bool subgroup_first = get_block74_flag2(c.case_layouts) != 0;
    std::string line;
    do {
        const kas_rec& k = c.index.rec;
        const side_counts& s = channel == ambulant_channel ? k.ambulant : k.stationary;
        const std::int32_t all = s.m + s.f + s.r;
        // In a do-while, continue still evaluates the condition, so the index moves on.
        if (all == 0) continue;
        list_totals& t = out.totals;
        t.m += s.m;
        t.f += s.f;
        t.r += s.r;
        t.other_quarter += s.other_quarter;
        t.all += all;
        line = format_insurer_line(format_kas_key(k.key, subgroup_first), k.name.data(), s);
        write_channel(out, channel, line, true);
    } while (next_insurer(c, 1) == 0);
    close_channel(out, channel);
    report_file_failures(c.messages);
    return 0;
}

}  // namespace

int write_case_lists(insurer_context& c, std::string_view file_name, std::int32_t ambulant_cases,
                     std::int32_t stationary_cases) {
    if (file_name.empty() || ambulant_cases + stationary_cases == 0) return 0;
    bool written = false;
    if (ambulant_cases != 0 && next_insurer(c, 0) == 0) {
        if (write_case_list(c, file_name, ambulant_channel, mode_create) != 0) return -1;
        written = true;
    }
    if (stationary_cases != 0 && next_insurer(c, 0) == 0) {
        // Appending is right only if the ambulant list was really written; otherwise the file must
        // be created afresh.
        if (write_case_list(c, file_name, stationary_channel, written ? mode_append : mode_create) != 0)
            return -1;
    }
    return 0;
}

int hook_case(const case_key& key, const case_line& line) {
    (void)key;
    (void)line;
    return 0;
}

// start_data_set returns this value, so anything but 0 would stop the data set.
int hook_open() {
    return 0;
}

// Also called when a start failed before hook_open ran.
int hook_close() {
    return 0;
}

}  // namespace zor10
