// The check of a data set, volume by volume: opening each volume and starting the data set at its
// first, reading each record with its title and bookkeeping and checking it, and ending the data set,
// whole or aborted.
#pragma once

#include "zor10/checker.h"
#include "zor10/record_reader.h"

namespace zor10 {

// Opens the next volume and, at the first, starts the data set (header data, protocol, insurer index);
// 0, or -1.
int open_volume(checker& c);
// Reads the next record, builds its title and does its bookkeeping.
load_result load_record(checker& c);
// Reads and checks one record; -1 when the data set must end, 0 at the end of the volume, 1 otherwise.
int process_record(checker& c);
// Opens the next volume, reads and checks all its records, closes it; 0, or -1.
int check_volume(checker& c);

// At the start of every data set.
void reset_dataset(checker& c);
// The end of a whole data set: the last insurer and the package total, message 4, the case summaries,
// the files closed, and the status shown and kept for the exit code.
void finish_data_set(checker& c);
// The end of a data set whose check stopped: message 1, the files closed, status 2.
void abort_data_set(checker& c);

}  // namespace zor10
