// Record checks without a diskette: a record's file bytes are put into the line table as the reader
// stores them, and checked with a fresh check state of one run. Each message shows its first line only,
// so that the screen holds every message of a small record.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "lib/numbers.h"
#include "tests/support/adt.h"
#include "tests/support/diskette_builder.h"
#include "tests/zor04/run_fixture.h"
#include "zor04/check_state.h"
#include "zor04/field_handlers.h"
#include "zor04/record_checks.h"

namespace zor04_test {

// Stores the lines of `bytes` (CR LF or LF line ends) as the reader does: without their CRs, 9901
// lines only counted. Line numbers go on from `line_counter`.
inline void load_record(zor04::line_table& table, std::string_view bytes, std::int32_t& line_counter) {
    table.line_count = 0;
    table.skipped_9901_bytes = 0;
    std::size_t fill = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string line(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1));
        bytes.remove_prefix(line.size());
        if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);
        ++line_counter;
        const auto field = leading_int(std::string_view(line).substr(3, 4));
        if (field == 9901) {
            table.skipped_9901_bytes = static_cast<std::uint16_t>(table.skipped_9901_bytes + line.size() + 1);
            continue;
        }
        if (static_cast<std::size_t>(table.line_count) == table.entries.size())
            throw std::length_error("record too long");
        auto& e = table.entries[static_cast<std::size_t>(table.line_count++)];
        e = {line_counter, static_cast<std::uint16_t>(fill), field, static_cast<std::int16_t>(line.size())};
        std::copy(line.begin(), line.end(), table.buffer.begin() + static_cast<std::ptrdiff_t>(fill));
        fill += line.size();
    }
}

class CheckFixture : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        auto numbers = program->reporter.message_text;
        program->reporter.message_text = [numbers](int number) {
            zor04::MessageFormat text = numbers(number);
            text.format = text.format.substr(0, text.format.find('|'));
            return text;
        };
        set_today("20240315");
        parse_adt_file_name("X0112345.ges", program->position.name, program->settings);
        state = std::make_unique<zor04::CheckState>();
        ctx.emplace(zor04::CheckContext{program->tables, program->settings, program->position,
                                        program->record, program->reporter, *state, program->practice});
        zor04::reset_check_state(*ctx);
        set_window(1, 1, 80, 25);
        clear_window();
        goto_xy(1, 1);
    }

    void set_today(std::string_view yyyymmdd) {
        std::copy(yyyymmdd.begin(), yyyymmdd.end(), program->settings.today_yyyymmdd.begin());
    }

    // Checks one record given as its file bytes; returns what check_one_record returns.
    int check(std::string_view bytes) {
        load_record(program->record.lines, bytes, line_counter);
        const auto type = leading_int(program->record.lines.content(0));
        return zor04::check_one_record(*ctx, type);
    }
    int check(std::string_view type, test_support::Fields fields) {
        return check(test_support::sized_record(type, fields));
    }

    // The messages reported since the last call, and forgets them.
    std::vector<int> messages() {
        std::vector<int> m;
        m.swap(reported);
        return m;
    }

    bool shown(std::string_view text) const { return screen_text().find(text) != std::string::npos; }

    std::unique_ptr<zor04::CheckState> state;
    std::optional<zor04::CheckContext> ctx;
    std::int32_t line_counter = 0;
};

}  // namespace zor04_test
