// The state of one list run and the steps it is made of: the second pass over the diskette set into
// the three work files, their sorts, the linking of one patient's cases, and the printing of the lists.
// Used by the lists' own modules only. The second pass and the work files are in second_pass.cpp, the
// sorts in sort_files.cpp, the linking in grouping.cpp and the printing in list_print.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/format.h"
#include "lib/sort_order.h"
#include "platform/files.h"
#include "zor04/form_state.h"
#include "zor04/lists/case_key.h"
#include "zor04/placeholders.h"
#include "zor04/program.h"
#include "zor04/work_records.h"

namespace zor04 {

// Messages that the lists raise.
namespace list_message {
inline constexpr int insurer_file_not_opened = 51;  // Kassendatei kann nicht geöffnet werden
inline constexpr int insurer_write_failed = 52;     // Fehler beim Schreiben der Kassendatei
inline constexpr int sort_failed = 53;              // Fehler beim Sortieren - Fehlernummer: %d
inline constexpr int key_file_not_opened = 54;      // Schlüsseldatei kann nicht geöffnet werden
inline constexpr int key_write_failed = 55;         // Fehler beim Schreiben der Schlüsseldatei
inline constexpr int out_of_memory = 56;            // Nicht genügend Hauptspeicher
inline constexpr int key_read_failed = 57;          // Fehler beim Lesen der Schlüsseldatei
inline constexpr int invalid_district = 58;         // Ungültige Bezirksstelle %s (Arztnr.: %s)
}  // namespace list_message

// A work file: its path in the directory of "Hilfsdateipfad" and its handle (closed when not open).
struct WorkFile {
    std::string path;
    host::File file;
};

struct ListRun {
    Program& program;

    sort_order order;   // the practice's record of the sort-order file
    SortChoice choice;  // the definition that the last package header chose
    bool choice_made = false;

    WorkFile keys;
    WorkFile names;
    WorkFile insurers;
    std::uint32_t key_count = 0;  // key records made by the second pass
    // Key records of the second pass not yet in the key file: they go there a block at a time.
    std::vector<kvkey_record> key_block;

    // The key file in key order, as the sort wrote it; the linking and the Sortierliste change it here
    // and write it back whole.
    std::vector<kvkey_record> sorted;
    // The sorted insurer file while the lists print; the Sortierliste's counts go here.
    std::vector<kasse_record> insurer_table;

    // The page state, shared with the protocol (whose current line the lists' forms can show too),
    // what the lists' placeholders read, and the totals that their count fields add to in every list
    // of the run.
    form_state& page;
    ListLineState line;
    SummaryTotals totals;
    const PlaceholderSource source{page, program.practice, line, totals};

    // The source refers to the line state and the totals above, so a run is never copied.
    explicit ListRun(Program& p) : program(p), page(p.page) {}
    ListRun(const ListRun&) = delete;
    ListRun& operator=(const ListRun&) = delete;
};

// Ends the list run with a message (through the reporter's fatal path).
[[noreturn]] void list_fatal(ListRun& run, int number, std::initializer_list<FormatArg> args = {});

// Message 58: the district office (the doctor number's first two characters) has no usable sort
// definition.
[[noreturn]] void report_invalid_district(ListRun& run);

// The three work files, created empty; a failure ends the run with message 54 or 51.
void create_work_files(ListRun& run);
// Closes and deletes the work files (a file that is not there is no error).
void remove_work_files(ListRun& run);

// The second pass's step for one record of the set.
int scan_record(ListRun& run, std::int16_t record_type);
// Writes the key records still held back into the key file (message 55 when that fails).
void flush_key_block(ListRun& run);

// Sorts the key file (writing the name file) and then the name file; keeps the sorted keys.
void sort_work_files(ListRun& run);
// Sorts the insurer file whole by insurer key.
void sort_insurer_file(ListRun& run);

// Links the cases of one patient in the sorted keys; returns the number of key records linked.
int staple_scheine(ListRun& run);

// Writes the sorted keys back into the key file (message 55 when that fails).
void write_back_keys(ListRun& run);

// Prints all configured lists; false when one of them could not be made (the message is shown).
bool make_lists(ListRun& run);

}  // namespace zor04
