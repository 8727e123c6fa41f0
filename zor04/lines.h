// The line reader and record splitter: reads the current data file line by line, converts or tests
// its characters, counts the lines over the whole diskette set, and splits one record at a time (from a
// field-8000 line to the next) into the line table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "zor04/adt_reader.h"

namespace zor04 {

// Empties the held-back line; called whenever a data file is opened.
void forget_unread_line(AdtReader& reader);

// Opens a data file for the reader, as text: CR LF reads as LF and a byte 1Ah ends it. False when it
// cannot be opened.
bool open_adt_file(AdtReader& reader, std::string_view name);

// Reads the next record into the line table; returns the number of stored lines (0 at the end of
// the file). A record too long for the table ends the run with message 8.
int read_record_lines(DisketteWalk& walk);

// Reads the next record and returns its type, or 0 at the end of the file or when its first line is
// not a field-8000 line.
std::int16_t next_record_type(DisketteWalk& walk);

// Writes the first n entries of the line table in the current window, one line each; returns n.
int dump_line_table(const line_table& lines, int n);

}  // namespace zor04
