/*
 * Compiles a readable form description into one binary image with 16-bit offsets. All lines are
 * parsed first, because parsing is what discovers the placeholder names that the image stores
 * ahead of the lines. Then strings, tables and lines are appended in turn, and each part's offset
 * is noted as it is reached. The header is filled in last, once these offsets are known. Limits of
 * the byte and word fields are enforced by throwing std::invalid_argument.
 */
#include "tests/support/form_builder.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

namespace {

// One printed field as stored: placeholder is an index into the shared name list, and column is
// the position in the line's template text where the item starts.
struct Item {
    std::uint8_t width;
    std::uint8_t column;
    std::uint8_t placeholder;
    std::uint16_t argument;
};

struct Line {
    std::vector<Item> items;
    std::string text;  // the template bytes
};

// The list is shared by all lines of a form, so a name used twice gets the same number. The number
// is stored in a byte, hence at most 256 names.
std::uint8_t placeholder_number(std::vector<std::string>& names, const std::string& name) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        if (names.size() >= 256) throw std::invalid_argument("form with more than 256 placeholders");
        names.push_back(name);
        // push_back may move the elements, so the iterator has to be taken anew.
        it = names.end() - 1;
    }
    return static_cast<std::uint8_t>(it - names.begin());
}

// Splits a source line into template text and items. "Sum {total#2:6|0}\n" gives an item of width
// 6 at column 4 with argument 2, and a text of 4 + 6 + 1 = 11 bytes in which the item covers "0"
// and five blanks.
Line parse_line(std::string_view source, std::vector<std::string>& names) {
    Line line;
    if (source.empty()) {
        line.text = std::string(1, '\0');
        return line;
    }
    for (std::size_t i = 0; i < source.size();) {
        if (source[i] != '{') {
            line.text.push_back(source[i++]);
            continue;
        }
        if (i + 1 < source.size() && source[i + 1] == '{') {
            line.text.push_back('{');
            i += 2;
            continue;
        }
        const std::size_t close = source.find('}', i);
        if (close == std::string_view::npos) throw std::invalid_argument("form line: '{' without '}'");
        std::string_view token = source.substr(i + 1, close - i - 1);
        std::string_view text;
        // The text is cut off first, so it may itself contain ':' or '#'. The width goes next and
        // the argument last, the reverse of the order in which they are written.
        if (const auto bar = token.find('|'); bar != std::string_view::npos) {
            text = token.substr(bar + 1);
            token = token.substr(0, bar);
        }
        // Both braces count: "{name}" is 6 wide.
        std::size_t width = close - i + 1;
        if (const auto colon = token.find(':'); colon != std::string_view::npos) {
            width = std::stoul(std::string(token.substr(colon + 1)));
            token = token.substr(0, colon);
        }
        std::uint16_t argument = 0;
        if (const auto hash = token.find('#'); hash != std::string_view::npos) {
            argument = static_cast<std::uint16_t>(std::stoul(std::string(token.substr(hash + 1))));
            token = token.substr(0, hash);
        }
        // Width 0 cannot be allowed, because a zero byte in its place ends the item list in the
        // image.
        if (width == 0 || width > 255) throw std::invalid_argument("form item width outside 1..255");
        if (line.text.size() > 255) throw std::invalid_argument("form item beyond column 255");
        // The name ends at the first blank, so a token can be padded with blanks to make its item
        // wider.
        const auto end = token.find(' ');
        const std::string name(token.substr(0, end));
        // The column is the text length so far, so the item must be recorded before its template
        // bytes are appended.
        line.items.push_back({static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(line.text.size()),
                              placeholder_number(names, name), argument});
        // Text longer than the item is cut to its width, shorter text is padded.
        std::string under(text.substr(0, width));
        under.resize(width, ' ');
        line.text += under;
        i = close + 1;
    }
    if (line.text.size() > 255) throw std::invalid_argument("form line longer than 255 bytes");
    return line;
}

// The image as it grows. Offsets are cut to 16 bits while it is being built; build_form checks the
// total size before it hands anything out.
class Image {
  public:
    std::uint16_t here() const { return static_cast<std::uint16_t>(bytes.size()); }
    void byte(std::uint8_t b) { bytes.push_back(static_cast<char>(b)); }
    void word(std::uint16_t w) {
        byte(static_cast<std::uint8_t>(w));
        byte(static_cast<std::uint8_t>(w >> 8));
    }
    std::uint16_t text(std::string_view s) {
        const std::uint16_t at = here();
        bytes.append(s);
        byte(0);
        return at;
    }
    std::string bytes;
};

}  // namespace

// at() throws std::out_of_range for an offset outside the image, so a patch never lengthens it.
void built_form::put_word(std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<char>(value);
    bytes.at(offset + 1) = static_cast<char>(value >> 8);
}

void built_form::put_byte(std::size_t offset, std::uint8_t value) {
    bytes.at(offset) = static_cast<char>(value);
}

built_form build_form(const form_source& source) {
    // Starting from a copy of the listed names gives them the first numbers, even if no line uses
    // them.
    std::vector<std::string> names = source.placeholders;
    std::vector<Line> lines;
    struct SectionRange {
        std::string name;
        std::size_t first;
        std::size_t last;
    };
    std::vector<SectionRange> ranges;
    for (const auto& section : source.sections) {
        const std::size_t first = lines.size();
        for (const auto& text : section.lines) lines.push_back(parse_line(text, names));
        // The section table stores first and last line inclusively, which cannot express an empty
        // range.
        if (lines.size() == first) throw std::invalid_argument("form section without lines");
        ranges.push_back({section.name, first, lines.size() - 1});
    }
    if (lines.size() > 256) throw std::invalid_argument("form with more than 256 lines");

    Image img;
    // The header takes 13 bytes: five offset words at 2 to 11, written at the end, and the fill
    // character at 12.
    img.bytes.assign(13, '\0');
    img.bytes[12] = source.fill;
    built_form out;

    out.output_offset = img.text(source.output);
    // The strings go in before the tables, since the table rows consist of their offsets.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> param_texts;
    for (const auto& [name, value] : source.params) param_texts.emplace_back(img.text(name), img.text(value));
    std::vector<std::uint16_t> name_texts;
    for (const auto& name : names) name_texts.push_back(img.text(name));
    std::vector<std::uint16_t> section_texts;
    for (const auto& r : ranges) section_texts.push_back(img.text(r.name));

    out.param_offset = img.here();
    for (const auto& [name, value] : param_texts) {
        img.word(name);
        img.word(value);
    }
    // A zero word ends the table. It cannot be mistaken for a row, because offset 0 lies in the
    // header and no string starts there.
    img.word(0);
    out.placeholder_offset = img.here();
    // A placeholder row is three words: the name's offset and two words left at zero.
    for (const auto name : name_texts) {
        img.word(name);
        img.word(0);
        img.word(0);
    }
    img.word(0);
    out.section_offset = img.here();
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        img.word(section_texts[k]);
        img.byte(static_cast<std::uint8_t>(ranges[k].first));
        img.byte(static_cast<std::uint8_t>(ranges[k].last));
    }
    img.word(0);
    for (const auto& line : lines) {
        out.line_offsets.push_back(img.here());
        for (const auto& item : line.items) {
            img.byte(item.width);
            img.byte(item.column);
            img.byte(item.placeholder);
            img.word(item.argument);
        }
        // A zero where the next width would stand ends the items; the text length and the text
        // follow.
        img.byte(0);
        img.byte(static_cast<std::uint8_t>(line.text.size()));
        img.bytes += line.text;
    }
    out.line_table_offset = img.here();
    for (const auto offset : out.line_offsets) img.word(offset);

    if (img.bytes.size() > 0xFFFF) throw std::invalid_argument("form larger than its 16-bit offsets reach");
    out.bytes = std::move(img.bytes);
    out.put_word(2, out.output_offset);
    out.put_word(4, out.param_offset);
    out.put_word(6, out.placeholder_offset);
    out.put_word(8, out.section_offset);
    out.put_word(10, out.line_table_offset);
    return out;
}

}  // namespace test_support
