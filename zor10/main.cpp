/*
 * Starts the program environment, then passes zor10_main's result to exit_program.
 */
#include "platform/process.h"
#include "zor10/run.h"

int main(int argc, char** argv) {
    host::start_program(argc, argv);
    host::exit_program(zor10::zor10_main(argc, argv));
}
