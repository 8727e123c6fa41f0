/*
 * Parses the plain text sources of a sample practice into the structures of test_support from
 * which its builders make the binary files. The readers share one path: lines_of delivers numbered
 * lines, without_comment and trimmed clean them, words, number and quoted take them apart, and
 * fault turns a mistake into a source_error with file and line. A rule table comes from five files
 * that fill one common definition, while the form, the sort order and the printer table come from
 * one file each. Data volumes take two steps: read_volume collects records and fields, then
 * volume_bytes computes the lengths over all volumes together and returns the bytes.
 */
#include "examples/sources.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/codepage.h"
#include "tests/support/adt.h"

namespace examples {

namespace {

namespace fs = std::filesystem;

// The lines of a source, each with its number for messages.
struct source_line {
    int number = 0;
    std::string text;
};

// Empty lines are kept, so the numbers match what an editor shows.
std::vector<source_line> lines_of(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw source_error(path.string() + ": cannot be read");
    std::vector<source_line> out;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        // A source with CR LF ends may be read on a system that does not translate them; without
        // this the CR would stick to the last word.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        out.push_back({n, text});
    }
    return out;
}

// Never returns, which lets number and quoted end in a call of it without a return value.
[[noreturn]] void fault(const fs::path& path, int line, const std::string& what) {
    throw source_error(path.string() + ":" + std::to_string(line) + ": " + what);
}

std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// A line without its comment; a '#' inside double quotes does not start one.
std::string without_comment(std::string_view s) {
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A quote behind a backslash belongs to the text and does not switch the state. In the
        // line "a # b" # c the first '#' stands inside quotes and stays, the second cuts off the
        // rest.
        if (s[i] == '"' && (i == 0 || s[i - 1] != '\\')) quoted = !quoted;
        if (s[i] == '#' && !quoted) return std::string(s.substr(0, i));
    }
    return std::string(s);
}

std::vector<std::string> words(std::string_view s) {
    // The braces matter: with round ones this line would declare a function instead of a stream.
    std::istringstream in{std::string(s)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int number(const fs::path& path, int line, const std::string& word) {
    try {
        // Decimal, also with leading zeros ("0020"); hexadecimal behind "0x".
        std::size_t used = 0;
        const bool hex = word.rfind("0x", 0) == 0;
        // The base is given explicitly because automatic detection would read "0020" as octal 16
        // instead of 20.
        const int v = std::stoi(hex ? word.substr(2) : word, &used, hex ? 16 : 10);
        if (hex) used += 2;
        // The whole word must be used up: "0x1F" uses 2 + 2 of its 4 characters and gives 31,
        // while "12a" uses 2 of 3 and falls through to the fault. An empty or too large number
        // makes stoi throw and ends there as well.
        if (used == word.size()) return v;
    } catch (const std::exception&) {
    }
    fault(path, line, "not a number: " + word);
}

// A text in double quotes with the escapes \n, \f, \t, \\, \" and \xHH; returns it and the rest.
std::pair<std::string, std::string_view> quoted(const fs::path& path, int line, std::string_view s) {
    // Anything before the first quote is skipped, so callers can pass the complete statement with
    // its leading words.
    const auto open = s.find('"');
    if (open == std::string_view::npos) fault(path, line, "a text in double quotes is missing");
    std::string out;
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        // The rest is a view into s, not a copy, so it is valid only as long as the caller's text
        // lives.
        if (s[i] == '"') return {out, s.substr(i + 1)};
        // A backslash at the very end has nothing to escape; it is taken as it is, and the loop
        // then ends in the fault for the missing quote.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 'n')
            out += '\n';
        else if (e == 'f')
            out += '\f';
        else if (e == 't')
            out += '\t';
        else if (e == 'x' && i + 2 < s.size()) {
            // Takes the two characters behind the x, so \x1B gives byte 27. If fewer than two
            // follow, the branch below adds the letter x itself, as it does with a quote or a
            // backslash.
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            out += e;
    }
    fault(path, line, "unterminated text");
}

}  // namespace

// Decodes UTF-8 by hand and maps each character to one byte, so the result can be shorter than the
// input and its size is the number of printed columns.
std::string to_cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        // The lead byte tells how many continuation bytes follow.
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // The mask leaves the payload of the lead byte: five bits with one byte to follow, four
        // with two, three with three. For "ü" (C3 BC) this is 3, and 3 << 6 | 0x3C gives U+00FC.
        if (more > 0) c = b & (0x3Fu >> more);
        ++i;
        for (; more > 0 && i < utf8.size(); --more, ++i)
            c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
        // ASCII is the same in both encodings and skips the lookup. A negative result means the
        // character has no byte, which is an error here rather than a replacement character.
        const int byte = c < 0x80 ? static_cast<int>(c) : host::cp437_byte(c);
        if (byte < 0) throw source_error("character not in code page 437 in: " + std::string(utf8));
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

volume_source read_volume(const fs::path& path) {
    volume_source v;
    for (const source_line& l : lines_of(path)) {
        const std::string text = trimmed(without_comment(l.text));
        if (text.empty()) continue;
        // Must come before the check for a field number, which this line would fail. If there are
        // several such lines, the last one counts.
        if (text.rfind("file ", 0) == 0) {
            v.file_name = trimmed(text.substr(5));
            continue;
        }
        // When the text has digits only, the search returns npos, which is not below 4, so the
        // line passes.
        if (text.size() < 4 || text.find_first_not_of("0123456789") < 4)
            fault(path, l.number, "a line begins with its four-digit field number");
        const std::string field = text.substr(0, 4);
        // The content begins behind one separator at position 4. A bare number such as "8100"
        // gives empty content, which volume_bytes takes as the request to fill in the length.
        const std::string content = text.size() > 5 ? to_cp437(text.substr(5)) : std::string();
        // The 8000 line opens a record and is kept as its type, not among the fields; volume_bytes
        // writes it again.
        if (field == "8000") {
            v.records.push_back({content, {}});
        } else {
            if (v.records.empty()) fault(path, l.number, "a field before the first 8000 line");
            v.records.back().fields.emplace_back(field, content);
        }
    }
    if (v.file_name.empty()) fault(path, 1, "the volume names no file (\"file NAME\")");
    return v;
}

// Returns one string per volume in the order given, so callers can pair results and volumes by
// index.
std::vector<std::string> volume_bytes(const std::vector<volume_source>& volumes) {
    // Only an empty 8100 or 9202 is filled in. A source that states a value keeps it, even a wrong
    // one, which allows data with deliberate length errors.
    auto lines = [](const test_support::adt_rec& r, const std::string& length, const std::string& package) {
        std::string out = test_support::adt_line("8000", r.type);
        for (const auto& [field, content] : r.fields) {
            if (field == "8100" && content.empty())
                out += test_support::adt_line(field, length);
            else if (field == "9202" && content.empty())
                out += test_support::adt_line(field, package);
            else
                out += test_support::adt_line(field, content);
        }
        return out;
    };
    auto five = [](std::size_t n) {
        std::string s = std::to_string(n);
        return std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
    };
    // Writes the record twice: first with "00000" to measure it, then with the real length. The
    // size does not change in between because both have five digits.
    auto sized = [&](const test_support::adt_rec& r, const std::string& package) {
        return lines(r, five(lines(r, "00000", package).size()), package);
    };
    // The package length counts the records that carry a length line; its own width is fixed at 8.
    std::size_t total = 0;
    // A first pass over all volumes; eight zeros stand for the sum not known yet and have its
    // final width, so the sizes measured here hold for the second pass.
    for (const auto& v : volumes) {
        for (const auto& r : v.records) {
            bool has_length = false;
            for (const auto& f : r.fields) has_length = has_length || f.first == "8100";
            if (has_length) total += sized(r, "00000000").size();
        }
    }
    // One sum for all volumes together, so each 9202 line left empty receives the same number:
    // 1234 bytes become "00001234".
    std::string package = std::to_string(total);
    package.insert(0, package.size() < 8 ? 8 - package.size() : 0, '0');
    std::vector<std::string> out;
    for (const auto& v : volumes) {
        std::string bytes;
        for (const auto& r : v.records) bytes += sized(r, package);
        out.push_back(bytes);
    }
    return out;
}

namespace {

void read_messages(const fs::path& path, test_support::rule_table_def& def) {
    for (const source_line& l : lines_of(path)) {
        const std::string text = trimmed(without_comment(l.text));
        if (text.empty()) continue;
        // Only the part before the first quote is split, so blanks in the message text do not
        // change the word count. Without a quote the whole line is split, and quoted reports the
        // missing text.
        const auto w = words(text.substr(0, text.find('"')));
        if (w.size() != 5 || w[0] != "message")
            fault(path, l.number, "message NUMBER FLAGS CLASS BITS \"text\"");
        const auto [body, rest] = quoted(path, l.number, text);
        def.messages.push_back({number(path, l.number, w[1]), number(path, l.number, w[2]),
                                number(path, l.number, w[3]), number(path, l.number, w[4]), body});
    }
}

void read_fields(const fs::path& path, test_support::rule_table_def& def) {
    for (const source_line& l : lines_of(path)) {
        const std::string text = trimmed(without_comment(l.text));
        if (text.empty()) continue;
        std::istringstream in(text);
        std::string field, min, max, type, checks;
        in >> field >> min >> max >> type >> checks;
        std::string name;
        // The name is what remains behind the five columns and may contain blanks. If a column is
        // missing, the stream has failed and the name stays empty, so the check below catches
        // short lines too.
        std::getline(in, name);
        name = trimmed(name);
        if (name.empty()) fault(path, l.number, "FIELD MIN MAX TYPE CHECKS NAME");
        test_support::field_def f;
        f.field = number(path, l.number, field);
        // A dash stands for a limit not given and is stored as -1.
        f.min = min == "-" ? -1 : number(path, l.number, min);
        f.max = max == "-" ? -1 : number(path, l.number, max);
        f.type = number(path, l.number, type);
        f.name = name;
        if (checks != "-") {
            std::istringstream c(checks);
            // Splits at commas: "3,7" gives the checks 3 and 7.
            for (std::string k; std::getline(c, k, ',');) f.checks.push_back(number(path, l.number, k));
        }
        def.fields.push_back(f);
    }
}

// A field token of the grammar: the number, '!' mandatory, '*' may repeat, ">NNNN" may also be
// followed by the earlier field NNNN (a group of fields that repeats).
struct field_token {
    int field = 0;
    bool mandatory = false;
    bool repeats = false;
    // Numbers of fields as written in the source; in_line turns them into positions within the
    // record.
    std::vector<int> back;
};

// Field rules in a line: each may be followed by the ones after it up to and including the next
// mandatory one, and by itself when it repeats; the record may end behind the last mandatory one.
std::vector<test_support::field_rule_def> in_line(const std::vector<field_token>& f) {
    // For the fields 10! 11 12* 13! the followers are: 10 may be followed by 11, 12 or 13; 11 by
    // 12 or 13; 12 by itself or 13; 13 by nothing. Only behind 13 may the record end.
    std::vector<test_support::field_rule_def> rules;
    for (std::size_t i = 0; i < f.size(); ++i) {
        test_support::field_rule_def r;
        r.field = f[i].field;
        r.mandatory = f[i].mandatory;
        r.once = f[i].mandatory && !f[i].repeats;
        if (f[i].repeats) r.next.push_back(static_cast<int>(i));
        for (int field : f[i].back) {
            // Searches only the fields before this one and takes the first with that number. A
            // number that does not occur there adds no rule and raises no error.
            for (std::size_t j = 0; j < i; ++j) {
                if (f[j].field == field) {
                    r.next.push_back(static_cast<int>(j));
                    break;
                }
            }
        }
        bool blocked = false;
        for (std::size_t j = i + 1; j < f.size() && !blocked; ++j) {
            r.next.push_back(static_cast<int>(j));
            // Set after the field has been added, so the next mandatory field is still a permitted
            // follower, but nothing behind it is.
            blocked = f[j].mandatory;
        }
        r.may_end = !blocked;
        rules.push_back(r);
    }
    return rules;
}

// Statements of the grammar; a line that begins with blanks continues the one above.
std::vector<source_line> statements(const fs::path& path) {
    std::vector<source_line> out;
    for (const source_line& l : lines_of(path)) {
        // Not trimmed yet, because the leading blank decides whether the line continues the
        // statement above. The joined statement keeps the number of its first line, and messages
        // refer to that.
        const std::string text = without_comment(l.text);
        if (trimmed(text).empty()) continue;
        if ((text[0] == ' ' || text[0] == '\t') && !out.empty())
            out.back().text += " " + trimmed(text);
        else
            out.push_back({l.number, trimmed(text)});
    }
    return out;
}

// Works in two passes: the first creates the rows and remembers the names of their followers, the
// second turns the names into indexes. A row can thus name one that is defined further down, or
// itself.
void read_grammar(const fs::path& path, test_support::rule_table_def& def) {
    struct pending {
        int line;
        std::vector<std::string> next;
    };
    std::map<std::string, int> row_of;
    std::vector<pending> nexts;
    for (const source_line& s : statements(path)) {
        const auto arrow = s.text.find("->");
        if (arrow == std::string::npos) fault(path, s.number, "a row ends with \"-> NEXT ...\"");
        const auto colon = s.text.find(':');
        // Without a colon find returns npos, and the minimum then ends the head at the arrow, as
        // in the row for start.
        const auto head = words(s.text.substr(0, std::min(colon, arrow)));
        test_support::record_def r;
        if (head.empty() || row_of.count(head[0])) fault(path, s.number, "a row needs a name of its own");
        // Both sides must agree: the first row has to be start, and a later start is refused. The
        // definition must come in without rows, since the emptiness of its list marks the first
        // one.
        if (def.rows.empty() != (head[0] == "start"))
            fault(path, s.number, "the first row, and only it, is start");
        if (head[0] != "start") {
            if (head.size() != 2 || colon == std::string::npos)
                fault(path, s.number, "NAME TYPE : FIELDS -> NEXT");
            r.type = number(path, s.number, head[1]);
            std::vector<field_token> fields;
            for (const std::string& w : words(s.text.substr(colon + 1, arrow - colon - 1))) {
                field_token t;
                // A token such as "5001*>5000" is cut at the first '>': the front part gives field
                // 5001 with the repeat flag, the loop below gives the way back to 5000.
                const std::string flags = w.substr(0, w.find('>'));
                t.field = number(path, s.number, flags.substr(0, flags.find_first_of("!*")));
                t.mandatory = flags.find('!') != std::string::npos;
                t.repeats = flags.find('*') != std::string::npos;
                // Takes the number between this '>' and the next. For the last one the next
                // position is npos, which makes the length huge, and substr then stops at the end
                // of the word.
                for (auto at = w.find('>'); at != std::string::npos; at = w.find('>', at + 1))
                    t.back.push_back(number(path, s.number, w.substr(at + 1, w.find('>', at + 1) - at - 1)));
                fields.push_back(t);
            }
            r.rules = in_line(fields);
        }
        // The index is taken before the row is added. Rows and nexts grow together, so one index
        // serves both in the second pass.
        row_of[head[0]] = static_cast<int>(def.rows.size());
        def.rows.push_back(r);
        nexts.push_back({s.number, words(s.text.substr(arrow + 2))});
    }
    for (std::size_t i = 0; i < nexts.size(); ++i) {
        for (const std::string& n : nexts[i].next) {
            // The word end is reserved: it is tested before the lookup, so a row of that name
            // could not be reached.
            if (n == "end") {
                def.rows[i].may_end = true;
                continue;
            }
            const auto it = row_of.find(n);
            if (it == row_of.end()) fault(path, nexts[i].line, "no row named " + n);
            def.rows[i].next.push_back(it->second);
        }
    }
}

void read_keys(const fs::path& path, test_support::rule_table_def& def) {
    // Until a blocks line narrows the choice, a statement applies to all four blocks. The choice
    // stays in force until the next blocks line.
    std::vector<std::size_t> blocks{0, 1, 2, 3};
    for (const source_line& l : lines_of(path)) {
        const std::string text = trimmed(without_comment(l.text));
        if (text.empty()) continue;
        const auto w = words(text);
        if (w[0] == "blocks") {
            blocks.clear();
            for (std::size_t k = 1; k < w.size(); ++k)
                blocks.push_back(static_cast<std::size_t>(number(path, l.number, w[k])));
            continue;
        }
        for (std::size_t b : blocks) {
            // Checked when a statement uses the block, so the message carries the line of that
            // statement, not of the blocks line.
            if (b > 3) fault(path, l.number, "blocks are 0-3");
            test_support::block74_def& k = def.blocks[b];
            if (w[0] == "layout") {
                // A new layout replaces the earlier one of the block instead of adding to it. Each
                // word is one letter followed by its number, so "a20" becomes 'a' and 20.
                k.layout.clear();
                for (std::size_t i = 1; i < w.size(); ++i)
                    k.layout.emplace_back(w[i][0], number(path, l.number, w[i].substr(1)));
            } else if (w[0] == "name_position" && w.size() == 2) {
                k.name_pos = number(path, l.number, w[1]);
            } else if (w[0] == "compare" && w.size() == 2) {
                k.compare_len = number(path, l.number, w[1]);
            } else if (w[0] == "flags" && w.size() == 2) {
                k.flags = number(path, l.number, w[1]);
            } else if (w[0] == "classes") {
                const auto [chars, rest] = quoted(path, l.number, text);
                // Two characters for each of 15 classes make the 30 required; a shorter or longer
                // text would shift or drop classes.
                if (chars.size() != 30)
                    fault(path, l.number, "two characters for each of the 15 case classes");
                k.class_chars = chars;
            } else {
                // A known word with the wrong number of operands also ends up here, since its
                // branch tests the count.
                fault(path, l.number, "unknown statement " + w[0]);
            }
        }
    }
}

std::string whole_file(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw source_error(path.string() + ": cannot be read");
    std::ostringstream s;
    // An empty file sets the error state of s, but str() still returns the empty text, so it is
    // accepted.
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Each reader fills a part of the definition that the others do not touch, so their order only
// decides which mistake is reported first. The text of rules.txt is passed on unparsed, comments
// included.
test_support::rule_table_def read_rule_table(const fs::path& folder) {
    test_support::rule_table_def def;
    read_messages(folder / "messages.txt", def);
    read_fields(folder / "fields.txt", def);
    read_grammar(folder / "grammar.txt", def);
    read_keys(folder / "keys.txt", def);
    def.bv_source = whole_file(folder / "rules.txt");
    return def;
}

test_support::form_source read_form(const fs::path& path) {
    test_support::form_source f;
    for (const source_line& l : lines_of(path)) {
        // Taken as it stands, because blanks in a form line are part of the printed layout.
        // Comments are removed only before the first section; behind it a '#' is printed.
        const std::string& text = l.text;
        // The bracket must stand in the first column and the closing one at the very end; with a
        // blank before or behind, the line is ordinary form text.
        if (!text.empty() && text[0] == '[' && text.back() == ']') {
            f.sections.push_back({text.substr(1, text.size() - 2), {}});
            continue;
        }
        if (f.sections.empty()) {
            const std::string t = trimmed(without_comment(text));
            if (t.empty()) continue;
            const auto w = words(t);
            if (w[0] == "output" && w.size() == 2)
                f.output = w[1];
            else if (w[0] == "param" && w.size() == 3)
                f.params.emplace_back(w[1], w[2]);
            else if (w[0] == "fill" && w.size() == 2)
                f.fill = w[1][0];
            else
                fault(path, l.number, "before the first [section]: output, param or fill");
            continue;
        }
        // A line that ends in "\f" ends with a form feed and starts a new page; any other line ends
        // with a line feed. A line of blanks prints as an empty line.
        std::string body = text;
        char end = '\n';
        // Compares with the two characters backslash and f as typed in the source, not with a form
        // feed byte.
        if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\\f") == 0) {
            body.resize(body.size() - 2);
            end = '\f';
        }
        // An empty line, or one holding nothing but the page mark, gets one blank, so each stored
        // line has at least one character before its end.
        if (body.empty()) body = " ";
        f.sections.back().lines.push_back(to_cp437(body) + end);
    }
    return f;
}

std::vector<test_support::sort_order_source> read_sort_order(const fs::path& path) {
    std::vector<test_support::sort_order_source> records;
    // Points into the last element of records, or is null while no definition is open.
    test_support::sort_def_source* def = nullptr;
    for (const source_line& l : lines_of(path)) {
        const std::string text = trimmed(without_comment(l.text));
        if (text.empty()) continue;
        const auto w = words(text);
        if (w[0] == "record") {
            records.emplace_back();
            records.back().name = to_cp437(quoted(path, l.number, text).first);
            // Adding a record may move the earlier ones in memory, which would leave the pointer
            // dangling. The reset also forces each record to open a definition of its own.
            def = nullptr;
            continue;
        }
        if (records.empty()) fault(path, l.number, "the first statement is record \"NAME\"");
        auto& r = records.back();
        if (w[0] == "codes") {
            // Codes belong to the record, not to a definition, so they are handled before the test
            // for an open one.
            for (std::size_t i = 1; i < w.size(); ++i) r.codes.push_back(number(path, l.number, w[i]));
        } else if (w[0] == "def" && w.size() >= 2) {
            const int k = number(path, l.number, w[1]);
            if (k < 0 || k > 3) fault(path, l.number, "definitions are 0-3");
            // Naming the same number again reopens that definition: its text is replaced, while
            // the sort codes read so far remain.
            def = &r.defs[static_cast<std::size_t>(k)];
            def->text = to_cp437(quoted(path, l.number, text).first);
        } else if (def == nullptr) {
            fault(path, l.number, "def N \"text\" comes first");
        } else if (w[0] == "sort") {
            // Several sort lines add up, as nothing is cleared here. The words have the form of a
            // letter with its number, as in the layout of the keys.
            for (std::size_t i = 1; i < w.size(); ++i)
                def->codes.emplace_back(w[i][0], number(path, l.number, w[i].substr(1)));
        } else if (w[0] == "compare" && w.size() == 2) {
            def->compare_length = number(path, l.number, w[1]);
        } else if (w[0] == "link") {
            def->link = quoted(path, l.number, text).first;
        } else if (w[0] == "status" && w.size() == 2) {
            // The word yes sets the flag to 1, any other word to 0.
            def->flags = static_cast<std::uint8_t>(w[1] == "yes" ? 1 : 0);
        } else {
            fault(path, l.number, "unknown statement " + w[0]);
        }
    }
    return records;
}

test_support::printer_table_source read_printer_table(const fs::path& path) {
    test_support::printer_table_source t;
    for (const source_line& l : lines_of(path)) {
        const std::string text = trimmed(without_comment(l.text));
        if (text.empty()) continue;
        const auto w = words(text);
        if (w[0] == "map" && w.size() == 3) {
            t.translate(static_cast<std::uint8_t>(number(path, l.number, w[1])),
                        static_cast<std::uint8_t>(number(path, l.number, w[2])));
        } else if (w[0] == "escape" && w.size() >= 3) {
            // The bytes from the third word on are joined into one sequence, each decimal or
            // hexadecimal: "escape 1 27 0x45" stores the two bytes 27 and 69 for code 1.
            std::string sequence;
            for (std::size_t i = 2; i < w.size(); ++i)
                sequence += static_cast<char>(number(path, l.number, w[i]));
            t.escape(static_cast<std::uint8_t>(number(path, l.number, w[1])), sequence);
        } else {
            fault(path, l.number, "map FROM TO, or escape CODE BYTE...");
        }
    }
    return t;
}

}  // namespace examples
