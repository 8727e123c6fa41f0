/*
 * Checks that a binary form image is validated when it is opened and that its lines then print
 * with the right bytes. The tests describe a form, build its image in a scratch directory, open
 * it, print lines or sections and as a rule close it before comparing the output, because lines to
 * a file wait in a buffer until then. Two handlers fill the placeholders, with the fixture's text
 * as their context. The printer table outlives a single form, so the fixture unloads it before and
 * after each test.
 */
#include "lib/form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "lib/format.h"
#include "platform/testing.h"
#include "tests/support/form_builder.h"
#include "tests/support/printer_table_builder.h"
#include "tests/support/scratch.h"

namespace {

using test_support::build_form;
using test_support::build_printer_table;
using test_support::form_source;
using test_support::printer_table_source;
using test_support::read_file;
using test_support::ScratchDir;
using test_support::write_file;

// The argument, right-aligned.
void number_handler(std::span<char> dest, std::uint16_t argument, void*) {
    // The argument 7 in three columns gives two blanks and the digit. The width is only a minimum:
    // 65535 in three columns makes five characters, and the limit in the copy keeps them from
    // running past the item.
    const std::string text = format_text("%*d", {static_cast<int>(dest.size()), argument});
    std::copy_n(text.begin(), std::min(text.size(), dest.size()), dest.begin());
}
// The context's text and its terminator as a field, through form_put_field.
void text_handler(std::span<char> dest, std::uint16_t, void* context) {
    auto* text = static_cast<std::string*>(context);
    form_put_field(dest, {text->data(), fld::text_type(static_cast<unsigned>(text->size() + 1))});
}

const form_handler handlers[] = {{"d_num", number_handler}, {"d_text", text_handler}};

form_source sample_form() {
    form_source f;
    f.output = "out.txt";
    f.params = {{"ADZ", "60"}, {"X", ""}};
    // An item is written as a name, # and argument, : and width, | and template. Lines count from
    // 0 through all sections: kopf has 0 to 2, leer 3 and 4, seite 5; the tests below use these
    // numbers.
    f.sections = {
        {"kopf", {"Seite {d_num#7:3}\n", "Name: {d_text:8|########}|\n", "{fehlt:4|abcd} Ende   \n"}},
        {"leer", {"", "     \n"}},
        {"seite", {"\f"}},
    };
    return f;
}

class Form : public testing::Test {
  protected:
    void SetUp() override {
        host::testing::reset();
        load_printer_table("");
    }
    void TearDown() override { load_printer_table(""); }
    // The form file stays in the directory, so a test can open it again by name with other
    // arguments.
    std::unique_ptr<print_form> open(const form_source& source, int handle = form_create_output) {
        write_file(dir / "form.frm", build_form(source).bytes);
        return form_open("form.frm", handlers, nullptr, handle, &text);
    }

    ScratchDir dir;
    std::string text = "Meier";
};

TEST_F(Form, PrintsSectionsThroughHandlers) {
    auto form = open(sample_form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form_get_param(*form, "ADZ").value_or("-"), "60");
    // X has an empty value, which is not the same as a missing parameter: that would show as -.
    // Names are compared with their case.
    EXPECT_EQ(form_get_param(*form, "X").value_or("-"), "");
    EXPECT_FALSE(form_get_param(*form, "adz").has_value());
    EXPECT_EQ(form_print_section(*form, "kopf"), 0);
    EXPECT_EQ(form_line_counter(*form, -1), 3);
    EXPECT_EQ(form_print_section(*form, "leer"), 0);  // a blank line prints as its line end
    // The section has two lines, but only the blank one prints; the empty one adds nothing, so 3
    // becomes 4.
    EXPECT_EQ(form_line_counter(*form, -1), 4);
    EXPECT_EQ(form_print_section(*form, "Kopf"), -1);
    EXPECT_EQ(form_print_section(*form, "seite"), 0);
    // The form feed has put the counter from 4 back to 0. The argument 9 sets it and returns the
    // old value, while -1 only reads it.
    EXPECT_EQ(form_line_counter(*form, 9), 0);
    EXPECT_EQ(form_line_counter(*form, -1), 9);
    EXPECT_EQ(form_close(std::move(form)), 0);
    // The field's zero byte after "Meier" is written as a blank and ends the copy: the item's last
    // template bytes stay.
    EXPECT_EQ(read_file(dir / "out.txt"), "Seite   7\nName: Meier ##|\nabcd Ende\n\n\f");
}

TEST_F(Form, UnboundItemsShowTheFillCharacter) {
    form_source f = sample_form();
    f.fill = '*';
    auto form = open(f);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form_print_line(*form, 2), 0);
    EXPECT_EQ(form_print_line(*form, 3), 0);  // never printed: no line end either
    EXPECT_EQ(form_print_line(*form, 99), -1);
    form_close(std::move(form));
    EXPECT_EQ(read_file(dir / "out.txt"), "**** Ende\n");
}

TEST_F(Form, OutputIsCreatedAppendedOrOverridden) {
    write_file(dir / "out.txt", "alt\n");
    auto form = open(sample_form(), form_append_output);
    ASSERT_NE(form, nullptr);
    form_print_line(*form, 0);
    form_close(std::move(form));
    EXPECT_EQ(read_file(dir / "out.txt"), "alt\nSeite   7\n");

    form = open(sample_form());
    form_print_line(*form, 0);
    form_close(std::move(form));
    EXPECT_EQ(read_file(dir / "out.txt"), "Seite   7\n");

    form = form_open("form.frm", handlers, nullptr, form_create_output, &text, "liste.prn");
    ASSERT_NE(form, nullptr);
    form_print_line(*form, 0);
    form_close(std::move(form));
    EXPECT_EQ(read_file(dir / "liste.prn"), "Seite   7\n");
    EXPECT_EQ(read_file(dir / "out.txt"), "Seite   7\n");

    form_source f = sample_form();
    f.output = "nodir/sub/x.txt";
    EXPECT_EQ(open(f), nullptr);  // output not creatable
}

TEST_F(Form, DeviceNamesAreStandardHandlesThatStayOpen) {
    const std::string printer = (dir / "printer.out").string();
    setenv("ZOR_PRN", printer.c_str(), 1);
    std::string printed;
    for (const char* name : {"stdprn", "STDPRN", "StdPrn"}) {
        form_source f = sample_form();
        f.output = name;
        auto form = open(f);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->handle, 4);
        EXPECT_EQ(form->out, &host::standard_handle(4));
        EXPECT_EQ(form_print_line(*form, 0), 0);
        // The printer takes each line as it is printed.
        printed += "Seite   7\n";
        EXPECT_EQ(read_file(printer), printed);
        // The close drops the form but not the shared handle; the next round goes on printing
        // after the lines already there.
        EXPECT_EQ(form_close(std::move(form)), 0);
    }
    EXPECT_EQ(read_file(printer), "Seite   7\nSeite   7\nSeite   7\n");
    EXPECT_EQ(form_open_output("stdout", false).handle, 1);
    EXPECT_EQ(form_open_output("STDERR", true).handle, 2);
    EXPECT_EQ(form_open_output("stdaux", false).handle, 3);
    EXPECT_EQ(form_open_output("stdin", false).handle, 0);
}

TEST_F(Form, PrintsToTheCallersFile) {
    write_file(dir / "form.frm", build_form(sample_form()).bytes);
    host::File own = host::open_file("mine.txt", host::Mode::write, false);
    auto form = form_open("form.frm", handlers, nullptr, own, &text);
    ASSERT_NE(form, nullptr);
    form_print_line(*form, 0);
    form_close(std::move(form));
    // The form's close has to write its waiting line first, or the x would come before it in the
    // file.
    EXPECT_TRUE(own.write(std::string_view("x")));  // still the caller's, still open
    own.close();
    EXPECT_EQ(read_file(dir / "mine.txt"), "Seite   7\nx");
    EXPECT_EQ(read_file(dir / "out.txt"), "");
}

TEST_F(Form, PrinterTableMapsBytesAndExpandsEscapes) {
    printer_table_source table;
    // Code 1 is entered twice and the first entry wins. The map turns e into E, and code 7 has no
    // entry.
    table.translate('e', 'E').escape(1, "\x1b\x45").escape(1, "unused").escape(2, "[2]");
    write_file(dir / "drucker.tab", build_printer_table(table));
    form_source f;
    f.output = "out.txt";
    // The first literal is split after \x01 because the f that follows would be read as a further
    // hex digit.
    f.sections = {{"s",
                   {"\xA8\x01"
                    "fett\xA8\x07 ende \xA8\x02\n",
                    "{d_text:6}\n"}}};
    text = std::string(
        "a\xA8\x01"
        "b\xA8",
        5);  // bytes from the data
    auto plain = open(f);
    form_print_section(*plain, "s");
    form_close(std::move(plain));
    // Without a table every byte passes unchanged.
    EXPECT_EQ(read_file(dir / "out.txt"),
              "\xA8\x01"
              "fett\xA8\x07 ende \xA8\x02\n"
              "a\xA8\x01"
              "b\xA8\n");

    ASSERT_EQ(load_printer_table("drucker.tab"), 0);
    auto form = open(f);
    // For code 7, which has no entry, the pair A8h 07h vanishes. The A8h at the end of the data
    // becomes a blank and then falls away with the trailing blanks before the line end.
    form_print_section(*form, "s");
    form_close(std::move(form));
    // An A8h from the data is a blank: it neither commands the printer nor swallows the line end.
    EXPECT_EQ(read_file(dir / "out.txt"),
              "\x1b\x45"
              "fEtt EndE [2]\n"
              "a \x01"
              "b\n");
}

TEST_F(Form, PrinterTranslateStaysWithin256Bytes) {
    printer_table_source table;
    table.escape(1, std::string(200, 'x'));
    write_file(dir / "drucker.tab", build_printer_table(table));
    ASSERT_EQ(load_printer_table("drucker.tab"), 0);
    // The line is translated in place, so this buffer is also the limit. After ab, 200 x and cd
    // the result has 204 bytes, and another 200 would make 404.
    std::array<char, 256> line{};
    const std::string in =
        "ab\xA8\x01"
        "cd\xA8\x01"
        "ef\n";
    std::copy(in.begin(), in.end(), line.begin());
    // The second sequence no longer fits and is left out whole.
    EXPECT_EQ(printer_translate(line, in.size()), 2 + 200 + 2 + 2 + 1u);
    EXPECT_EQ(std::string(line.data() + 202, 5), "cdef\n");
}

TEST_F(Form, PrinterTableIsCheckedWhenLoaded) {
    printer_table_source good;
    good.escape(3, "abc");
    const std::string bytes = build_printer_table(good);
    struct Case {
        std::string bytes;
        int expected;
    };
    printer_table_source open_list;
    open_list.escape(3, "abc");
    open_list.terminated = false;
    // The map ends at byte 272 and the entries follow, each a code, a length and its bytes.
    // Cutting two bytes takes the end mark and the c of abc.
    const Case cases[] = {
        {bytes, 0},
        {bytes.substr(0, 272), 0},                // map only: the list ends with the file
        {build_printer_table(open_list), 0},      // the last entry ends with the file
        {bytes.substr(0, 271), -1},               // too short for the map
        {bytes.substr(0, bytes.size() - 2), -1},  // the entry leaves the file
        {bytes.substr(0, 273), -1},               // a code without its length
        {"", -1},                                 // empty file
    };
    for (const auto& c : cases) {
        write_file(dir / "t.tab", c.bytes);
        EXPECT_EQ(load_printer_table("t.tab"), c.expected) << c.bytes.size();
    }
    EXPECT_EQ(load_printer_table("fehlt.tab"), -1);
    EXPECT_EQ(load_printer_table(""), 0);
    std::array<char, 256> line{};
    // With the table loaded, code 3 would come out as abc, three bytes; a length of two means that
    // the pair passed unchanged.
    line[0] = '\xA8';
    line[1] = '\x03';
    EXPECT_EQ(printer_translate(line, 2), 2u);  // no table after a failed load
}

// Lines to a file gather in its buffer; a write that fails, when the buffer is full or at the close,
// fails the line or the close that met it, and reaches the caller as a failed line does.
TEST_F(Form, LinesToAFileGatherAndAFailedWriteFailsWhereItIsMet) {
    write_file(dir / "form.frm", build_form(sample_form()).bytes);
    static int calls = 0;
    calls = 0;
    const auto on_error = [](void*) { ++calls; };
    const std::string line = "Seite   7\n";

    auto form = form_open("form.frm", handlers, on_error, form_create_output, &text);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form_print_line(*form, 0), 0);
    EXPECT_EQ(read_file(dir / "out.txt"), "") << "a line to a file waits in the buffer";
    host::testing::fail_file_operation(1);
    // One line is already waiting, so the count starts at 1. The bound ends the loop if no write
    // ever fails.
    int printed = 1;
    while (printed < 100000 && form_print_line(*form, 0) == 0) ++printed;
    host::testing::fail_file_operation(0);
    EXPECT_LT(printed, 100000) << "the full buffer's write never failed";
    EXPECT_GT(printed, 1) << "a line failed although the buffer had room";
    EXPECT_EQ(calls, 1);
    // The fault is switched off by now, but the earlier failure still makes the close return -1.
    EXPECT_EQ(form_close(std::move(form)), -1);

    // The last lines are written at the close, which reports their failure.
    form = form_open("form.frm", handlers, on_error, form_create_output, &text);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form_print_line(*form, 0), 0);
    host::testing::fail_file_operation(1);
    EXPECT_EQ(form_close(std::move(form)), -1);
    host::testing::fail_file_operation(0);

    // A file of the caller's is flushed at the close, and stays open.
    host::File own = host::open_file("own.txt", host::Mode::write, false);
    form = form_open("form.frm", handlers, on_error, own, &text);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form_print_line(*form, 0), 0);
    EXPECT_EQ(read_file(dir / "own.txt"), "");
    EXPECT_EQ(form_close(std::move(form)), 0);
    EXPECT_EQ(read_file(dir / "own.txt"), line);
    EXPECT_TRUE(own.is_open());
    // The failed close did not call the handler: it is reported by its return value, and the count
    // is still that of the failed line.
    EXPECT_EQ(calls, 1);
}

TEST_F(Form, MalformedFormsAreRefused) {
    const test_support::built_form good = build_form(sample_form());
    struct Damage {
        const char* what;
        std::function<void(test_support::built_form&)> apply;
    };
    const auto size = static_cast<std::uint16_t>(good.bytes.size());
    const Damage damages[] = {
        {"output name outside", [&](auto& f) { f.put_word(2, size); }},
        {"parameter table outside", [&](auto& f) { f.put_word(4, static_cast<std::uint16_t>(size - 1)); }},
        {"placeholder table outside", [&](auto& f) { f.put_word(6, 0xFFF0); }},
        {"section table outside", [&](auto& f) { f.put_word(8, size); }},
        {"line table outside", [&](auto& f) { f.put_word(10, static_cast<std::uint16_t>(size - 1)); }},
        {"parameter value outside", [&](auto& f) { f.put_word(f.param_offset + 2, size); }},
        {"placeholder name outside", [&](auto& f) { f.put_word(f.placeholder_offset, 0x7FFF); }},
        {"section name outside", [&](auto& f) { f.put_word(f.section_offset, size); }},
        {"last line beyond the table", [&](auto& f) { f.put_byte(f.section_offset + 3, 200); }},
        {"line offset outside", [&](auto& f) { f.put_word(f.line_table_offset, size); }},
        {"placeholder row missing", [&](auto& f) { f.put_byte(f.line_offsets[0] + 2, 3); }},
        {"item past its line", [&](auto& f) { f.put_byte(f.line_offsets[0] + 1, 8); }},
        {"template past the file", [&](auto& f) { f.put_byte(f.line_offsets[5] + 1, 200); }},
        {"text without terminator",
         [&](auto& f) {
             // The output name is made to start at the last byte, which is no longer zero, so it
             // would run out of the image.
             f.bytes.back() = 'x';
             f.put_word(2, static_cast<std::uint16_t>(size - 1));
         }},
    };
    for (const auto& d : damages) {
        test_support::built_form f = good;
        d.apply(f);
        write_file(dir / "bad.frm", f.bytes);
        EXPECT_EQ(form_open("bad.frm", handlers, nullptr, form_create_output), nullptr) << d.what;
    }
    // Every truncation is refused, and no form is read outside its image.
    for (std::size_t n = 0; n < good.bytes.size(); ++n) {
        write_file(dir / "cut.frm", good.bytes.substr(0, n));
        EXPECT_EQ(form_open("cut.frm", handlers, nullptr, form_create_output), nullptr) << n;
    }
    EXPECT_EQ(form_open("fehlt.frm", handlers, nullptr, form_create_output), nullptr);
}

TEST_F(Form, DamagedFormsNeverPrintOutsideTheirLines) {
    const std::string good = build_form(sample_form()).bytes;
    // The fixed seed gives the same damage on every run, and the standard fixes the engine's
    // output, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        write_file(dir / "x.frm", bytes);
        auto form = form_open("x.frm", handlers, nullptr, form_create_output, &text);
        if (!form) continue;
        // Nothing is compared: a round passes if printing comes back. The names are taken from the
        // loaded form because the damage may have changed them.
        for (const auto& s : form->form.sections) form_print_section(*form, s.name);
        form_close(std::move(form));
    }
}

}  // namespace
