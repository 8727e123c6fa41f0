/*
 * Starts the host process, runs zor04_main and exits with its result.
 */
#include "platform/process.h"
#include "zor04/lists/lists.h"
#include "zor04/program.h"

int main(int argc, char** argv) {
    host::start_program(argc, argv);
    host::exit_program(zor04::zor04_main(argc, argv, zor04::run_lists));
}
