// Turns an open volume into records: reads the lines of one record into the field table, each line's
// field number, declared length and content, up to the next record's field-8000 line.
#pragma once

#include <cstddef>
#include <string_view>

#include "zor10/grammar.h"
#include "zor10/tevql04/record.h"
#include "zor10/volumes.h"

namespace zor10 {

// The shape of a line of a data file: its length in three digits, which counts the whole line with its
// CR LF, its field number in four digits, its content, CR LF.
namespace adt_line {
inline constexpr std::size_t length_digits = 3;
inline constexpr std::size_t field_at = 3;
inline constexpr std::size_t field_digits = 4;
inline constexpr std::size_t content_at = 7;
// What a line's length counts beside its content.
inline constexpr int frame_length = 9;
}  // namespace adt_line

// What read_record found.
enum class load_result {
    record,      // a record was read; its type is in the record
    volume_end,  // the volume ended properly after a volume trailer
    failed,      // no field-8000 line first, an improper end, or a record beyond the table's capacity
};

// Reads the next record of the volume into `r`. At the end of the volume the grammar says whether it
// may end after the record type read last.
load_result read_record(volume_state& v, record& r, const grammar& g, const grammar_state& s);

// What the head of a line says: its field number (characters 4-7 when its first seven are digits, else
// 0) and, for a field line, its declared length (characters 1-3) and the length of its content, which
// runs up to the first CR within the first 1000 characters, else to the line's end.
struct line_head {
    int field = 0;
    int declared = 0;
    int length = 0;
};
line_head read_line_head(std::string_view line);

}  // namespace zor10
