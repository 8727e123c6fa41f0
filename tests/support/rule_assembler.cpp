/*
 * Assembles a line-based rule source into the binary image of a rule section. Each line is split
 * into tokens and then handled as a label, a message, a group, a rule or an instruction;
 * instructions belong to the rule opened last. Jump labels stay as names until the whole source is
 * read and are then replaced by instruction indexes. Only after that is the image laid out: head,
 * group rows, rule rows, message rows, message texts, programs. Mistakes in the source are
 * reported as std::invalid_argument, mostly with the line number.
 */
#include "tests/support/rule_assembler.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "lib/bytes.h"
#include "platform/codepage.h"
#include "zor10/tevql04/gnr.h"
#include "zor10/tevql04/opcodes.h"

namespace test_support {
namespace {

using zor10::operands;

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::invalid_argument("rule source line " + std::to_string(line) + ": " + what);
}

// UTF-8 to code page 437.
std::string to_cp437(std::string_view utf8, int line) {
    // Each lead byte says how many bytes follow, and each of those adds six bits. "ü" is C3h BCh:
    // 03h shifted by six, combined with 3Ch, gives FCh, which code page 437 has at 81h.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        int more = 0;
        if (b >= 0xF0)
            c = b & 0x07u, more = 3;
        else if (b >= 0xE0)
            c = b & 0x0Fu, more = 2;
        else if (b >= 0xC0)
            c = b & 0x1Fu, more = 1;
        ++i;
        for (; more > 0 && i < utf8.size(); --more, ++i)
            c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
        const int byte = host::cp437_byte(c);
        if (byte < 0) fail(line, "character not in code page 437");
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

// str holds the converted characters of a quoted text, and the spelling as written for words and
// numbers; value is used by numbers only.
struct token {
    enum kind_t { number, word, text } kind;
    std::int64_t value = 0;
    std::string str;
};

// Commas count as blanks, so operands may be separated by either. An empty result means a blank
// line or one with only a comment.
std::vector<token> tokenize(std::string_view s, int line) {
    std::vector<token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // A semicolon starts a comment only between tokens or right after a word; inside quotes it
        // is an ordinary character.
        if (c == ';') break;
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"') {
            std::string raw;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char e = s[++i];
                    // A backslash before a character other than n, r or t yields that character,
                    // which is how a quote or a backslash gets into a text.
                    raw.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
                } else {
                    raw.push_back(s[i]);
                }
            }
            if (i >= s.size()) fail(line, "unterminated string");
            ++i;
            out.push_back({token::text, 0, to_cp437(raw, line)});
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != ',' && s[j] != ';' && s[j] != '\r') ++j;
        const std::string w(s.substr(i, j - i));
        i = j;
        // A sign alone is a word; with something behind it, it must be a number.
        const bool numeric = (w[0] >= '0' && w[0] <= '9') || ((w[0] == '-' || w[0] == '+') && w.size() > 1);
        if (numeric) {
            std::size_t used = 0;
            std::int64_t v = 0;
            try {
                // Base 0 lets the prefix decide: "0x1F" is 31, and "010" is octal, thus 8.
                v = std::stoll(w, &used, 0);
            } catch (const std::exception&) {
                fail(line, "bad number " + w);
            }
            // stoll stops at the first character it cannot use, so "12ab" would otherwise pass as
            // 12.
            if (used != w.size()) fail(line, "bad number " + w);
            out.push_back({token::number, v, w});
        } else {
            out.push_back({token::word, 0, w});
        }
    }
    return out;
}

// An instruction whose jump targets may still be names; line is kept so that an unknown label can
// be reported where it was used.
struct pending_insn {
    int line = 0;
    std::int8_t code = 0;
    std::int16_t o1 = 0, o2 = 0, o3 = 0;
    std::string o1_label, o2_label;  // targets resolved at the rule's end
};

// A rule while it is being read. labels maps a name to an instruction index, pool holds the rule's
// texts with a zero after each, and code_size, when set, replaces the computed size in the program
// head.
struct rule_source {
    int message = 0;
    std::vector<pending_insn> code;
    std::map<std::string, int> labels;
    std::string pool;
    std::optional<int> code_size;

    // Returns where s starts in the pool and adds it only if no equal text is there yet. With "AB"
    // and "C" in the pool, "C" gives 3 and a new "D" gives 5. The search steps from zero to zero,
    // so it relies on each text being closed by one.
    std::int16_t pool_offset(const std::string& s) {
        std::size_t at = 0;
        while (at < pool.size()) {
            const std::size_t end = pool.find('\0', at);
            if (pool.compare(at, end - at, s) == 0) return static_cast<std::int16_t>(at);
            at = end + 1;
        }
        at = pool.size();
        pool += s;
        pool.push_back('\0');
        return static_cast<std::int16_t>(at);
    }
};

struct group_source {
    int record_type = 0;
    std::vector<rule_source> rules;
};

struct message_source {
    std::uint8_t flags = 0;
    std::int8_t err_class = 0;
    std::int8_t bits = 0;
    std::string text;
};

// Accepts signed and unsigned spellings of a 16-bit value: 65535 and -1 are both stored as FFFFh.
std::int16_t small(std::int64_t v, int line) {
    if (v < -32768 || v > 65535) fail(line, "operand out of 16 bits");
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// Splits a 32-bit value over two operands, low word first: 100000 is 186A0h, so o2 holds 86A0h and
// o3 holds 1. Higher bits are dropped without a message.
void set_imm(pending_insn& in, std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    in.o2 = static_cast<std::int16_t>(u & 0xFFFF);
    in.o3 = static_cast<std::int16_t>(u >> 16);
}

// Reads one operand value: a number, a `gnr "..."` code; false when the token is something else.
bool immediate(const std::vector<token>& t, std::size_t& k, std::int64_t& v) {
    // k moves only when a value was read, so a caller that gets false can still try the same token
    // as something else.
    if (k < t.size() && t[k].kind == token::number) {
        v = t[k++].value;
        return true;
    }
    if (k + 1 < t.size() && t[k].kind == token::word && t[k].str == "gnr" && t[k + 1].kind == token::text) {
        v = zor10::encode_gnr(t[k + 1].str);
        k += 2;
        return true;
    }
    return false;
}

// A jump target: a label (resolved later) or a number.
void target(const std::vector<token>& t, std::size_t& k, std::int16_t& slot, std::string& label, int line) {
    if (k >= t.size()) fail(line, "missing target");
    if (t[k].kind == token::word) {
        // Labels may be defined further down, so only the name is kept here; the slot stays 0
        // until resolve fills it.
        label = t[k++].str;
    } else if (t[k].kind == token::number) {
        slot = small(t[k++].value, line);
    } else {
        fail(line, "bad target");
    }
}

std::int16_t number_operand(const std::vector<token>& t, std::size_t& k, int line) {
    std::int64_t v = 0;
    if (!immediate(t, k, v)) fail(line, "number expected");
    return small(v, line);
}

// Looks up the mnemonic and lets the layout in the opcode table decide which operands are read and
// where they go. Tokens left over at the end are an error.
void instruction(rule_source& rule, const std::vector<token>& t, int line) {
    const std::string& name = t[0].str;
    std::size_t k = 1;
    pending_insn in;
    in.line = line;
    // Writes an instruction from bare numbers, past the opcode table, so a test can produce codes
    // and operands that the mnemonics would not allow. Operands left out are 0.
    if (name == ".insn") {
        in.code = static_cast<std::int8_t>(number_operand(t, k, line));
        if (k < t.size()) in.o1 = number_operand(t, k, line);
        if (k < t.size()) in.o2 = number_operand(t, k, line);
        if (k < t.size()) in.o3 = number_operand(t, k, line);
        rule.code.push_back(in);
        return;
    }
    int opcode = 0;
    // Entries are searched from 1, which leaves 0 free to mean that nothing was found.
    for (int i = 1; i <= zor10::opcode_count; ++i)
        if (zor10::opcode_table[static_cast<std::size_t>(i)].mnemonic == name) opcode = i;
    if (opcode == 0) fail(line, "unknown mnemonic " + name);
    in.code = static_cast<std::int8_t>(opcode);
    std::int64_t v = 0;
    switch (zor10::opcode_table[static_cast<std::size_t>(opcode)].layout) {
        case operands::none:
            break;
        case operands::o1:
            in.o1 = number_operand(t, k, line);
            break;
        case operands::o1_target:
            target(t, k, in.o1, in.o1_label, line);
            break;
        case operands::o1_imm:
            in.o1 = number_operand(t, k, line);
            if (!immediate(t, k, v)) fail(line, "immediate expected");
            set_imm(in, v);
            break;
        case operands::o1_o2:
            in.o1 = number_operand(t, k, line);
            in.o2 = number_operand(t, k, line);
            break;
        case operands::o1_o2_target:
            in.o1 = number_operand(t, k, line);
            target(t, k, in.o2, in.o2_label, line);
            break;
        case operands::o2_target:
            target(t, k, in.o2, in.o2_label, line);
            break;
        case operands::o2_text:
            // A quoted text goes into the rule's pool and its offset becomes the operand; a number
            // is taken as the offset itself.
            if (k < t.size() && t[k].kind == token::text)
                in.o2 = rule.pool_offset(t[k++].str);
            else
                in.o2 = number_operand(t, k, line);
            break;
        case operands::imm:
            if (!immediate(t, k, v)) fail(line, "immediate expected");
            set_imm(in, v);
            break;
        case operands::compare:
            in.o1 = number_operand(t, k, line);
            // The second operand is optional and has three forms. A text becomes its pool offset,
            // "field 3101" becomes -3101, and a number or gnr code is spread over o2 and o3.
            // Without one, both stay 0.
            if (k < t.size() && t[k].kind == token::text) {
                in.o2 = rule.pool_offset(t[k++].str);
            } else if (k + 1 < t.size() && t[k].kind == token::word && t[k].str == "field") {
                ++k;
                in.o2 = small(-number_operand(t, k, line), line);
            } else if (immediate(t, k, v)) {
                set_imm(in, v);
            } else if (k < t.size()) {
                fail(line, "bad compare operand");
            }
            break;
    }
    if (k != t.size()) fail(line, "too many operands");
    rule.code.push_back(in);
}

// Has to run after the whole rule is read, since a jump may lead forward. A target is the index of
// an instruction within its rule, not a byte offset.
void resolve(rule_source& rule) {
    for (auto& in : rule.code) {
        // The pairs hold pointers, so the value is written into the instruction itself. An empty
        // name means that the slot already holds its number or is not a target.
        for (auto [label, slot] : {std::pair{&in.o1_label, &in.o1}, std::pair{&in.o2_label, &in.o2}}) {
            if (label->empty()) continue;
            const auto it = rule.labels.find(*label);
            if (it == rule.labels.end()) fail(in.line, "unknown label " + *label);
            *slot = static_cast<std::int16_t>(it->second);
        }
    }
}

// Overwrites two bytes that must already exist, low byte first; append16 makes the string longer
// instead.
void put16(std::string& out, std::size_t at, std::int64_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void append16(std::string& out, std::int64_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A program is a zero word, the code size in bytes, the instructions and then the text pool. An
// instruction takes 1 + 3 * 2 = 7 bytes here, and zor10::insn_size must agree with that for the
// size to be right.
std::string program_bytes(const rule_source& rule) {
    std::string p;
    append16(p, 0);
    const std::size_t size = rule.code.size() * zor10::insn_size;
    // The size given by .code_size may differ from the real one; the instructions are written in
    // full either way.
    append16(p, static_cast<std::int64_t>(rule.code_size.value_or(static_cast<int>(size))));
    for (const auto& in : rule.code) {
        p.push_back(static_cast<char>(in.code));
        append16(p, in.o1);
        append16(p, in.o2);
        append16(p, in.o3);
    }
    p += rule.pool;
    return p;
}

}  // namespace

// Reads the source line by line into groups and messages, resolves the labels and then writes the
// image in one go. An instruction, label or .code_size before the first rule of a group is
// refused.
std::string assemble_bv(std::string_view source) {
    std::vector<group_source> groups;
    std::map<int, message_source> messages;
    rule_source* rule = nullptr;
    int line_no = 0;
    while (!source.empty()) {
        const std::size_t nl = source.find('\n');
        const std::string_view line = source.substr(0, nl);
        // The last line may lack its line end; an empty view then stops the loop.
        source = nl == std::string_view::npos ? std::string_view{} : source.substr(nl + 1);
        ++line_no;
        std::vector<token> t = tokenize(line, line_no);
        if (t.empty()) continue;
        if (t[0].kind != token::word) fail(line_no, "statement expected");
        // Labels first: "name:" names the next instruction.
        while (!t.empty() && t[0].kind == token::word && t[0].str.size() > 1 && t[0].str.back() == ':') {
            if (!rule) fail(line_no, "label outside a rule");
            const std::string label = t[0].str.substr(0, t[0].str.size() - 1);
            // The label stands for the number of instructions read so far, which is the index the
            // next one will get. A label after the last instruction therefore points one past the
            // end. Names are kept per rule, so two rules may use the same one.
            if (!rule->labels.emplace(label, static_cast<int>(rule->code.size())).second)
                fail(line_no, "label defined twice: " + label);
            t.erase(t.begin());
        }
        // A label may stand on a line of its own.
        if (t.empty()) continue;
        const std::string& word = t[0].str;
        std::size_t k = 1;
        if (word == "message") {
            message_source m;
            // The operands come in the order number, flags, class, bits, text. They are read in
            // separate statements because each call moves k on.
            const int n = number_operand(t, k, line_no);
            m.flags = static_cast<std::uint8_t>(number_operand(t, k, line_no));
            m.err_class = static_cast<std::int8_t>(number_operand(t, k, line_no));
            m.bits = static_cast<std::int8_t>(number_operand(t, k, line_no));
            if (k >= t.size() || t[k].kind != token::text) fail(line_no, "message text expected");
            m.text = t[k].str;
            // A number defined twice keeps its last definition.
            messages[n] = m;
        } else if (word == "group") {
            groups.push_back({number_operand(t, k, line_no), {}});
            // Without this, an instruction following the group line would be added to the last
            // rule of the group before.
            rule = nullptr;
        } else if (word == "rule") {
            if (groups.empty()) fail(line_no, "rule outside a group");
            groups.back().rules.push_back({});
            // Adding a rule may move the earlier ones in memory, so the pointer is taken anew each
            // time and only ever refers to the newest rule.
            rule = &groups.back().rules.back();
            rule->message = number_operand(t, k, line_no);
        } else if (word == ".code_size") {
            if (!rule) fail(line_no, ".code_size outside a rule");
            rule->code_size = number_operand(t, k, line_no);
        } else {
            if (!rule) fail(line_no, "instruction outside a rule");
            instruction(*rule, t, line_no);
        }
    }
    for (auto& g : groups)
        for (auto& r : g.rules) resolve(r);

    constexpr std::size_t head = 28;
    std::string out(head, '\0');
    out[0] = 'B';
    out[1] = 'V';
    std::size_t rule_count = 0;
    for (const auto& g : groups) rule_count += g.rules.size();
    // Message rows are found by number, so the table reaches up to the highest one. If only
    // message 3 is defined there are four rows, and the three unused ones stay zero.
    const int message_rows = messages.empty() ? 0 : messages.rbegin()->first + 1;

    // The tables have fixed row sizes, so their places follow from the counts alone. One group
    // with one rule and message 3 puts the groups at 28, the rules at 34, the message rows at 42
    // and the texts at 74.
    const std::size_t group_at = out.size();
    const std::size_t rules_at = group_at + groups.size() * 6;
    const std::size_t rows_at = rules_at + rule_count * 8;
    const std::size_t texts_at = rows_at + static_cast<std::size_t>(message_rows) * 8;
    out.resize(texts_at, '\0');
    out.push_back('\0');  // text offset 0 stands for "no message"
    std::map<int, std::size_t> text_offsets;
    for (const auto& [n, m] : messages) {
        // Text offsets count from the start of the texts, not of the image. The leading zero byte
        // makes 1 the smallest offset of a defined message.
        text_offsets[n] = out.size() - texts_at;
        out += m.text;
        out.push_back('\0');
    }
    for (const auto& [n, m] : messages) {
        // Of a row's eight bytes, the flags take 0, the class 2, the bits 3 and the text offset 6
        // and 7; the others stay zero.
        const std::size_t row = rows_at + static_cast<std::size_t>(n) * 8;
        out[row] = static_cast<char>(m.flags);
        out[row + 2] = static_cast<char>(m.err_class);
        out[row + 3] = static_cast<char>(m.bits);
        put16(out, row + 6, static_cast<std::int64_t>(text_offsets[n]));
    }
    // Runs on across all groups, because a group row names its rules by first index and count.
    // After a group of two rules, the next group's first index is 2.
    std::size_t rule_index = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t row = group_at + g * 6;
        put16(out, row, groups[g].record_type);
        put16(out, row + 2, static_cast<std::int64_t>(rule_index));
        put16(out, row + 4, static_cast<std::int64_t>(groups[g].rules.size()));
        for (const auto& r : groups[g].rules) {
            const std::string p = program_bytes(r);
            const std::size_t rrow = rules_at + rule_index * 8;
            // The program's offset counts from the start of the image and is the current end, so
            // it must be taken before p is appended.
            put16(out, rrow, static_cast<std::int64_t>(out.size()));
            put16(out, rrow + 4, static_cast<std::int64_t>(p.size()));
            put16(out, rrow + 6, r.message);
            out += p;
            ++rule_index;
        }
    }
    // The head can point to the tables by now; its bytes that are not written here stay zero.
    put16(out, 8, static_cast<std::int64_t>(group_at));
    put16(out, 12, static_cast<std::int64_t>(groups.size()));
    put16(out, 14, static_cast<std::int64_t>(rules_at));
    put16(out, 20, static_cast<std::int64_t>(rows_at));
    put16(out, 24, message_rows);
    put16(out, 26, static_cast<std::int64_t>(texts_at));
    // Offsets and sizes are 16-bit words that put16 cuts without a message, so an image they
    // cannot describe is refused before it is returned.
    if (out.size() >= 65535) throw std::invalid_argument("rule section too large");
    put16(out, 2, static_cast<std::int64_t>(out.size()));
    return out;
}

}  // namespace test_support
