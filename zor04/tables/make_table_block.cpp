// Build tool: turns the readable tables of this folder into the table block that is appended to the
// zor04 program file. Usage: make_table_block <folder of the .tab files> <output file>.
//
// Block layout (all numbers little-endian, all offsets unsigned 16-bit):
//   header      offset of the mask table from the block start, then the offsets of the message, the
//               field-name and the rule-text index from the text base (block start + 8);
//   texts       every text ends with a zero byte; each message text is preceded by its severity byte;
//   3 indexes   row count, then rows of {number, offset of the text from the text base};
//   mask table  1,072 32-bit values: slot 0 = offset of the section chain from the mask table, slots
//               1-999 the rule masks, slots 1000-1071 the context masks (18 per insurer group);
//   chain       sections {next section from the chain start or FFFFh, id, row count, flag byte} with
//               their rows: record field lists (12 bytes a row), fee numbers (id 10002, 6 bytes) and
//               field formats (id 10001, 17 bytes).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "zor04/tables/rule_slots.h"

namespace {

// The slot numbers and counts here repeat those of table_block.h and must change together with
// them: 1000 rule slots plus 4 groups of 18 columns give 1000 + 72 = 1072.
constexpr int mask_slots = 1072;
constexpr int context_slot = 1000;
constexpr int context_columns = 18;
// The two special ids share one number space with the record types: put_section_chain compares a
// section's id with these first and takes anything else for a record type.
constexpr std::int16_t formats_id = 10001;
constexpr std::int16_t gnr_id = 10002;
constexpr int format_slots = 5;

// A data line together with its place in the source. Texts, rules and field entries keep a copy,
// so a check that runs long after reading can still name file and line.
struct Line {
    std::string file;
    int number = 0;
    std::string text;
};

// Ends the tool at once. Because main opens the output after build has returned, a fault in the
// tables leaves an existing output file as it was. As it does not return, functions may end in a
// call to it without a return value.
[[noreturn]] void fail(const Line& at, const std::string& what) {
    std::cerr << at.file << ':' << at.number << ": " << what << '\n';
    std::exit(1);
}

// For faults that belong to no single line, such as a missing row or a block that has grown too
// large.
[[noreturn]] void fail(const std::string& what) {
    std::cerr << "make_table_block: " << what << '\n';
    std::exit(1);
}

// The lines of a table that carry data: comments ('#' first) and empty lines are dropped.
std::vector<Line> read_table(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<Line> lines;
    std::string text;
    // The count includes the dropped lines, so the number in a fault message is that of the line
    // in the file.
    for (int n = 1; std::getline(in, text); ++n) {
        // A table saved with CR LF line ends would otherwise carry the CR into the texts or the
        // last column.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        // The readers of continuation lines depend on this: a line that begins with a blank is
        // sure to hold some other character, so their search for it finds one.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        lines.push_back({name, n, text});
    }
    return lines;
}

// Splits at runs of white space, so the columns of a table may be lined up with any number of
// blanks.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A number written in decimal (leading zeros allowed, as in "0101") or in hexadecimal with "0x".
long number(const Line& at, const std::string& word) {
    // The base is set here and not left to the library, which would read a leading zero as octal:
    // "0101" is 101. A bare "0x" counts as decimal and fails below, as one of its two characters
    // is used.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const std::string digits = hex ? word.substr(2) : word;
    if (digits.empty()) fail(at, "number expected: '" + word + "'");
    std::size_t used = 0;
    long v = 0;
    try {
        // Throws when there is no digit at all or when the value does not fit a long; both end in
        // the same message. A sign is accepted, which the length columns need for -1.
        v = std::stol(digits, &used, hex ? 16 : 10);
    } catch (...) {
        fail(at, "number expected: '" + word + "'");
    }
    // stol stops at the first character it cannot use: "12a" gives 12 with 2 of 3 characters used,
    // and is refused here.
    if (used != digits.size()) fail(at, "number expected: '" + word + "'");
    return v;
}

std::int16_t small_number(const Line& at, const std::string& word) {
    const long v = number(at, word);
    // The block stores these numbers in 16 bits. Without the test 40000 would be cut to -25536 and
    // go unnoticed.
    if (v < -32768 || v > 32767) fail(at, "number out of range: " + word);
    return static_cast<std::int16_t>(v);
}

// "-" for none, else a number.
std::int16_t slot_or_none(const Line& at, const std::string& word) {
    return word == "-" ? std::int16_t{-1} : small_number(at, word);
}

// "any" for unlimited, else a number.
std::int16_t maximum(const Line& at, const std::string& word) {
    return word == "any" ? std::int16_t{-1} : small_number(at, word);
}

// UTF-8 source text to the code-page-437 bytes of the block.
std::string to_cp437(const Line& at, const std::string& utf8) {
    // Decodes one character per round: the lead byte gives the number of bytes that follow and the
    // top bits, and each following byte adds six more. For "ü", C3h BCh: C3h leaves 3, and 3 * 64
    // + 3Ch = 252, which is U+00FC.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        int more = 0;
        // The tests run from the longest lead byte downwards, so the first match is the right one.
        // What remains from 80h to BFh can only continue a character, not begin one.
        if (b >= 0xF0) {
            c = b & 0x07u;
            more = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0Fu;
            more = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1Fu;
            more = 1;
        } else if (b >= 0x80) {
            fail(at, "malformed UTF-8");
        }
        ++i;
        for (; more > 0; --more, ++i) {
            if (i >= utf8.size()) fail(at, "malformed UTF-8");
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
        }
        const int byte = host::cp437_byte(c);
        // Zero is refused along with the negative answers, because a zero byte inside a text would
        // end it early in the block.
        if (byte <= 0) fail(at, "character not in code page 437");
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

// A text ready for the block. A severity of -1 also tells put_texts to write no severity byte in
// front of it.
struct Text {
    Line at;
    int number = 0;
    int severity = -1;  // messages only
    std::string bytes;
};

// Texts whose continuation lines begin with blanks and '|'. `first` splits a text's first line into
// its number, severity and the start of the text.
template <class First>
std::vector<Text> read_texts(const std::vector<Line>& lines, First first) {
    std::vector<Text> texts;
    // Kept over the whole table, so a number is found again however far apart its two lines stand.
    std::map<int, bool> seen;
    for (const Line& line : lines) {
        if (line.text[0] == ' ') {
            const std::size_t bar = line.text.find_first_not_of(' ');
            if (line.text[bar] != '|' || texts.empty()) fail(line, "continuation line without '|' or text");
            // The blanks in front are dropped but the '|' stays in the text: "    |abc" adds
            // "|abc" to the text read last.
            texts.back().bytes += to_cp437(line, line.text.substr(bar));
            continue;
        }
        Text t = first(line);
        if (seen[t.number]) fail(line, "number given twice");
        seen[t.number] = true;
        texts.push_back(t);
    }
    // Sorting has to wait until the last line is read, since continuation lines are added to the
    // text at the end of the list.
    std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.number < b.number; });
    return texts;
}

// Leading digits of a text, which must end at `end`.
int leading_number(const Line& at, std::size_t digits, char end) {
    // The length is tested first because the character behind the digits is read next. With 4
    // digits and ':' the line "4101: Quartal" gives 4101.
    if (at.text.size() <= digits || at.text[digits] != end) fail(at, "text must begin with its number");
    return small_number(at, at.text.substr(0, digits));
}

std::vector<Text> read_messages(const std::string& folder) {
    return read_texts(read_table(folder, "messages.tab"), [](const Line& line) {
        // The first two blanks part the columns, and whatever follows the second belongs to the
        // text, further blanks included. In "44 1 Text" they stand at 2 and 4, so the number is
        // 44, the severity 1 and the text begins at 5.
        const std::size_t a = line.text.find(' ');
        const std::size_t b = a == std::string::npos ? a : line.text.find(' ', a + 1);
        if (b == std::string::npos) fail(line, "number, severity and text expected");
        Text t{line, small_number(line, line.text.substr(0, a)),
               small_number(line, line.text.substr(a + 1, b - a - 1)),
               to_cp437(line, line.text.substr(b + 1))};
        // A negative severity must not get through: put_texts would take the message for a text
        // without severity and leave out its byte.
        if (t.severity < 0 || t.severity > 2) fail(line, "severity must be 0, 1 or 2");
        return t;
    });
}

std::vector<Text> read_field_names(const std::string& folder) {
    std::vector<Text> texts;
    for (const Line& line : read_table(folder, "field_names.tab")) {
        // The whole line is stored, number and colon included, so that a look-up can hand out the
        // name in the form "4101: Quartal".
        texts.push_back({line, leading_number(line, 4, ':'), -1, to_cp437(line, line.text)});
    }
    std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.number < b.number; });
    // After sorting, equal numbers stand next to each other, so comparing neighbours finds every
    // duplicate.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (texts[i].number == texts[i - 1].number) fail(texts[i].at, "field named twice");
    }
    return texts;
}

// A built-in rule: the slot of the rule-check table that checks it (-1: none), its mask and its text
// (empty: none).
struct Rule {
    Line at;
    int number = 0;
    int slot = -1;
    std::uint32_t mask = 0;
    std::string text;
};

std::string three_digits(int number) {
    std::array<char, 8> digits{};
    std::snprintf(digits.data(), digits.size(), "%03d", number);
    return digits.data();
}

std::string rule_name(int number) {
    return "rule " + three_digits(number);
}

// One entry per rule: "rule slot mask", then the lines of its text.
std::vector<Rule> read_rules(const std::string& folder) {
    std::vector<Rule> rules;
    for (const Line& line : read_table(folder, "rules.tab")) {
        if (line.text[0] == ' ') {
            const std::size_t bar = line.text.find_first_not_of(' ');
            if (line.text[bar] != '|' || rules.empty()) fail(line, "continuation line without '|' or rule");
            Rule& r = rules.back();
            // The number is put in front with the first text line only, giving "004:|..." for rule
            // 4. A rule without text lines keeps an empty text, which check_rules and build rely
            // on to tell that it has none.
            if (r.text.empty()) r.text = three_digits(r.number) + ":";
            r.text += to_cp437(line, line.text.substr(bar));
            continue;
        }
        const auto w = words(line.text);
        if (w.size() != 3) fail(line, "rule, slot and mask expected");
        Rule r{line, small_number(line, w[0]), slot_or_none(line, w[1]), 0, {}};
        // The rule number is also its slot in the mask table. Slot 0 holds the offset of the
        // section chain and the slots from 1000 on hold the context masks, so a number outside
        // 1-999 would overwrite one of them or miss the table.
        if (r.number < 1 || r.number >= context_slot) fail(line, "rule number must be 1-999");
        const long mask = number(line, w[2]);
        // The mask uses the full 32 bits, so it is read as a long and tested here instead of going
        // through small_number.
        if (mask < 0 || mask > 0xFFFFFFFFL) fail(line, "mask out of range: " + w[2]);
        r.mask = static_cast<std::uint32_t>(mask);
        for (const Rule& other : rules) {
            if (other.number == r.number) fail(line, rule_name(r.number) + " given twice");
        }
        rules.push_back(r);
    }
    std::sort(rules.begin(), rules.end(), [](const Rule& a, const Rule& b) { return a.number < b.number; });
    return rules;
}

// The rules and the rule-check table name each other's slots and rules alike, and a rule that applies
// somewhere has a text for message 44.
void check_rules(const std::vector<Rule>& rules) {
    // First direction: what rules.tab says of each rule is compared with the rule-check table,
    // both for rules marked '-' and for those with a slot.
    for (const Rule& r : rules) {
        const int checked_in = zor04::slot_of_rule(r.number);
        if (r.slot < 0 && checked_in >= 0) {
            fail(r.at,
                 rule_name(r.number) + " is checked in slot " + std::to_string(checked_in) + ", not '-'");
        }
        if (r.slot >= 0 && checked_in != r.slot) {
            // The slot comes straight from the table file and may lie outside, so the index is
            // used only after this test. The 0 is a filler: the message below looks at it only
            // when the slot is in the table.
            const bool in_table = static_cast<std::size_t>(r.slot) < zor04::rule_of_slot.size();
            const int there = in_table ? zor04::rule_of_slot[static_cast<std::size_t>(r.slot)] : 0;
            fail(r.at, rule_name(r.number) + ": slot " + std::to_string(r.slot) +
                           (!in_table                     ? " is not in the rule-check table"
                            : there == zor04::slot_passes ? " checks no rule"
                                                          : " checks " + rule_name(there)));
        }
        // A rule with a zero mask or without a slot may do without a text.
        if (r.slot >= 0 && r.mask != 0 && r.text.empty()) {
            fail(r.at, rule_name(r.number) + " applies somewhere but has no text");
        }
    }
    // Second direction: a rule that the rule-check table knows but rules.tab leaves out. The loop
    // above cannot see it, and its mask would stay 0 in read_masks.
    for (std::size_t s = 0; s < zor04::rule_of_slot.size(); ++s) {
        const int rule = zor04::rule_of_slot[s];
        if (rule == zor04::slot_passes) continue;
        const bool listed =
            std::any_of(rules.begin(), rules.end(), [&](const Rule& r) { return r.number == rule; });
        if (!listed) {
            fail("rules.tab: " + rule_name(rule) + " of slot " + std::to_string(s) +
                 " has no entry: without its mask it never applies");
        }
    }
}

// One row of the formats section: three 16-bit numbers, the type letter and five 16-bit slots, 6 +
// 1 + 10 = 17 bytes. Slots that the table leaves out stay -1, which ends the list of checks for
// the field.
struct field_format {
    std::int16_t field = 0;
    std::int16_t min = -1;
    std::int16_t max = -1;
    char type = 'a';
    std::array<std::int16_t, format_slots> slots{-1, -1, -1, -1, -1};
};

std::vector<field_format> read_formats(const std::string& folder) {
    std::vector<field_format> rows;
    for (const Line& line : read_table(folder, "field_formats.tab")) {
        const auto w = words(line.text);
        // The slots are optional, so a row has 4 to 9 words.
        if (w.size() < 4 || w.size() > 4 + format_slots)
            fail(line, "field, min, max, type and slots expected");
        field_format f;
        f.field = small_number(line, w[0]);
        f.min = small_number(line, w[1]);
        f.max = small_number(line, w[2]);
        if (w[3].size() != 1) fail(line, "type is one letter");
        f.type = w[3][0];
        for (std::size_t i = 4; i < w.size(); ++i) {
            const std::int16_t slot = small_number(line, w[i]);
            // Slot 0 is not accepted here; a field without checks simply lists no slot.
            if (slot < 1 || static_cast<std::size_t>(slot) >= zor04::rule_of_slot.size())
                fail(line, "slot " + w[i] + " is not a slot of the rule-check table (1-71)");
            f.slots[i - 4] = slot;
        }
        for (const field_format& other : rows) {
            if (other.field == f.field) fail(line, "field has a format row already");
        }
        rows.push_back(f);
    }
    // The rows keep the order of the file and are not sorted: field lists refer to a format by its
    // row, and table_block.h fixes rows 0 and 1 for these two fields. Sorting or inserting a row
    // in front would break that.
    if (rows.size() < 2 || rows[0].field != 8000 || rows[1].field != 8100) {
        fail("field_formats.tab: the first two rows must be fields 8000 and 8100");
    }
    return rows;
}

// A field as one record type allows it; put_field_rows turns it into 12 bytes. The line is kept
// for the fault of a field without a format row, which shows up only when the block is written.
struct FieldEntry {
    std::int16_t field = 0;
    std::int16_t max = 1;
    std::int16_t handler = -1;
    char presence = 'K';
    std::uint8_t flag = 1;
    Line at;
};

using FieldLists = std::map<int, std::vector<FieldEntry>>;

void add_entry(FieldLists& lists, int type, FieldEntry e) {
    // The first entry of a record type creates its list.
    auto& list = lists[type];
    // Comparing with the last entry is enough, as the list grows in ascending order. Equality is
    // refused too, so a field stands at most once in a record type.
    if (!list.empty() && list.back().field >= e.field) fail(e.at, "fields must be in ascending order");
    if (std::string("MKmk").find(e.presence) == std::string::npos)
        fail(e.at, "presence must be M, K, m or k");
    list.push_back(e);
}

void read_case_fields(const std::string& folder, FieldLists& lists) {
    // The record types of the four presence columns, in the order of the columns.
    constexpr std::array<int, 4> types{101, 102, 103, 104};
    for (const Line& line : read_table(folder, "case_fields.tab")) {
        const auto w = words(line.text);
        if (w.size() != 4 + types.size()) fail(line, "field, max, handler, flag and four presences expected");
        // One line can feed four lists: with the presences "M - K -" the field goes to 101 as 'M'
        // and to 103 as 'K', with the same maximum, handler and flag, and 102 and 104 do not get
        // it.
        for (std::size_t t = 0; t < types.size(); ++t) {
            const std::string& p = w[4 + t];
            if (p == "-") continue;
            if (p.size() != 1) fail(line, "presence is one letter or '-'");
            add_entry(lists, types[t],
                      {small_number(line, w[0]), maximum(line, w[1]), slot_or_none(line, w[2]), p[0],
                       static_cast<std::uint8_t>(number(line, w[3])), line});
        }
    }
}

void read_record_fields(const std::string& folder, FieldLists& lists) {
    int type = -1;
    for (const Line& line : read_table(folder, "record_fields.tab")) {
        const auto w = words(line.text);
        if (w.size() == 2 && w[0] == "record") {
            type = small_number(line, w[1]);
            // The lists from case_fields.tab are already in the map when this runs, so a type that
            // was filled there is refused here as well.
            if (lists.count(type) != 0) fail(line, "record type listed twice");
            // Creates the list even if no field line follows, so that the record type is still
            // known when the section chain looks it up.
            lists[type];
            continue;
        }
        if (type < 0) fail(line, "\"record NNNN\" expected first");
        if (w.size() != 5 || w[1].size() != 1) fail(line, "field, presence, max, handler and flag expected");
        add_entry(lists, type,
                  {small_number(line, w[0]), maximum(line, w[2]), slot_or_none(line, w[3]), w[1][0],
                   static_cast<std::uint8_t>(number(line, w[4])), line});
    }
}

// A fee number with the justifications it requires, as a sum of bits: 0x03 stands for time (1) and
// count (2).
struct Gnr {
    std::int16_t gnr = 0;
    std::uint32_t bits = 0;
};

std::vector<Gnr> read_gnr(const std::string& folder) {
    std::vector<Gnr> rows;
    for (const Line& line : read_table(folder, "gnr.tab")) {
        const auto w = words(line.text);
        if (w.size() < 2) fail(line, "bits and fee numbers expected");
        const auto bits = static_cast<std::uint32_t>(number(line, w[0]));
        // Fee numbers with the same bits share a line, and each becomes a row of its own. The
        // search for duplicates covers the earlier numbers of the same line too.
        for (std::size_t i = 1; i < w.size(); ++i) {
            const std::int16_t g = small_number(line, w[i]);
            for (const Gnr& other : rows) {
                if (other.gnr == g) fail(line, "fee number listed twice: " + w[i]);
            }
            rows.push_back({g, bits});
        }
    }
    // Ascending order is what gnr_table in table_block.h promises, whatever the grouping by bits
    // in the source.
    std::sort(rows.begin(), rows.end(), [](const Gnr& a, const Gnr& b) { return a.gnr < b.gnr; });
    return rows;
}

std::array<std::uint32_t, mask_slots> read_masks(const std::string& folder, const std::vector<Rule>& rules) {
    std::array<std::uint32_t, mask_slots> masks{};
    // The index stays in range because read_rules admits 1-999 only. Numbers without a rule keep a
    // zero mask, and slot 0 is filled in by build.
    for (const Rule& r : rules) masks[static_cast<std::size_t>(r.number)] = r.mask;
    std::array<bool, 4> groups{};
    for (const Line& line : read_table(folder, "context_masks.tab")) {
        auto w = words(line.text);
        // A '|' standing alone between blanks merely groups the columns for the eye and is taken
        // out before the words are counted.
        std::erase(w, "|");
        if (w.size() != 1 + context_columns) fail(line, "insurer group and 18 masks expected");
        const long group = number(line, w[0]);
        if (group < 0 || group > 3) fail(line, "insurer group must be 0-3");
        if (groups[static_cast<std::size_t>(group)]) fail(line, "insurer group given twice");
        groups[static_cast<std::size_t>(group)] = true;
        for (int c = 0; c < context_columns; ++c) {
            // Each group takes 18 slots in a row: group 2, column 5 goes to 1000 + 36 + 5 = 1041,
            // and the last, group 3, column 17, to 1071.
            masks[static_cast<std::size_t>(context_slot + context_columns * group + c)] =
                static_cast<std::uint32_t>(number(line, w[1 + static_cast<std::size_t>(c)]));
        }
    }
    // Without its row, no rule would apply to a record of that group.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g]) fail("context_masks.tab: insurer group " + std::to_string(g) + " has no row");
    }
    return masks;
}

// The growing block. Numbers are split into bytes by shifting, so the result is little-endian on
// any machine that runs the tool: 8000 = 1F40h becomes 40h 1Fh. Its size doubles as the position
// of the next byte, from which the offsets are computed.
class Block {
  public:
    std::size_t size() const { return bytes_.size(); }
    void u8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    // Keeps the bit pattern, so -1 is written as FFFFh.
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void text(const std::string& s) {
        bytes_ += s;
        u8(0);
    }
    // Fills in two bytes that were written earlier as a placeholder; the block does not grow. The
    // value comes in at full width so that one too large ends the tool instead of being cut.
    void patch16(std::size_t at, std::size_t v) {
        if (v > 0xFFFF) fail("the block outgrows its 16-bit offsets");
        bytes_[at] = static_cast<char>(v & 0xFF);
        bytes_[at + 1] = static_cast<char>(v >> 8);
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// The same limit for values that are appended, row counts as well as offsets.
std::uint16_t offset16(std::size_t v) {
    if (v > 0xFFFF) fail("the block outgrows its 16-bit offsets");
    return static_cast<std::uint16_t>(v);
}

struct Section {
    std::int16_t id = 0;
    std::uint8_t flag = 0;
};

// The order of the lines is the order of the chain, which matters because a reader takes the first
// field list of a type.
std::vector<Section> read_sections(const std::string& folder) {
    std::vector<Section> sections;
    for (const Line& line : read_table(folder, "sections.tab")) {
        const auto w = words(line.text);
        if (w.size() != 2) fail(line, "section and flag expected");
        const std::int16_t id = w[0] == "gnr"       ? gnr_id
                                : w[0] == "formats" ? formats_id
                                                    : small_number(line, w[0]);
        sections.push_back({id, static_cast<std::uint8_t>(number(line, w[1]))});
    }
    return sections;
}

// The four 16-bit offsets of the header take 8 bytes, and the texts begin right behind them.
constexpr std::size_t text_base = 8;

// The block's header, still to be patched, then the message, field-name and rule texts and their three
// indexes.
void put_texts(Block& b, const std::vector<Text>& messages, const std::vector<Text>& names,
               const std::vector<Text>& rules) {
    // Room for the four offsets. Their values are known only once the texts and indexes have been
    // written.
    for (int i = 0; i < 4; ++i) b.u16(0);

    struct Row {
        int number;
        std::size_t offset;
    };
    auto put_text_rows = [&](const std::vector<Text>& texts) {
        std::vector<Row> rows;
        for (const Text& t : texts) {
            // The severity byte goes out before the offset is taken, so the offset points to the
            // text itself and the severity is found one byte before it. For the first message the
            // severity is at byte 8, the text at 9 and the offset is 1.
            if (t.severity >= 0) b.u8(static_cast<std::uint8_t>(t.severity));
            rows.push_back({t.number, b.size() - text_base});
            b.text(t.bytes);
        }
        return rows;
    };
    // The three groups of texts must all be written before the first index, as an index holds
    // their finished offsets.
    const auto message_rows = put_text_rows(messages);
    const auto name_rows = put_text_rows(names);
    const auto rule_rows = put_text_rows(rules);

    auto put_index = [&](std::size_t header_at, const std::vector<Row>& rows) {
        b.patch16(header_at, b.size() - text_base);
        b.u16(offset16(rows.size()));
        for (const Row& r : rows) {
            b.i16(static_cast<std::int16_t>(r.number));
            b.u16(offset16(r.offset));
        }
    };
    // Header bytes 2, 4 and 6 receive the indexes; bytes 0 and 1 are left to build, which knows
    // where the mask table begins.
    put_index(2, message_rows);
    put_index(4, name_rows);
    put_index(6, rule_rows);
}

// The rows of a record type's field list, each naming its field's row of the field formats.
void put_field_rows(Block& b, const std::vector<FieldEntry>& entries,
                    const std::vector<field_format>& formats) {
    // The position in the formats list is the row number the program uses, so this must be the
    // same list, in the same order, that the formats section is written from.
    auto format_index = [&](const FieldEntry& e) {
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (formats[i].field == e.field) return static_cast<std::int16_t>(i);
        }
        fail(e.at, "field has no row in field_formats.tab");
    };
    for (const FieldEntry& e : entries) {
        // The order and widths of these writes are the row layout: five 16-bit numbers and two
        // bytes, 12 in all. A change here needs the same change in the loader.
        b.i16(e.field);
        b.i16(e.max);
        b.i16(-1);  // occurrence counter: working storage of the program
        b.i16(e.handler);
        b.i16(format_index(e));
        b.u8(static_cast<std::uint8_t>(e.presence));
        b.u8(e.flag);
    }
}

// The section chain: every section of sections.tab with its rows, each record type's field list used
// once.
void put_section_chain(Block& b, const std::vector<Section>& sections,
                       const std::vector<field_format>& formats, const std::vector<Gnr>& gnr,
                       FieldLists& lists) {
    const std::size_t chain = b.size();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const Section& sec = sections[s];
        const std::size_t header = b.size();
        // Placeholder for the offset of the next section, which depends on how many rows this one
        // turns out to have.
        b.u16(0);
        b.i16(sec.id);
        if (sec.id == formats_id) {
            b.u16(offset16(formats.size()));
            b.u8(sec.flag);
            for (const field_format& f : formats) {
                b.i16(f.field);
                b.i16(f.min);
                b.i16(f.max);
                b.u8(static_cast<std::uint8_t>(f.type));
                for (const std::int16_t slot : f.slots) b.i16(slot);
            }
        } else if (sec.id == gnr_id) {
            b.u16(offset16(gnr.size()));
            b.u8(sec.flag);
            for (const Gnr& g : gnr) {
                b.i16(g.gnr);
                b.u32(g.bits);
            }
        } else {
            const auto it = lists.find(sec.id);
            if (it == lists.end())
                fail("sections.tab names record type " + std::to_string(sec.id) + " without a field list");
            b.u16(offset16(it->second.size()));
            b.u8(sec.flag);
            put_field_rows(b, it->second, formats);
            // Taking the list out serves two checks: a record type named a second time no longer
            // finds a list, and whatever is left at the end was not named at all.
            lists.erase(it);
        }
        // The offset counts from the start of the chain. If the first section is a field list of 3
        // rows, it takes 7 + 36 bytes and the next one is at 43. FFFFh cannot be mistaken for a
        // real offset, as build keeps the whole block below 64 KB and the chain begins well inside
        // it.
        b.patch16(header, s + 1 < sections.size() ? b.size() - chain : 0xFFFF);
    }
    if (!lists.empty())
        fail("record type " + std::to_string(lists.begin()->first) + " is missing in sections.tab");
}

// Reads and checks the tables first and then writes the parts in the order of the layout, because
// each offset is taken from the size reached so far.
std::string build(const std::string& folder) {
    const auto messages = read_messages(folder);
    const auto names = read_field_names(folder);
    const auto rules = read_rules(folder);
    check_rules(rules);
    std::vector<Text> rule_texts;
    for (const Rule& r : rules) {
        // Rules without a text get no index row, so that a look-up can tell that the text is
        // missing.
        if (!r.text.empty()) rule_texts.push_back({r.at, r.number, -1, r.text});
    }
    const auto formats = read_formats(folder);
    const auto gnr = read_gnr(folder);
    auto masks = read_masks(folder, rules);
    FieldLists lists;
    read_case_fields(folder, lists);
    read_record_fields(folder, lists);
    const auto sections = read_sections(folder);

    Block b;
    put_texts(b, messages, names, rule_texts);
    // The mask table follows the last index directly. This offset counts from the block start,
    // unlike the other three in the header.
    b.patch16(0, b.size());
    // The chain begins right behind the masks, 1072 * 4 = 4288 bytes from their start. It must be
    // set before the masks are written.
    masks[0] = mask_slots * 4;
    for (const std::uint32_t m : masks) b.u32(m);
    put_section_chain(b, sections, formats, gnr, lists);
    // The offset tests do not cover the rows of the last section, since no offset points behind
    // them; this one covers the full length.
    if (b.size() >= 0x10000) fail("the block must stay below 64 KB");
    return b.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_table_block <table folder> <output file>\n";
        return 2;
    }
    const std::string block = build(argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    // Closing writes out what is still buffered, so a full disk shows in the stream's state only
    // after it; the test has to come behind.
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
