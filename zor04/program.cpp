/*
 * Points a Program's reporter and protocol at that same object's parts.
 */
#include "zor04/program.h"

namespace zor04 {

void bind_program(Program& program) {
    program.reporter.position = &program.position;
    program.reporter.record = &program.record;
    // The lookup captures this address, not a copy, so the tables must outlive it.
    const table_block* tables = &program.tables;
    program.reporter.message_text = [tables](int number) {
        const MessageFormat m = get_message_format(*tables, number);
        return MessageText{m.format, m.severity};
    };
    program.protocol.settings = &program.settings;
    program.protocol.page = &program.page;
    program.protocol.practice = &program.practice;
}

}  // namespace zor04
