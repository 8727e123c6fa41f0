/*
 * Runs the message protocol from open to close and compares the finished file, its name and the
 * screen with what is expected. The fixture writes a small form, sets the form and protocol names
 * and gives the run a data file name. A test then opens the protocol, makes a record current,
 * reports messages against it and closes. The close fills up the last page, repeats rejecting
 * messages and renames the protocol to the data file's extension. Later tests make a chosen file
 * operation fail to see which name the protocol is left with.
 */
#include "zor04/protocol.h"

#include "lib/cp437.h"
#include "platform/files.h"
#include "tests/support/adt.h"
#include "tests/support/form_builder.h"
#include "tests/zor04/run_fixture.h"
#include "zor04/lines.h"

namespace zor04_test {
namespace {

using test_support::adt_line;
using test_support::read_file;
using test_support::write_file;

// A protocol form of `lines` lines per page: a head with the page number, one line per protocol
// line, a foot that ends the page.
std::string protocol_form(int lines) {
    // ADZ counts the head and the lines below it, but not the foot. With 4, a page holds the head,
    // three protocol lines and then the foot; short last pages are filled with the "leer" section
    // up to the same count.
    test_support::form_source form;
    form.params = {{"ADZ", std::to_string(lines)}};
    form.sections = {{"pkopf", {"Seite {d_seite:2}\n"}},
                     {"pzln", {"{d_pzle:100}\n"}},
                     {"pfuss", {"--\f"}},
                     {"leer", {"\n"}}};
    return test_support::build_form(form).bytes;
}

class Protocol : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        write_file(dir / "FORM.FRM", protocol_form(4));
        set("FORM.FRM", program->settings.form);
        set("PROT.TXT", program->settings.protocol);
        // The extension matters here: it is the one the protocol takes at the close, so PROT.TXT
        // ends as PROT.ekk unless a test gives another name.
        name("X0112345.ekk");
    }
    void name(std::string_view file_name) {
        zor04::parse_adt_file_name(file_name, program->position.name, program->settings);
    }
    // Makes `bytes` the current record, as the reader splits it.
    void record(std::int16_t type, std::string_view bytes) {
        write_file(dir / "record", bytes);
        zor04::open_adt_file(program->reader, "record");
        auto walk = program->walk();
        zor04::next_record_type(walk);
        zor04::close_diskette_file(program->reader);
        // The type comes from the argument and is set after the walk, so callers must keep it in
        // step with the 8000 line they pass, such as 101 for "0101".
        program->record.type = type;
        // Number 0 marks the new record and is not counted as a message: two record() calls and
        // three report() calls leave a count of 3.
        zor04::report_message(program->reporter, 0);
    }
    void report(std::int32_t line, int number, std::initializer_list<FormatArg> args = {}) {
        program->position.message_line = line;
        zor04::report_message(program->reporter, number, args);
    }
    bool open() { return zor04::open_protocol(program->protocol); }
    void close() { zor04::close_protocol(program->reporter, program->protocol); }
};

// Here 4101 comes before the names, in the next record after them, yet both headings print it in
// the same column. The 3108 value 3 appears as F.
const std::string case_a = adt_line("8000", "0101") + adt_line("8100", "00000") + adt_line("4101", "194") +
                           adt_line("3108", "3") + adt_line("3101", "Mustermann") +
                           adt_line("3102", "Erika") + adt_line("3103", "01011950") +
                           adt_line("4104", "12345");
// The family member's fields take the place of the insured person's; 3108 = 2 shows no status.
const std::string case_b = adt_line("8000", "0102") + adt_line("8100", "00000") + adt_line("3101", "Meier") +
                           adt_line("3201", "Huber") + adt_line("3202", "Hans") +
                           adt_line("3203", "02021960") + adt_line("3108", "2") + adt_line("4101", "194") +
                           adt_line("4104", "007");

TEST_F(Protocol, HeadingOncePerRecordPagesAndTheNewName) {
    write_file(dir / "PROT.ekk", "an older protocol");
    ASSERT_TRUE(open());
    record(101, case_a);
    report(12, 46, {"ABCD"});
    report(13, 46, {"B"});
    // The page is full now; its foot comes with the next line, not before.
    EXPECT_EQ(program->page.page, 1);
    // The first page is full with head, heading and two messages, so this record's heading must
    // open page 2 behind the foot of page 1.
    record(102, case_b);
    report(20, 46, {"C"});
    close();
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.TXT"));
    // The argument of message 46 is fitted to three places: "ABCD" is cut to "ABC" and "B" is
    // padded on the left. The 4104 value "007" prints as 7. The leading 1 stays 1 on page 2, so it
    // is not the page number. Page 2 has only three lines, so one empty line precedes its foot.
    EXPECT_EQ(read_file(dir / "PROT.ekk"),
              "Seite  1\r\n"
              "K-Schein :   194  F   Mustermann      Erika         01011950     12345\r\n"
              " 1     12 (46) Falsche Dateinamenerweiterung (ABC)\r\n"
              " 1     13 (46) Falsche Dateinamenerweiterung (  B)\r\n"
              "--\f"
              "Seite  2\r\n"
              "U-Schein :   194      Huber           Hans          02021960         7\r\n"
              " 1     20 (46) Falsche Dateinamenerweiterung (  C)\r\n"
              "\r\n"
              "--\f");
    EXPECT_EQ(program->reporter.message_count, 3);
}

TEST_F(Protocol, RejectingMessagesAreRepeatedAtTheCloseAfterAFatalOne) {
    // Fourteen lines keep everything on one page: ten printed lines, counting the head, and four
    // empty ones before the foot.
    write_file(dir / "FORM.FRM", protocol_form(14));
    ASSERT_TRUE(open());
    record(12, adt_line("8000", "0012") + adt_line("2001", "12345"));
    report(7, 48, {"2008"});  // severity 1, two lines
    report(8, 46, {"xyz"});   // severity 0
    // The exception leaves the protocol open, so the close that follows can still add the list of
    // rejecting messages.
    EXPECT_THROW(zor04::report_fatal(program->reporter, 38), zor04::RunAborted);
    close();
    // This text is expected twice, where it was reported and again below message 34. Message 46
    // has severity 0 and is not repeated.
    const std::string kept = cp437_string(" 1      7 (48) Unvollständiger Kassensatz,\r\n"_cp437) +
                             "               Feld '2008' fehlt (FATAL)\r\n";
    EXPECT_EQ(
        read_file(dir / "PROT.ekk"),
        "Seite  1\r\n"
        "Kassenfallzahlen :\r\n" +
            kept +
            cp437_string(" 1      8 (46) Falsche Dateinamenerweiterung (xyz)\r\n"
                         " 1      8 (38) Datenträger-Header (Satzart 0020) fehlt (ABBRUCH)\r\n"
                         " 1      8 (27) Datentest wegen schwerwiegendem Fehler abgebrochen!\r\n"
                         " 1      8 (34) Folgende Fehler führen zur Nichtannahme bei der KV:\r\n"_cp437) +
            kept + "\r\n" + "\r\n\r\n\r\n" + "--\f");
}

TEST_F(Protocol, MessageCountStopsAtItsLargestValue) {
    ASSERT_TRUE(open());
    record(10, adt_line("8000", "0010"));
    // Starting at 65534, the first message reaches 65535 and the second must leave it there; a
    // 16-bit count that wrapped would end at 0.
    program->reporter.message_count = 65534;
    report(1, 46, {"a"});
    report(2, 46, {"b"});
    // Still not 0: a run with this many messages is never reported as clean.
    EXPECT_EQ(program->reporter.message_count, 65535);
    close();
}

TEST_F(Protocol, NothingPrintedSinceTheFileWasFoundClosesWithoutSummaryOrFoot) {
    ASSERT_TRUE(open());
    // A set code alone must not bring a summary. The empty file still takes its new name.
    program->position.diskette_set_code = 4711;
    close();
    EXPECT_EQ(read_file(dir / "PROT.ekk"), "");
}

TEST_F(Protocol, NewNameLosesNothing) {
    struct Case {
        const char* what;
        const char* protocol;
        const char* data_file;  // empty: the run found none
        const char* renamed;    // where the protocol is afterwards
        const char* untouched;  // a file that keeps its older content
    };
    const Case cases[] = {
        {"older file replaced", "PROT\\PROT.TXT", "S0112345.ekk", "PROT/PROT.ekk", nullptr},
        {"new name is the old one", "PROT.EKK", "S0112345.ekk", "PROT.ekk", nullptr},
        {"no data file found", "PROT.TXT", "", "PROT.TXT", "PROT.ekk"},
        {"new name is a data file", "A:\\X0212345.TXT", "X0112345.ges", "A/X0212345.TXT", "A/X0212345.ges"},
    };
    // The cases share one directory, so the older files are written anew each time; otherwise a
    // result of the previous case could be taken for this one's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(dir / "PROT");
        write_file(dir / "PROT/PROT.ekk", "older");
        write_file(dir / "PROT.ekk", "older");
        write_file(drive_a() / "X0212345.ges", "older");
        set(c.protocol, program->settings.protocol);
        // Clears the data file name left by SetUp or the previous case. Without this the case with
        // no data file would still have an extension to rename to.
        program->position = {};
        if (*c.data_file != '\0') name(c.data_file);
        ASSERT_TRUE(open());
        record(10, adt_line("8000", "0010"));
        report(1, 46, {"new"});
        close();
        // Looking for the text "(new)" shows that the file at this path is the one just written
        // and not one of those holding "older".
        EXPECT_NE(read_file(dir / c.renamed).find("(46) Falsche Dateinamenerweiterung (new)"),
                  std::string::npos);
        if (c.untouched != nullptr) {
            EXPECT_EQ(read_file(dir / c.untouched), "older");
        }
    }
}

TEST_F(Protocol, FormThatCannotBeOpenedIsReported) {
    set("MISSING.FRM", program->settings.form);
    // The form is what is missing, but the screen message names the protocol, and no form may be
    // left behind in the protocol's state.
    EXPECT_FALSE(open());
    EXPECT_EQ(program->protocol.form, nullptr);
    EXPECT_NE(screen_text().find("Protokolldatei PROT.TXT läßt sich nicht erstellen"_cp437.view()),
              std::string::npos);
}

// A protocol that could not be written whole keeps its first name, and an older protocol under the new
// name is gone, so that none under the data file's extension looks finished.
TEST_F(Protocol, WriteErrorEndsTheRunOnceAndTheCutProtocolKeepsItsFirstName) {
    write_file(dir / "PROT.ekk", "an older protocol");
    ASSERT_TRUE(open());
    record(10, adt_line("8000", "0010"));
    // The lines gather in the file's buffer: the failure comes with the write of the full buffer.
    host::testing::fail_file_operation(1);
    bool aborted = false;
    // The upper bound only keeps the loop finite should the failure never come; normally the
    // exception ends it when the buffer is first written.
    for (std::int32_t n = 1; n < 100000 && !aborted; ++n) {
        try {
            report(n, 46, {"a"});
        } catch (const zor04::RunAborted&) {
            aborted = true;
        }
    }
    // File operations work again from here. That report() and close() stay quiet and the protocol
    // is still not renamed must therefore come from the remembered failure, not from a new one.
    host::testing::fail_file_operation(0);
    EXPECT_TRUE(aborted);
    EXPECT_NO_THROW(report(2, 46, {"b"}));
    EXPECT_NO_THROW(close());
    // One message for the whole run, although a further report and the close follow the failure.
    EXPECT_EQ(count_of_text(screen_text(), "Protokolldatei PROT.TXT läßt sich nicht erstellen"_cp437.view()),
              1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "PROT.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PROT.ekk"));
}

TEST_F(Protocol, AFailedWriteOfTheLastLinesOrAFailedCloseIsReportedAndTakesNoNewName) {
    struct Case {
        const char* what;
        long failing;  // the file operation of the close that fails
        const char* protocol;
        const char* first_name;  // where the protocol stays, or nullptr when it is gone
    };
    const Case cases[] = {
        {"the last lines", 1, "PROT.TXT", "PROT.TXT"},
        {"the close of the file", 2, "PROT.TXT", "PROT.TXT"},
        // Its first name is the new one: it does not stay under it.
        {"the last lines of a protocol named as the new name", 1, "PROT.EKK", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's error text from the screen, since the count below must be
        // exactly 1.
        set_window(1, 1, 80, 25);
        clear_window();
        write_file(dir / "PROT.ekk", "an older protocol");
        set(c.protocol, program->settings.protocol);
        ASSERT_TRUE(open());
        record(10, adt_line("8000", "0010"));
        report(1, 46, {"a"});
        // Set after the report, whose short text is still in the buffer, so the counting starts
        // with the close: operation 1 writes the buffered lines and operation 2 closes the file.
        host::testing::fail_file_operation(c.failing);
        EXPECT_NO_THROW(close());
        host::testing::fail_file_operation(0);
        EXPECT_EQ(count_of_text(screen_text(), cp437_string("Protokolldatei "_cp437) + c.protocol +
                                                   cp437_string(" läßt sich nicht erstellen"_cp437)),
                  1u);
        // Holds in all cases: the older protocol is gone, and a cut one does not stand under the
        // data file's extension, even if it was opened under that name.
        EXPECT_FALSE(std::filesystem::exists(dir / "PROT.ekk"));
        if (c.first_name != nullptr) {
            EXPECT_TRUE(std::filesystem::exists(dir / c.first_name));
        }
        // A PROT.TXT left over would let the next case's check for its first name pass without a
        // new file.
        std::filesystem::remove(dir / "PROT.TXT");
    }
}

}  // namespace
}  // namespace zor04_test
