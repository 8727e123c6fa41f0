// The state of a walk over a diskette set, shared by the walk and the line reader: the open data file
// with its buffer and held-back line, and the parts of the run that a walk reads and writes.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/files.h"
#include "zor04/record.h"
#include "zor04/report.h"
#include "zor04/settings.h"

namespace zor04 {

// The open data file, read through a buffer of its own, and the line that the reader holds back for
// the next record.
struct AdtReader {
    host::File file;  // the current diskette's data file, closed between diskettes
    std::array<char, 30000> stream{};
    std::size_t stream_pos = 0;          // next byte of `stream` to be read
    std::size_t stream_end = 0;          // bytes of `stream` that hold file data
    bool stream_ended = false;           // the file has no more bytes, or a byte 1Ah ended it
    std::array<char, 2048> held_back{};  // empty when its first byte is 0
    std::size_t held_back_length = 0;
    // The data files of the set that the run reads: while the run lasts, none of its outputs may
    // overwrite, replace or remove them.
    std::vector<host::InputGuard> set_guards;
};

// Everything a walk reads and writes; owned by the run. The reporter's position and record must be
// the ones named here.
struct DisketteWalk {
    Settings& settings;
    SetPosition& position;
    CurrentRecord& record;
    Reporter& reporter;
    AdtReader& reader;
};

}  // namespace zor04
