/*
 * Turns a rule_table_def into the bytes of a rule-table file. build_rule_table walks the order
 * list and appends one section per tag; the ER, SF and 74 builders here each collect a body and
 * hand it to section, which puts the tag and length in front, while BV comes finished from the
 * assembler. Numbers are 16-bit words, low byte first, and texts pass through cp437 before their
 * offsets are counted on. standard_table fills a definition with messages, fields, grammar and key
 * blocks, linking its rows by position, so the order of those rows is part of the grammar.
 */
#include "tests/support/rule_table_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/codepage.h"
#include "tests/support/rule_assembler.h"

namespace test_support {

namespace {

// Decodes UTF-8 by hand and maps each code point to one byte. For "ü" (C3 BC) the lead byte leaves
// 3 with one byte to follow, and 3 << 6 | 3C gives FC, which host::cp437_byte then translates. A
// negative result from there ends in std::invalid_argument, so a text is never stored with a
// character dropped.
std::string cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (more == 3) c = b & 0x07u;
        if (more == 2) c = b & 0x0Fu;
        if (more == 1) c = b & 0x1Fu;
        ++i;
        for (; more > 0 && i < utf8.size(); --more, ++i)
            c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
        const int byte = c < 0x80 ? static_cast<int>(c) : host::cp437_byte(c);
        if (byte < 0) throw std::invalid_argument("character not in code page 437");
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

// Writes the low 16 bits of v at byte offset at, low byte first, so -1 becomes FF FF. A string
// that is too short grows with zero bytes, which lets add16 append by writing at the current end.
void put16(std::string& s, std::size_t at, int v) {
    if (s.size() < at + 2) s.resize(at + 2, '\0');
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void add16(std::string& s, int v) {
    put16(s, s.size(), v);
}

}  // namespace

std::string section(std::string_view tag, std::string_view body) {
    std::string s(tag.substr(0, 2));
    // The length counts the tag and the length word itself as well as the body: an empty body
    // gives 4.
    add16(s, static_cast<int>(4 + body.size()));
    s.append(body);
    return s;
}

std::string build_er(const rule_table_def& def) {
    int count = 0;
    // Rows are found by message number, so the table runs to the highest number used, not to the
    // number of messages. With messages 0 and 2 the count is 3, and row 1 stays all zero with text
    // offset 0.
    for (const auto& m : def.messages) count = std::max(count, m.number + 1);
    std::string rows(8 * static_cast<std::size_t>(count), '\0');
    std::string texts(1, '\0');  // offset 0 means "no message"
    for (const auto& m : def.messages) {
        const std::size_t at = 8 * static_cast<std::size_t>(m.number);
        rows[at] = static_cast<char>(m.flags);
        rows[at + 2] = static_cast<char>(m.err_class);
        rows[at + 3] = static_cast<char>(m.bits);
        // The offset is taken before the text is appended and counts from the start of the text
        // area. A first text "AB" lands at 1 and, with its closing zero, pushes the next one to 4.
        put16(rows, at + 6, static_cast<int>(texts.size()));
        texts += cp437(m.text);
        texts.push_back('\0');
    }
    std::string body(4, '\0');  // bytes 4-7: two unread, then the count
    put16(body, 2, count);
    return section("ER", body + rows + texts);
}

// Fills the five areas side by side and computes the head last, when their sizes are known. A
// descriptor takes 12 bytes, a record-type row 8 and a field rule 14; these refer to lists by word
// index and to names by byte offset within the name area.
std::string build_sf(const rule_table_def& def) {
    // Layout after the 24-byte head: descriptors, record-type rows, field rules, list area, names.
    std::string descs, rectypes, rules, lists, names(1, '\0');
    // Appends the words and a closing -1 and returns where the list starts, counted in words. A
    // first list {0} gets index 0 and fills two words, so the next one gets index 2. An empty list
    // still writes its -1 and has an index of its own.
    auto add_list = [&](const std::vector<int>& words) {
        const int index = static_cast<int>(lists.size() / 2);
        for (int w : words) add16(lists, w);
        add16(lists, -1);
        return index;
    };
    std::map<int, int> desc_of;
    for (std::size_t d = 0; d < def.fields.size(); ++d) {
        const field_def& f = def.fields[d];
        // emplace keeps the first entry, so if a field is described twice, rules refer to the
        // earlier descriptor.
        desc_of.emplace(f.field, static_cast<int>(d));
        std::string row;
        add16(row, f.field);
        add16(row, f.min);
        add16(row, f.max);
        add16(row, f.type);
        add16(row, static_cast<int>(names.size()));
        std::vector<int> checks = f.checks;
        add16(row, add_list(checks));
        names += cp437(f.name);
        names.push_back('\0');
        descs += row;
    }
    int rule_index = 0;
    for (const record_def& r : def.rows) {
        // Rules of all record types share one area, and each row stores the index of its first. A
        // row without rules takes one entry, its rule 0; if it comes first, the next row starts at
        // 1, and with four rules of its own that row fills 1 to 5.
        const int first = rule_index;
        // Rule 0 of a record type is its start state.
        std::vector<int> start;
        if (r.start.empty()) {
            if (!r.rules.empty()) start.push_back(1);
        } else {
            // Positions in record_def::rules count from 0, but in the section rule 0 is taken by
            // the start state, so each moves up by one. The successor lists below shift the same
            // way.
            for (int s : r.start) start.push_back(s + 1);
        }
        std::string rule0;
        add16(rule0, 0);
        add16(rule0, 0);
        add16(rule0, 0);
        add16(rule0, 0);
        add16(rule0, 0);
        add16(rule0, 0);
        add16(rule0, add_list(start));
        rules += rule0;
        for (const field_rule_def& fr : r.rules) {
            std::vector<int> next;
            for (int n : fr.next) next.push_back(n + 1);
            // 10000 stands in the successor list as the entry for "may end here"; it is not
            // shifted like a rule position. Record rows use the same entry.
            if (fr.may_end) next.push_back(10000);
            const auto d = desc_of.find(fr.field);
            std::string row;
            add16(row, fr.field);
            // A field without a descriptor names the row behind the last one, as a damaged table would.
            add16(row, d == desc_of.end() ? static_cast<int>(def.fields.size()) : d->second);
            add16(row, 0);
            add16(row, fr.once ? 1 : 0);
            add16(row, 0);
            add16(row, fr.mandatory ? 'M' : 'K');
            add16(row, add_list(next));
            rules += row;
        }
        rule_index += 1 + static_cast<int>(r.rules.size());
        // Row positions go out unshifted, because the start state is itself rows[0] in the
        // definition.
        std::vector<int> next = r.next;
        if (r.may_end) next.push_back(10000);
        std::string row;
        add16(row, r.type);
        add16(row, first);
        add16(row, 1 + static_cast<int>(r.rules.size()));
        add16(row, add_list(next));
        rectypes += row;
    }
    std::string head(20, '\0');  // offsets 4-23
    // Area offsets count from the start of the section, tag and length included: 4 bytes plus the
    // 20 of head. With 30 fields and 13 rows the record types begin at 24 + 360 = 384 and the
    // rules at 384 + 104 = 488.
    const int base = 24;
    const int desc_at = base;
    const int rect_at = desc_at + static_cast<int>(descs.size());
    const int rule_at = rect_at + static_cast<int>(rectypes.size());
    const int list_at = rule_at + static_cast<int>(rules.size());
    const int name_at = list_at + static_cast<int>(lists.size());
    // Positions in head lie 4 below the section offsets, so this word ends up at offset 8 of the
    // section.
    put16(head, 4, desc_at);
    put16(head, 6, static_cast<int>(def.fields.size()));
    put16(head, 8, rect_at);
    put16(head, 12, rule_at);
    put16(head, 16, list_at);
    put16(head, 18, name_at);
    return section("SF", head + descs + rectypes + rules + lists + names);
}

// Writes each block as 479 bytes with fixed positions, behind four zero bytes. The definition has
// to fit these slots: 16 layout pairs, 30 class characters, 10 pairs in each of the first two
// lists and 30 in each of the last two.
std::string build_74(const rule_table_def& def) {
    std::string body(4, '\0');
    for (const block74_def& b : def.blocks) {
        std::string block(479, '\0');
        std::size_t p = 60;
        for (const auto& [letter, width] : b.layout) {
            block[p++] = letter;
            block[p++] = static_cast<char>(width);
        }
        // The FF end mark is written only when there is room. A full layout of 16 pairs ends at
        // byte 92, where the class bytes begin, and goes without one; put_list treats its slots
        // the same way.
        if (p < 92) block[p] = static_cast<char>(0xFF);
        for (std::size_t k = 0; k < 15; ++k) block[92 + k] = static_cast<char>(b.class_bytes[k]);
        for (std::size_t k = 0; k < 30 && k < b.class_chars.size(); ++k) block[220 + k] = b.class_chars[k];
        auto put_list = [&](std::size_t at, std::size_t end, const std::vector<std::pair<int, int>>& list) {
            for (const auto& [value, code] : list) {
                block[at++] = static_cast<char>(value);
                block[at++] = static_cast<char>(code);
            }
            if (at < end) block[at] = static_cast<char>(0xFF);
        };
        put_list(316, 336, b.list_4107);
        put_list(336, 356, b.list_4121);
        put_list(356, 416, b.list_4122);
        put_list(416, 476, b.list_4106);
        block[476] = static_cast<char>(b.name_pos);
        block[477] = static_cast<char>(b.compare_len);
        block[478] = static_cast<char>(b.flags);
        body += block;
    }
    return section("74", body);
}

std::string build_rule_table(const rule_table_def& def) {
    std::string out;
    // The order list alone decides what is written: a tag named twice gives two sections, and an
    // unknown tag gives nothing. The BV source is assembled, and its errors thrown, only when "BV"
    // is listed.
    for (const std::string& tag : def.order) {
        if (tag == "ER") out += build_er(def);
        if (tag == "SF") out += build_sf(def);
        if (tag == "74") out += build_74(def);
        if (tag == "BV") out += assemble_bv(def.bv_source);
    }
    return out;
}

namespace {

// Field rules in a line: each rule may be followed by the rules after it up to and including the next
// mandatory one, and by itself when it repeats; the record may end behind the last mandatory rule.
struct line_field {
    int field;
    bool mandatory;
    bool repeats = false;
};

// For fields A mandatory, B optional, C mandatory, A gets successors {1, 2}, B gets {2}, and C
// gets none but may end the record. Positions count from 0 here; build_sf shifts them.
std::vector<field_rule_def> in_line(std::initializer_list<line_field> fields) {
    const std::vector<line_field> f(fields);
    std::vector<field_rule_def> rules;
    for (std::size_t i = 0; i < f.size(); ++i) {
        field_rule_def r;
        r.field = f[i].field;
        r.mandatory = f[i].mandatory;
        // Optional fields go without the once mark. What keeps one from following itself is that
        // its own position is missing from its successors, unless it repeats.
        r.once = f[i].mandatory && !f[i].repeats;
        if (f[i].repeats) r.next.push_back(static_cast<int>(i));
        bool blocked = false;
        for (std::size_t j = i + 1; j < f.size() && !blocked; ++j) {
            r.next.push_back(static_cast<int>(j));
            blocked = f[j].mandatory;
        }
        // The scan stops at a mandatory field. If it ran to the end without one, nothing required
        // is left and the record may stop here.
        r.may_end = !blocked;
        rules.push_back(r);
    }
    return rules;
}

}  // namespace

rule_table_def standard_table() {
    rule_table_def t;
    t.messages.push_back({0, 0, 0, 0, "%02d/%06ld :"});
    // Messages 0 to 60 are pushed in number order, so index and number agree. set relies on this
    // when it replaces an entry, and it can only replace numbers already present.
    for (int n = 1; n <= 60; ++n) t.messages.push_back({n, 0x0F, 1, 0, "M" + std::to_string(n) + ": %s\n"});
    auto set = [&](int n, int flags, int cls, int bits, std::string text) {
        t.messages[static_cast<std::size_t>(n)] = {n, flags, cls, bits, std::move(text)};
    };
    set(1, 0x03, 0, 0, "Prüfung abgebrochen\n");
    set(2, 0x01, 0, 0, "Keine Abrechnungsdatei gefunden\n");
    set(3, 0x01, 0, 0, "Bitte Datei %s einlegen\n");
    set(4, 0x03, 0, 0, "Ende der Prüfung\n");
    set(5, 0x01, 1, 0, "Kopfdaten unvollständig\n");
    set(7, 0x03, 1, 0, "Datei %s kann nicht geschrieben werden\n");
    set(12, 0x0F, 1, 0, "M12: %s %d\n");
    set(13, 0x0F, 4, 0, "M13: Satzart %d\n");
    set(14, 0x0F, 1, 0, "M14: Feld %d\n");
    set(27, 0x0F, 1, 0, "M27: %ld %ld\n");
    set(36, 0x0F, 1, 0, "M36: Kasse %s\n");
    set(37, 0x0F, 1, 0, "M37: IK %ld\n");
    set(38, 0x0F, 1, 0, "M38: IK %ld\n");
    // The part count needs a field that carries check 16; the shared grammar has none, so 54 is silent.
    set(54, 0x00, 0, 0, "M54: %s %ld %ld\n");
    set(55, 0x0F, 1, 0, "M55: %s %ld\n");

    t.fields = {
        {8000, 4, 4, 2, "Satzart", {}},
        {8100, 5, 5, 2, "Satzlänge", {0}},
        {9100, 1, 9, 2, "Arztnummer", {10}},
        {9106, 1, 2, 2, "Datenträgernummer", {8}},
        {9107, 1, 2, 2, "Anzahl Datenträger", {3}},
        {9202, 1, 8, 2, "Gesamtlänge Datenpaket", {1}},
        {9204, 5, 5, 6, "Abrechnungsquartal", {4}},
        {9206, 1, 1, 2, "Kostenträgergruppe", {}},
        {9210, 1, 6, 2, "Anzahl Fälle", {9}},
        {201, 7, 7, 2, "Arztnummer", {10}},
        {203, 1, 60, 1, "Arztname", {}},
        {3101, 1, 28, 1, "Name", {11}},
        {3102, 1, 28, 1, "Vorname", {11}},
        {3103, 8, 8, 4, "Geburtsdatum", {11}},
        {3108, 1, 1, 2, "Versichertenstatus", {11}},
        {4101, 5, 5, 6, "Quartal", {11}},
        {4104, 5, 5, 2, "Kassennummer", {11}},
        {4106, 2, 2, 2, "Kostenträger-Abrechnungsbereich", {11}},
        {4111, 7, 7, 2, "IK der Kasse", {5}},
        {4239, 2, 2, 2, "Scheinuntergruppe", {11}},
        {8110, 1, 2, 2, "Anzahl Teile", {}},
        {8111, 1, 2, 2, "Teil", {}},
        {5000, 8, 8, 4, "Leistungstag", {}},
        {5001, 1, 10, 14, "GNR", {}},
        {2001, 5, 5, 2, "Kassennummer", {}},
        {2008, 2, 2, 2, "Kostenträger-Abrechnungsbereich", {}},
        {2002, 1, 28, 1, "Kassenname", {}},
        {2003, 7, 7, 2, "IK", {}},
        {2011, 1, 6, 2, "Anzahl Fälle", {}},
        {2012, 1, 6, 2, "Fälle anderer Quartale", {}},
    };

    // Positions of the four case rows in t.rows, not record types. with takes its vector by value,
    // so cases itself stays unchanged.
    const std::vector<int> cases{4, 5, 6, 7};
    auto with = [](std::vector<int> v, std::initializer_list<int> more) {
        v.insert(v.end(), more);
        return v;
    };
    record_def start;
    start.next = {1};
    record_def vol_head{
        20, in_line({{8000, true}, {8100, true}, {9100, true}, {9106, true}}), {}, {2}, false};
    record_def pkg_head{
        22, in_line({{8000, true}, {8100, true}, {9202, false}, {9204, true}, {9206, true}}), {}, {3}, false};
    record_def practice{
        10, in_line({{8000, true}, {8100, true}, {201, true}, {203, true}}), {}, with(cases, {8}), false};
    auto case_row = [&](int type) {
        return record_def{type,
                          in_line({{8000, true},
                                   {8100, true},
                                   {3101, true},
                                   {3102, true},
                                   {3103, true},
                                   {3108, true},
                                   {4101, true},
                                   {4104, true},
                                   {4106, true},
                                   {4111, false},
                                   {4239, false},
                                   {8110, false},
                                   {8111, false},
                                   {5000, false, true},
                                   {5001, false, true}}),
                          {},
                          with(cases, {8, 11}),
                          false};
    };
    // An insurer row leads only to another insurer row or to the package trailer, so no case can
    // follow once the first one is read. It is also the only way to the trailer, so a data set
    // needs at least one.
    record_def insurer{12,
                       in_line({{8000, true},
                                {8100, true},
                                {2001, true},
                                {2008, true},
                                {2002, false},
                                {2003, false, true},
                                {2011, false},
                                {2012, false}}),
                       {},
                       {8, 9},
                       false};
    record_def pkg_trail{23, in_line({{8000, true}, {8100, true}, {9210, false}}), {}, {10}, false};
    // Record type 21 has two rows because what follows differs: this one, reached from the package
    // trailer, is the only row that may end the data set. The other is reached from the case rows
    // and leads to a second volume header, after which cases or insurers continue.
    record_def vol_trail_end{21, in_line({{8000, true}, {8100, true}, {9107, false}}), {}, {}, true};
    record_def vol_trail_more{21, in_line({{8000, true}, {8100, true}, {9107, false}}), {}, {12}, false};
    record_def vol_head_more{
        20, in_line({{8000, true}, {8100, true}, {9100, true}, {9106, true}}), {}, with(cases, {8}), false};
    // The next lists above hold positions in this vector, so inserting or moving a row means
    // renumbering them. The start state must stay at 0 and the case rows at 4 to 7.
    t.rows = {start,         vol_head, pkg_head,  practice,      case_row(101),  case_row(102), case_row(103),
              case_row(104), insurer,  pkg_trail, vol_trail_end, vol_trail_more, vol_head_more};

    for (auto& b : t.blocks) {
        // Key: quarter distance, insurer number, status, name, first name; compared over 40 characters.
        b.layout = {{'d', 1}, {'x', 5}, {'|', 1}, {'}', 20}, {'~', 18}};
        // Both numbers follow from the layout widths: 1 + 5 + 1 = 7 places come before the name,
        // and all five parts add up to 45. Changing a width means changing these too.
        b.name_pos = 7;
        b.compare_len = 45;
        b.class_chars = "K0U1U2U3U4U5U6U7B8B9N0N1N2N3N4";
    }
    // bv_source is still empty at this point, so a caller that wants rules sets it before calling
    // build_rule_table.
    return t;
}

}  // namespace test_support
