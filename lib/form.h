// Printed output through a compiled form file: named sections of print lines, each a fixed template
// with items whose contents placeholder handlers produce at print time; the form's own output (a file
// or a device), named parameters and a fill character; and the printer translation table through
// which every printed line passes.
//
// The form file (little-endian words, offsets from the file's start):
//   0 word unused; 2 output name; 4 parameter table; 6 placeholder table; 8 section table;
//   10 line table; 12 byte fill character for items without a handler.
//   parameters:   {word name, word value} rows, ended by a name offset 0;
//   placeholders: {word name, 4 bytes unused} rows, ended by a name offset 0, numbered from 0;
//   sections:     {word name, byte first line, byte last line} rows, ended by a name offset 0;
//   line table:   one word per line number, the offset of the line;
//   a line:       items of 5 bytes {width, column, placeholder, word argument}, a 0 byte, a length
//                 byte, then `length` template bytes, the last being the line end. A template whose
//                 first byte is 0 is never printed.
// All texts are zero-terminated. A form is checked whole when it is opened.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/field.h"
#include "platform/files.h"

// A placeholder handler: fills `dest` (the item's bytes inside the line being printed; write at most
// dest.size() bytes, no terminator needed) for the item's `argument`. `context` is the one given to
// form_open.
using form_handler_fn = void (*)(std::span<char> dest, std::uint16_t argument, void* context);

// A row of the caller's binding table: a placeholder name (compared exactly) and its handler.
struct form_handler {
    std::string_view name;
    form_handler_fn handler = nullptr;
};

// Called instead of returning -1 when a line cannot be written completely (the caller's abort path;
// it may throw). When it returns, the print operation returns -1.
using form_write_error_fn = void (*)(void* context);

// Output handles for form_open: create (or truncate) the form's output, or append to it; 0-4 are the
// standard handles (stdin, stdout, stderr, stdaux, stdprn), which stay open.
inline constexpr int form_create_output = -1;
inline constexpr int form_append_output = -2;

// An item of a line: `width` template bytes from `column`, filled by placeholder row `placeholder`.
struct form_item {
    std::uint8_t width = 0;
    std::uint8_t column = 0;
    std::uint8_t placeholder = 0;
    std::uint16_t argument = 0;
};

// A checked line of the form.
struct form_line {
    std::vector<form_item> items;
    std::uint16_t template_offset = 0;
    std::uint8_t length = 0;  // 0: never printed
};

struct form_section {
    std::string name;
    std::uint8_t first = 0;
    std::uint8_t last = 0;
};

// A row of the form's placeholder table, addressed by its row number; the caller's handler of the same
// name fills its items.
struct form_placeholder {
    std::string name;
};

// The compiled form file, checked: every offset, text, row, line number and item lies inside the file
// and its line.
struct form_file {
    std::vector<std::uint8_t> image;
    std::string output_name;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<form_placeholder> placeholders;
    std::vector<form_section> sections;
    std::vector<std::optional<form_line>> lines;  // by line number; set for the lines of the sections
    char fill = ' ';
};

// Checks a form file image; nothing when any part of it points outside the file or its line.
std::optional<form_file> parse_form_file(std::vector<std::uint8_t> image);

// The output of a form: a standard handle 0-4, or a file of its own (handle 5).
struct form_output {
    int handle = -1;  // -1: none
    host::File file;
    host::File* stream() {
        return handle < 0 ? nullptr : handle <= 4 ? &host::standard_handle(handle) : &file;
    }
};

// Opens an output: a non-empty `override_path` takes the place of `name`; a device name of the table
// (stdin .. stdprn, any case) is its standard handle; anything else is a file opened for writing,
// created when missing, appended to with `append`, else truncated.
form_output form_open_output(std::string_view name, bool append, std::string_view override_path = {});

// An open form.
struct print_form {
    form_file form;
    form_output own;                     // the output form_open opened
    host::File* out = nullptr;           // where lines go
    bool owned = false;                  // form_close closes `own`
    int handle = -1;                     // 0-4 standard handle, 5 own file, 6 the caller's file
    std::int16_t line = 0;               // lines ended by '\n' since the last '\f'
    bool line_at_a_time = true;          // each line is sent as it is printed (a device, a standard handle)
    std::vector<form_handler_fn> bound;  // per placeholder row; null when unbound
    form_write_error_fn on_write_error = nullptr;
    void* context = nullptr;
};

// Lines printed to a file on a disk gather in its buffer and are written when it is full and when the
// form is closed; to a device, a pipe or a standard handle each line is sent as it is printed, so that
// a printer prints as the list is made. A write that fails, the buffer's too, fails the line that met it.
//
// Loads and checks the form, opens its output and binds the placeholders. `handle` is
// form_create_output, form_append_output or a standard handle 0-4; a non-empty `output_override` is
// opened in place of the form's own output name. Null when the form is missing, unreadable, malformed,
// or its output cannot be opened.
std::unique_ptr<print_form> form_open(std::string_view path, std::span<const form_handler> handlers,
                                      form_write_error_fn on_write_error, int handle, void* context = nullptr,
                                      std::string_view output_override = {});
// The same, printing to a file the caller keeps owning.
std::unique_ptr<print_form> form_open(std::string_view path, std::span<const form_handler> handlers,
                                      form_write_error_fn on_write_error, host::File& output,
                                      void* context = nullptr);
// Binds each placeholder to the first handler row of the same name (case-sensitive); others stay
// unbound.
void form_bind_handlers(print_form& form, std::span<const form_handler> handlers);
// The value of a parameter (exact name), or nothing.
std::optional<std::string_view> form_get_param(const print_form& form, std::string_view name);
// Returns the line counter and sets it to n unless n is -1.
int form_line_counter(print_form& form, int n);
// Prints the section's lines in order. -1 when the form has no such section or a line fails.
int form_print_section(print_form& form, std::string_view name);
// Prints one line of the form by its line number (a line of one of its sections). 0 or -1.
int form_print_line(print_form& form, int line_number);
// Inside a handler: copies the field's value into the item being filled (the handler's `dest`), at
// most the smaller of the item's width and flen, up to a zero byte written as a blank; the rest keeps
// the template's bytes.
int form_put_field(std::span<char> item, const fld_desc& f);
// Closes the output when the form opened it and it is not a standard handle, and frees the form; a file
// of the caller's is flushed and stays open. -1 when closing or flushing the output failed, now or in
// an earlier write.
int form_close(std::unique_ptr<print_form> form);

// The printer translation table: 16 unused bytes, the output byte for each of the 256 byte values,
// then escape entries {code 1..255, n, n bytes}, ended by a code 0 (or by the file's end).
struct printer_table {
    std::array<std::uint8_t, 256> map{};
    std::array<std::vector<std::uint8_t>, 256> escapes;  // the first entry of each code
    std::array<bool, 256> has_escape{};
};

// The printer table is the process's one table: loaded once at start-up, every line of every form
// passes through it until the program ends.
//
// Loads the table (an empty name: no table, 0). -1, and no table afterwards, when the file cannot be
// loaded, is too short, or an entry leaves the file.
int load_printer_table(std::string_view name);
// Checks a table image; nothing when it is too short or an entry leaves it.
std::optional<printer_table> parse_printer_table(std::span<const std::uint8_t> bytes);

// Translates the first `length` bytes of `line` through the loaded table (at most 256 are produced)
// and returns the new length; without a table the line stays as it is. A byte A8h takes the next byte
// as an escape code. Bytes marked in `from_data` came from the data: an A8h among them is a blank.
std::size_t printer_translate(std::span<char, 256> line, std::size_t length,
                              const std::bitset<256>& from_data = {});
