/*
 * Turns a binary form file into a print_form and prints its lines, with the data put in by
 * handlers. parse_form_file checks offsets and item columns while loading, so that printing can
 * index the image and the line buffer without checking again. Handlers are bound to placeholders
 * by position once the form is parsed. Each line then goes from template through fill_items,
 * printer_translate and drop_blanks_before_end to the output stream, and the last byte left drives
 * the line counter. The printer table is shared by every form in the process; without one, bytes
 * go out unchanged.
 */
#include "lib/form.h"

#include <algorithm>

#include "lib/bytes.h"
#include "lib/criterr.h"
#include "lib/services.h"
#include "lib/text.h"

namespace {

// A line's length is read from one byte, so it is at most 255 and fits here. printer_translate
// takes a span of exactly 256, so the two sizes must change together.
constexpr std::size_t line_buffer_size = 256;
// Two bytes that are not looked at, five 16-bit offsets and the fill character: 2 + 10 + 1 = 13.
constexpr std::size_t header_size = 13;
// Only the name offset, the first two of the six bytes, is used.
constexpr std::size_t placeholder_row_size = 6;
constexpr std::size_t section_row_size = 4;
constexpr std::size_t param_row_size = 4;
constexpr std::size_t table_map_offset = 16;
constexpr std::size_t table_escape_offset = table_map_offset + 256;
// In a template this byte and the one after it form a printer command: the second byte is the code
// looked up in the printer table.
constexpr std::uint8_t escape_byte = 0xA8;
// A form's offsets are 16-bit: a larger file cannot be one.
constexpr std::int64_t form_file_max = 65535;

struct DeviceName {
    std::string_view name;
    int handle;
};
constexpr DeviceName device_table[] = {
    {"stdin", 0}, {"stdout", 1}, {"stderr", 2}, {"stdaux", 3}, {"stdprn", 4},
};
// Handles 0 to 4 are the standard devices, which form_close leaves open. The two values below
// separate a file the form opened, closed by form_close, from one lent by the caller, which is
// flushed but stays open.
constexpr int last_standard_handle = 4;
constexpr int own_file_handle = 5;
constexpr int caller_file_handle = 6;

// The loaded printer table, the one of the process.
std::optional<printer_table> g_printer;

// The zero-terminated text at `offset`, when it and its terminator lie inside the file.
std::optional<std::string> text_at(std::span<const std::uint8_t> data, std::size_t offset) {
    if (offset >= data.size()) return std::nullopt;
    const auto begin = data.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, data.end(), 0);
    if (end == data.end()) return std::nullopt;
    return std::string(begin, end);
}

// Reads one line: items of five bytes each (width, column, placeholder, 16-bit argument) up to a
// width of 0, then a length byte and that many template bytes. An empty result means a damaged
// file, whereas a line of length 0 is valid and prints nothing.
std::optional<form_line> parse_line(std::span<const std::uint8_t> data, std::size_t offset,
                                    std::size_t placeholder_count) {
    LeReader in(data, offset);
    form_line line;
    for (;;) {
        const std::uint8_t width = in.u8();
        if (!in.ok()) return std::nullopt;
        if (width == 0) break;
        form_item item;
        item.width = width;
        item.column = in.u8();
        item.placeholder = in.u8();
        item.argument = in.u16();
        if (!in.ok()) return std::nullopt;
        line.items.push_back(item);
    }
    line.length = in.u8();
    // The template is kept as an offset into the image, not as a copy, so the image must stay with
    // the form.
    line.template_offset = static_cast<std::uint16_t>(in.pos());
    if (!in.ok()) return std::nullopt;
    if (line.length == 0) return line;  // nothing to print
    in.skip(line.length);
    if (!in.ok()) return std::nullopt;
    // A template that starts with a zero byte gets length 0, which form_print_line takes as
    // nothing to do. Its items are dropped before they are checked.
    if (data[line.template_offset] == 0) {
        line.length = 0;  // a line that is never printed
        line.items.clear();
        return line;
    }
    // fill_items relies on these two checks: the placeholder indexes the bound handlers, and
    // column plus width bounds a slice of the line buffer. With length 80, an item at column 70
    // may be 10 wide but not 11.
    for (const form_item& item : line.items) {
        if (item.placeholder >= placeholder_count) return std::nullopt;
        if (static_cast<std::size_t>(item.column) + item.width > line.length) return std::nullopt;
    }
    return line;
}

// Reads the rows of a table that ends with a name offset 0, calling row(reader) for each other row.
template <class Row>
bool read_rows(std::span<const std::uint8_t> data, std::size_t offset, std::size_t row_size, Row&& row) {
    // The name offset is tested before the whole row is read, so the ending row needs just its two
    // zero bytes and may be the last thing in the file. The callback's reader starts at the row's
    // first byte, so it reads the name offset again.
    for (std::size_t at = offset;; at += row_size) {
        bool ok = true;
        const std::uint16_t name = le16_at(data, at, ok);
        if (!ok) return false;
        if (name == 0) return true;
        LeReader in(data, at);
        const auto bytes = in.bytes(row_size);
        if (!in.ok()) return false;
        if (!row(LeReader(bytes))) return false;
    }
}

// Reads the print lines that the sections name, each once, through the line table.
bool read_section_lines(std::span<const std::uint8_t> data, std::uint16_t line_table_offset,
                        form_file& form) {
    for (const form_section& s : form.sections) {
        for (std::size_t n = s.first; n <= s.last; ++n) {
            if (n >= form.lines.size()) form.lines.resize(n + 1);
            if (form.lines[n]) continue;
            bool ok = true;
            const std::uint16_t offset = le16_at(data, line_table_offset + 2 * n, ok);
            if (!ok) return false;
            form.lines[n] = parse_line(data, offset, form.placeholders.size());
            if (!form.lines[n]) return false;
        }
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> read_whole(std::string_view path) {
    host::File file = host::open_file(path, host::Mode::read, false);
    if (!file) return std::nullopt;
    const std::int64_t size = file.size();
    if (size < 0 || size > form_file_max) return std::nullopt;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
    const std::size_t got = file.read(std::span<char>(reinterpret_cast<char*>(image.data()), image.size()));
    if (got != image.size() || file.error()) return std::nullopt;
    return image;
}

std::unique_ptr<print_form> open_with(std::string_view path, std::span<const form_handler> handlers,
                                      form_write_error_fn on_write_error, void* context) {
    auto image = read_whole(path);
    if (!image) return nullptr;
    auto parsed = parse_form_file(std::move(*image));
    if (!parsed) return nullptr;
    auto form = std::make_unique<print_form>();
    form->form = std::move(*parsed);
    form->on_write_error = on_write_error;
    form->context = context;
    form_bind_handlers(*form, handlers);
    return form;
}

}  // namespace

// Any bad offset, unterminated text or damaged row rejects the whole form. The placeholders have
// to be read before the lines, because parse_line checks each item's placeholder against their
// count.
std::optional<form_file> parse_form_file(std::vector<std::uint8_t> image) {
    form_file form;
    const std::span<const std::uint8_t> data(image);
    if (data.size() < header_size) return std::nullopt;
    LeReader header(data, 2);
    const std::uint16_t output_offset = header.u16();
    const std::uint16_t param_offset = header.u16();
    const std::uint16_t placeholder_offset = header.u16();
    const std::uint16_t section_offset = header.u16();
    const std::uint16_t line_table_offset = header.u16();
    form.fill = static_cast<char>(header.u8());

    auto output = text_at(data, output_offset);
    if (!output) return std::nullopt;
    form.output_name = std::move(*output);

    const bool params_ok = read_rows(data, param_offset, param_row_size, [&](LeReader row) {
        auto name = text_at(data, row.u16());
        auto value = text_at(data, row.u16());
        if (!name || !value) return false;
        form.params.emplace_back(std::move(*name), std::move(*value));
        return true;
    });
    const bool placeholders_ok = read_rows(data, placeholder_offset, placeholder_row_size, [&](LeReader row) {
        auto name = text_at(data, row.u16());
        if (!name) return false;
        form.placeholders.push_back({std::move(*name)});
        return true;
    });
    const bool sections_ok = read_rows(data, section_offset, section_row_size, [&](LeReader row) {
        auto name = text_at(data, row.u16());
        if (!name) return false;
        form_section s;
        s.name = std::move(*name);
        s.first = row.u8();
        s.last = row.u8();
        form.sections.push_back(std::move(s));
        return true;
    });
    if (!params_ok || !placeholders_ok || !sections_ok) return std::nullopt;

    if (!read_section_lines(data, line_table_offset, form)) return std::nullopt;
    // Moved last, since `data` views the image during the parsing above. The template offsets are
    // positions in it and stay valid after the move.
    form.image = std::move(image);
    return form;
}

// A non-empty override replaces the form's own output name and is matched against the device names
// too, so "STDPRN" as override gives handle 4 and opens no file.
form_output form_open_output(std::string_view name, bool append, std::string_view override_path) {
    form_output out;
    const std::string_view target = override_path.empty() ? name : override_path;
    for (const DeviceName& d : device_table) {
        if (equal_ignoring_ascii_case(d.name, target)) {
            out.handle = d.handle;
            return out;
        }
    }
    out.file = host::open_file(target, append ? host::Mode::append : host::Mode::write, false);
    if (out.file) out.handle = own_file_handle;
    return out;
}

// `handle` is either one of the two codes that open the form's own output or a standard handle
// from 0 to 4; other values give null.
std::unique_ptr<print_form> form_open(std::string_view path, std::span<const form_handler> handlers,
                                      form_write_error_fn on_write_error, int handle, void* context,
                                      std::string_view output_override) {
    auto form = open_with(path, handlers, on_write_error, context);
    if (!form) return nullptr;
    if (handle == form_create_output || handle == form_append_output) {
        form->own = form_open_output(form->form.output_name, handle == form_append_output, output_override);
        if (form->own.handle < 0) return nullptr;
        form->owned = true;
        form->handle = form->own.handle;
        form->out = form->own.stream();
    } else if (handle >= 0 && handle <= 4) {
        form->handle = handle;
        form->out = &host::standard_handle(handle);
    } else {
        return nullptr;
    }
    // The handle is tested first, so the stream is asked only when the form opened a file of its
    // own. When this is set, form_print_line flushes after each line.
    form->line_at_a_time = form->handle <= last_standard_handle || form->out->is_device();
    return form;
}

// The output stays the caller's: the form keeps a pointer to it, so it must outlive the form,
// including the flush in form_close.
std::unique_ptr<print_form> form_open(std::string_view path, std::span<const form_handler> handlers,
                                      form_write_error_fn on_write_error, host::File& output, void* context) {
    auto form = open_with(path, handlers, on_write_error, context);
    if (!form) return nullptr;
    form->handle = caller_file_handle;
    form->out = &output;
    form->line_at_a_time = output.is_device();
    return form;
}

// The handler list ends at a name with a null data pointer or at the end of the span, and the
// first match wins. A placeholder without a match is left null, which fill_items takes as "use the
// fill character". Calling this again replaces every earlier binding.
void form_bind_handlers(print_form& form, std::span<const form_handler> handlers) {
    form.bound.assign(form.form.placeholders.size(), nullptr);
    for (std::size_t i = 0; i < form.bound.size(); ++i) {
        for (const form_handler& h : handlers) {
            if (h.name.data() == nullptr) break;
            if (h.name == form.form.placeholders[i].name) {
                form.bound[i] = h.handler;
                break;
            }
        }
    }
}

// The first parameter of that name wins. The view points into the form's own text, so it must not
// be used after the form is closed.
std::optional<std::string_view> form_get_param(const print_form& form, std::string_view name) {
    for (const auto& [key, value] : form.form.params) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

// Passing -1 reads the counter without changing it; other values are narrowed to 16 bits. The old
// value is returned either way.
int form_line_counter(print_form& form, int n) {
    const int old = form.line;
    if (n != -1) form.line = static_cast<std::int16_t>(n);
    return old;
}

// Stops at the first line that fails, with the lines before it already written. An unknown section
// gives -1, an empty range gives 0.
int form_print_section(print_form& form, std::string_view name) {
    for (const form_section& s : form.form.sections) {
        if (s.name != name) continue;
        for (int n = s.first; n <= s.last; ++n) {
            if (form_print_line(form, n) != 0) return -1;
        }
        return 0;
    }
    return -1;
}

namespace {

// Fills the items of a line: each by its handler, or with the form's fill character when the
// placeholder has none. Returns which columns hold bytes from the data, which the printer table
// leaves untranslated.
std::bitset<line_buffer_size> fill_items(const print_form& form, const form_line& line,
                                         std::array<char, line_buffer_size>& buffer) {
    std::bitset<line_buffer_size> from_data;
    for (const form_item& item : line.items) {
        // The slice already holds the template's bytes, so whatever a handler does not overwrite
        // is printed from the template. The same happens to an item without a handler when the
        // fill character is a blank.
        const std::span<char> dest = std::span<char>(buffer).subspan(item.column, item.width);
        const form_handler_fn handler = form.bound[item.placeholder];
        if (handler != nullptr) {
            handler(dest, item.argument, form.context);
            // The full width of the item is marked, including columns the handler left alone.
            for (std::size_t k = item.column; k < static_cast<std::size_t>(item.column) + item.width; ++k)
                from_data.set(k);
        } else if (form.form.fill != ' ') {
            std::fill(dest.begin(), dest.end(), form.form.fill);
        }
    }
    return from_data;
}

// Trailing blanks before the line's last byte (its end) are not printed; returns the new length.
std::size_t drop_blanks_before_end(std::span<char> buffer, std::size_t length) {
    // The length must be at least 1, which form_print_line makes sure of. For "ab", three blanks
    // and a newline, length 6, `keep` goes from 5 to 2, the newline moves to index 2 and the
    // result is 3. A line that ends in a blank keeps one blank.
    const char last = buffer[length - 1];
    std::size_t keep = length - 1;
    while (keep > 0 && buffer[keep - 1] == ' ') --keep;
    buffer[keep] = last;
    return keep + 1;
}

}  // namespace

int form_print_line(print_form& form, int line_number) {
    const auto& lines = form.form.lines;
    if (line_number < 0 || static_cast<std::size_t>(line_number) >= lines.size() ||
        !lines[static_cast<std::size_t>(line_number)])
        return -1;
    const form_line& line = *lines[static_cast<std::size_t>(line_number)];
    if (line.length == 0) return 0;

    // Only the template's bytes are used: the rest of the buffer is never read.
    std::array<char, line_buffer_size> buffer;
    const auto* tmpl = form.form.image.data() + line.template_offset;
    std::copy_n(reinterpret_cast<const char*>(tmpl), line.length, buffer.begin());
    const std::bitset<line_buffer_size> from_data = fill_items(form, line, buffer);
    // Translation comes before the blanks are dropped and the last byte is examined, so both steps
    // work on the bytes really sent. It can leave nothing, for example when a template holds just
    // a command with no entry in the table.
    std::size_t length = printer_translate(buffer, line.length, from_data);
    if (length == 0) return 0;

    length = drop_blanks_before_end(buffer, length);
    const char last = buffer[length - 1];

    // Counted before the write, so a line whose write fails has still moved the counter.
    if (last == '\n') ++form.line;
    if (last == '\f') form.line = 0;

    criterr_occurred = 0;
    const bool written = form.out != nullptr &&
                         form.out->write(std::span<const char>(buffer.data(), length)) &&
                         (!form.line_at_a_time || form.out->flush());
    if (!written) {
        // The callback is told of the failure but cannot undo it: the line still returns -1, which
        // also ends form_print_section.
        if (form.on_write_error != nullptr) form.on_write_error(form.context);
        return -1;
    }
    return 0;
}

// Copies up to the shorter of item and field, so a longer field is cut. A zero byte in the field
// becomes one blank and ends the copy, leaving the template's bytes after it: "ab" in an item of
// five underscores gives "ab", a blank and two underscores.
int form_put_field(std::span<char> item, const fld_desc& f) {
    const std::size_t n = std::min<std::size_t>(item.size(), flen(f));
    for (std::size_t i = 0; i < n; ++i) {
        if (f.data[i] == '\0') {
            item[i] = ' ';
            break;
        }
        item[i] = f.data[i];
    }
    return 0;
}

// Takes over the form and frees it even when closing or flushing fails; -1 then reports output
// that may not have been written. A null form gives 0.
int form_close(std::unique_ptr<print_form> form) {
    if (!form) return 0;
    int result = 0;
    if (form->owned && form->handle > last_standard_handle && !form->own.file.close()) result = -1;
    if (form->handle == caller_file_handle && form->out != nullptr && !form->out->flush()) result = -1;
    form.reset();
    return result;
}

std::optional<printer_table> parse_printer_table(std::span<const std::uint8_t> bytes) {
    // The first 16 bytes are not looked at, the next 256 map each byte to its printed one, and the
    // escape list starts at 272, where the file may also end.
    if (bytes.size() < table_escape_offset) return std::nullopt;
    printer_table table;
    std::copy_n(bytes.begin() + table_map_offset, 256, table.map.begin());
    LeReader in(bytes, table_escape_offset);
    // The list ends with a code 0, or where the file ends between two entries.
    while (in.remaining() > 0) {
        const std::uint8_t code = in.u8();
        if (code == 0) break;
        const std::uint8_t n = in.u8();
        const auto sequence = in.bytes(n);
        if (!in.ok()) return std::nullopt;
        // The first entry for a code wins; later ones are read past. A sequence of length 0 still
        // counts as an entry and sends nothing.
        if (!table.has_escape[code]) {
            table.has_escape[code] = true;
            table.escapes[code].assign(sequence.begin(), sequence.end());
        }
    }
    return table;
}

int load_printer_table(std::string_view name) {
    // The old table goes first, so after a failed load no table is in force and lines are printed
    // untranslated. An empty name is the way to unload and succeeds.
    g_printer.reset();
    if (name.empty()) return 0;
    const loaded_file file = load_file(0, name);
    if (file.code != load_ok) return -1;
    g_printer = parse_printer_table(file.bytes());
    return g_printer ? 0 : -1;
}

// Returns the new length, which can be smaller or larger than the old one, as a two-byte command
// is replaced by its sequence; the result is limited to 256 bytes.
std::size_t printer_translate(std::span<char, 256> line, std::size_t length,
                              const std::bitset<256>& from_data) {
    if (!g_printer) return length;
    const printer_table& table = *g_printer;
    length = std::min(length, line.size());
    // Without escapes every byte maps to one byte, in place.
    if (std::find(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(length),
                  static_cast<char>(escape_byte)) == line.begin() + static_cast<std::ptrdiff_t>(length)) {
        for (std::size_t k = 0; k < length; ++k)
            line[k] = static_cast<char>(table.map[static_cast<std::uint8_t>(line[k])]);
        return length;
    }
    // A separate buffer is needed because a sequence longer than its two-byte command would
    // overwrite input not yet read.
    std::array<char, line_buffer_size> out;  // filled before it is read
    std::size_t produced = 0;
    for (std::size_t k = 0; k < length && produced < out.size(); ++k) {
        auto b = static_cast<std::uint8_t>(line[k]);
        if (b == escape_byte && from_data.test(k)) {
            // Data never commands the printer.
            b = ' ';
        } else if (b == escape_byte) {
            // A command byte at the very end has no code after it and is dropped.
            if (k + 1 >= length) break;
            const auto code = static_cast<std::uint8_t>(line[++k]);
            // An unknown code drops both bytes of the command, since `k` has already moved on to
            // the code.
            if (!table.has_escape[code]) continue;
            const auto& sequence = table.escapes[code];
            // A sequence that does not fit whole is left out rather than sent in part.
            if (sequence.size() > out.size() - produced) continue;
            // Sequence bytes go out as they are, without the character map. A three-byte sequence
            // between two ordinary characters turns 4 bytes of input into 5.
            for (const std::uint8_t s : sequence) out[produced++] = static_cast<char>(s);
            continue;
        }
        out[produced++] = static_cast<char>(table.map[b]);
    }
    std::copy_n(out.begin(), produced, line.begin());
    return produced;
}
