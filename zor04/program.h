// The state of the check program, grouped by lifetime: what start-up sets once (settings, table block),
// what a run over a diskette set fills (position, reader, reporter, protocol, page state), and the
// record being read. Owned by the program's entry and passed by reference. The entry and its menu are
// in startup.cpp, the check run in check_run.cpp.
#pragma once

#include <functional>

#include "zor04/check_state.h"
#include "zor04/diskettes.h"
#include "zor04/form_state.h"
#include "zor04/placeholders.h"
#include "zor04/protocol.h"
#include "zor04/record.h"
#include "zor04/report.h"
#include "zor04/settings.h"
#include "zor04/table_block.h"

namespace zor04 {

struct Program {
    Settings settings;
    table_block tables;

    SetPosition position;
    AdtReader reader;
    form_state page;
    PracticeData practice;
    CheckState check;

    CurrentRecord record;
    // Why the last check run found no data file or made no protocol, or its list run no lists, as the
    // screen said it.
    end_reasons reasons;

    // The protocol and the reporter refer to the parts above, so a program is never copied.
    Protocol protocol{settings, page, practice, reasons};
    Reporter reporter{message_texts(tables), position, record, protocol_sink(protocol)};

    // Non-zero once an internal failure has ended a run: the program then ends with this code.
    int exit_code = 0;

    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DisketteWalk walk() { return {settings, position, record, reporter, reader}; }
};

// The lists that the menu offers after a check run; they stand above the check and are handed in.
using ListsAction = std::function<int(Program& program)>;

// The whole program in the process that calls it: start-up, then the main menu until Esc. Returns the
// exit code: 1 for every way out of the menu and every start-up failure, 2 after an internal failure.
// The caller starts and ends the process around it.
int zor04_main(int argc, char** argv, ListsAction run_lists);

// The F2 action: 0 when the run was aborted or the protocol could not be opened, 1 when the set was
// read to its end, 2 when no file of diskette 01 was found.
int run_check(Program& program);

}  // namespace zor04
