// The one walk over a diskette set, shared by the check and the lists' second pass: it finds the file
// of diskette 01, opens the file of each diskette in turn (asking for the diskette until it can be
// opened), reads it record by record into the line table, enforces the order of the framing records,
// counts the cases on the screen, lets a key interrupt, and hands every record to the caller's step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "zor04/adt_reader.h"
#include "zor04/record.h"
#include "zor04/settings.h"

namespace zor04 {

// What the walk hands each record to, with its type; the record stands in walk.record.lines. A result
// of -1 (the type is unknown) ends the run with message 0, except for the framing records.
using RecordStep = std::function<int(std::int16_t record_type)>;

// Walk results, as the record types that ended a diskette.
inline constexpr int walk_set_complete = 23;  // 0023 and 0021 were read
inline constexpr int walk_more_diskettes = 21;
inline constexpr int walk_file_ended = -2;  // a file ended without 0021 or 0023

// Finds the file of diskette 01 on the configured drive (".ges" before ".rvo", ".ekk", ".skt"),
// fills position.name and diskette_set_code and writes "Dateiname: ..." in the current window.
// False when there is none.
bool find_first_adt_file(DisketteWalk& walk);

// Guards the data files of the set on the drive, the set that find_first_adt_file would find, before
// the run makes any output; says nothing.
void guard_diskette_set(DisketteWalk& walk);

// Ends the guards of the set's data files, at the end of a run.
void end_set_guards(AdtReader& reader);

// Reads the whole set from diskette 1 on: counters and the diskette number start afresh. Returns
// walk_set_complete, or walk_file_ended; every other end is a fatal message (RunAborted).
int walk_diskette_set(DisketteWalk& walk, const RecordStep& step);

// Fills `name` from a file name "[X:]Pnnddddd.ext"; sets the drive setting when the name has a drive.
// False when the name has another shape.
bool parse_adt_file_name(std::string_view file_name, adt_name& name, Settings& settings);

// The name of the file of name.diskette_number: "%c:%c%02d%05ld%4s".
std::array<char, 66> make_adt_file_name(const adt_name& name);

// Closes the data file if one is open.
void close_diskette_file(AdtReader& reader);

}  // namespace zor04
