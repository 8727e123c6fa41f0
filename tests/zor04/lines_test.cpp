#include "zor04/lines.h"

#include <algorithm>

#include "lib/cp437.h"
#include "lib/numbers.h"
#include "platform/files.h"
#include "tests/support/adt.h"
#include "tests/zor04/run_fixture.h"

namespace zor04_test {
namespace {

using test_support::adt_line;
using test_support::write_file;

class Lines : public RunFixture {
  protected:
    // Opens `bytes` as the current data file; `name` decides whether it is a 7-bit file.
    zor04::DisketteWalk open(std::string_view bytes, std::string_view name = "X0112345.ges") {
        write_file(dir / "data", bytes);
        zor04::parse_adt_file_name(name, program->position.name, program->settings);
        zor04::open_adt_file(program->reader, "data");
        return program->walk();
    }
    const zor04::line_table& lines() const { return program->record.lines; }
};

TEST_F(Lines, RecordEndsAtTheNextRecordTypeLineWhichIsReadAgainWithItsNumber) {
    auto walk = open(adt_line("8000", "0101") + adt_line("1234", "abc") + adt_line("3101", "Meier") +
                     adt_line("8000", "0102") + adt_line("3101", "Huber"));
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    ASSERT_EQ(lines().line_count, 3);
    EXPECT_EQ(lines().field(1), 1234);
    EXPECT_EQ(lines().content(2), "Meier");
    EXPECT_EQ(lines().entries[2].line_number, 3);
    EXPECT_EQ(lines().entries[2].offset, 12 + 11);  // the lines before it without their CRs
    EXPECT_EQ(lines().entries[2].length, 13);
    EXPECT_EQ(program->position.line_counter, 3);

    EXPECT_EQ(zor04::next_record_type(walk), 102);
    ASSERT_EQ(lines().line_count, 2);
    EXPECT_EQ(lines().entries[0].line_number, 4);
    EXPECT_EQ(lines().entries[1].line_number, 5);

    // Every read that meets the end of the file counts a line: the one that ended the second record
    // and the one that finds no third.
    EXPECT_EQ(zor04::next_record_type(walk), 0);
    EXPECT_EQ(lines().line_count, 0);
    EXPECT_EQ(program->position.line_counter, 7);
    EXPECT_TRUE(reported.empty());
}

TEST_F(Lines, FillerLinesAreCountedButNotStored) {
    // 9901 lines of 20 and 30 characters with their line feeds: 21 + 31 bytes with their CRs.
    auto walk = open(adt_line("8000", "0101") + adt_line("9901", std::string(12, 'x')) +
                     adt_line("3101", "M") + adt_line("9901", std::string(22, 'y')));
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    ASSERT_EQ(lines().line_count, 2);
    EXPECT_EQ(lines().skipped_9901_bytes, 52);
    EXPECT_EQ(lines().field(1), 3101);
    EXPECT_EQ(lines().entries[1].line_number, 3);
    EXPECT_EQ(lines().entries[1].offset, 12);
}

TEST_F(Lines, FirstLineIsStoredWhateverItsFieldAndThenNoTypeIsRead) {
    auto walk = open(adt_line("0101", "1234567") + adt_line("0102", "x"));
    EXPECT_EQ(zor04::next_record_type(walk), 0);
    EXPECT_EQ(lines().line_count, 2);
}

TEST_F(Lines, LineWithoutFieldNumberHasFieldZero) {
    // The line of index 1 held field 3101 in the record before.
    auto walk =
        open(adt_line("8000", "0101") + adt_line("3101", "M") + adt_line("8000", "0101") + "012ab\r\n");
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    EXPECT_EQ(lines().field(1), 3101);
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    ASSERT_EQ(lines().line_count, 2);
    EXPECT_EQ(lines().field(1), 0);
}

TEST_F(Lines, LastLineWithoutLineFeedKeepsItsLastCharacter) {
    auto walk = open(adt_line("8000", "0101") + "0143101Meier");
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    ASSERT_EQ(lines().line_count, 2);
    EXPECT_EQ(lines().entries[1].length, 12);
    EXPECT_EQ(lines().content(1), "Meier");
}

TEST_F(Lines, ALineEndsAtAZeroByteAndOneThatStartsWithItEndsTheFile) {
    // Zero bytes behind the trailer, as copying tools leave them: the file ends there.
    auto walk = open(adt_line("8000", "0021") + adt_line("9199", "001") + std::string(64, '\0'));
    EXPECT_EQ(zor04::next_record_type(walk), 21);
    EXPECT_EQ(lines().line_count, 2);
    EXPECT_EQ(zor04::next_record_type(walk), 0);
    // A zero byte inside a line cuts it there; the bytes behind it up to the line feed are gone.
    auto cut = open(adt_line("8000", "0101") + "0143101Me" + std::string(1, '\0') + "ier\r\n" +
                    adt_line("3102", "Hans"));
    EXPECT_EQ(zor04::next_record_type(cut), 101);
    ASSERT_EQ(lines().line_count, 3);
    EXPECT_EQ(lines().content(1), "Me");
    EXPECT_EQ(lines().entries[2].offset, 12 + 9);
    EXPECT_EQ(lines().content(2), "Hans");
    EXPECT_TRUE(reported.empty());
}

TEST_F(Lines, AByte1AhEndsTheFileWhereItStandsAlsoFarIntoIt) {
    // Behind the first block of the stream: 400 filler lines of 100 bytes come first.
    std::string fillers;
    for (int i = 0; i < 400; ++i) fillers += adt_line("9901", std::string(91, 'x'));
    for (const std::string& before : {std::string(), fillers}) {
        auto walk =
            open(adt_line("8000", "0101") + before + "0143101Me\x1Aier\r\n" + adt_line("3102", "Hans"));
        EXPECT_EQ(zor04::next_record_type(walk), 101);
        ASSERT_EQ(lines().line_count, 2) << before.size();
        // The line ends before the byte, without a line feed.
        EXPECT_EQ(lines().line(1), "0143101Me");
        EXPECT_EQ(zor04::next_record_type(walk), 0);
    }
}

TEST_F(Lines, RecordOf4095LinesIsReadWhole4096EndTheRun) {
    std::string body;
    for (int i = 0; i < 4094; ++i) body += adt_line("3101", "x");
    auto walk = open(adt_line("8000", "0101") + body + adt_line("8000", "0102") + adt_line("8000", "0101") +
                     body + adt_line("3101", "x") + adt_line("8000", "0102"));
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    EXPECT_EQ(lines().line_count, 4095);
    EXPECT_EQ(zor04::next_record_type(walk), 102);
    EXPECT_THROW(zor04::next_record_type(walk), zor04::RunAborted);
    // Message 8 with the line that filled the table, then message 27.
    EXPECT_EQ(reported, (std::vector<int>{8, 27}));
    EXPECT_NE(screen_text().find("Zeile 8192"), std::string::npos);
}

TEST_F(Lines, RecordOfTooManyBytesEndsTheRun) {
    // 65 lines of 999 bytes fill the buffer past its limit.
    std::string body;
    for (int i = 0; i < 70; ++i) body += adt_line("3101", std::string(990, 'x')).substr(0, 997) + "\r\n";
    auto walk = open(adt_line("8000", "0101") + body);
    EXPECT_THROW(zor04::next_record_type(walk), zor04::RunAborted);
    EXPECT_EQ(reported, (std::vector<int>{8, 27}));
}

TEST_F(Lines, ForeignByteIsReportedAsSignedValueUnderTheRecordNameAlone) {
    program->record.type = 101;  // the record checked before
    auto walk =
        open(adt_line("8000", "0101") + adt_line("3101", "Müller"_cp437) + adt_line("3102", "JΣn"_cp437));
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    EXPECT_EQ(reported, (std::vector<int>{1}));
    const std::string screen = screen_text();
    EXPECT_NE(screen.find(" 1      3 (1)  Ung"), std::string::npos) << screen;
    EXPECT_NE(screen.find("(-28)"), std::string::npos) << screen;
    // The heading names the record type, and no field of a half-read record.
    EXPECT_NE(screen.find("K-Schein :"), std::string::npos);
    EXPECT_EQ(screen.find("ller"), std::string::npos);
    // The line is kept as read.
    EXPECT_EQ(lines().content(2), "JΣn"_cp437.view());
}

TEST_F(Lines, SevenBitFileIsConvertedAndNotTested) {
    auto walk = open(adt_line("8000", "0101") + adt_line("3101", "M[LLER") + adt_line("3102", "Σ{~"_cp437),
                     "S0112345.ges");
    EXPECT_TRUE(program->position.name.seven_bit);
    EXPECT_EQ(zor04::next_record_type(walk), 101);
    EXPECT_EQ(lines().content(1), "MÄLLER"_cp437.view());
    EXPECT_EQ(lines().content(2), "Σäß"_cp437.view());
    EXPECT_TRUE(reported.empty());
    // A zero byte ends a line of a 7-bit file as well.
    auto cut = open(
        adt_line("8000", "0101") + "0143101M[" + std::string(1, '\0') + "er\r\n" + adt_line("3102", "Hans"),
        "S0112345.ges");
    EXPECT_EQ(zor04::next_record_type(cut), 101);
    ASSERT_EQ(lines().line_count, 3);
    EXPECT_EQ(lines().content(1), "MÄ"_cp437.view());
    EXPECT_EQ(lines().content(2), "Hans");
}

// Lines are read eight bytes at a time where nothing in them needs a look of its own: a byte that
// matters is found at every place of a line of every length, with either line end.
TEST_F(Lines, AByteThatMattersIsFoundAtEveryPlaceOfALine) {
    const char foreign = "Σ"_cp437.view()[0];
    const char german = "ü"_cp437.view()[0];
    struct Case {
        char byte;
        bool seven_bit;
    };
    for (const Case c : {Case{'\0', false}, Case{foreign, false}, Case{german, false}, Case{'[', true},
                         Case{'\0', true}, Case{'\r', false}}) {
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                for (const std::string_view end : {"\r\n", "\n"}) {
                    std::string content(length, 'a');
                    content[at] = c.byte;
                    const std::string line =
                        adt_line("3101", content).substr(0, 7 + length) + std::string(end);
                    auto walk = open(adt_line("8000", "0101") + line + adt_line("3102", "Hans"),
                                     c.seven_bit ? "S0112345.ges" : "X0112345.ges");
                    reported.clear();
                    const std::string what = std::to_string(static_cast<unsigned char>(c.byte)) + " " +
                                             std::to_string(length) + " " + std::to_string(at);
                    ASSERT_EQ(zor04::next_record_type(walk), 101) << what;
                    std::string expected = content;
                    if (c.byte == '\0') expected.resize(at);
                    if (c.byte == '[') expected[at] = "Ä"_cp437.view()[0];
                    // A CR that the line end follows belongs to it.
                    if (c.byte == '\r' && at == length - 1 && end == "\n") expected.pop_back();
                    EXPECT_EQ(lines().line(1).substr(0, 7), line.substr(0, 7)) << what;
                    EXPECT_EQ(lines().content(1), expected) << what;
                    EXPECT_EQ(lines().line(1).back() == '\n', c.byte != '\0') << what;
                    EXPECT_EQ(lines().content(2), "Hans") << what;
                    EXPECT_EQ(reported, c.byte == foreign ? std::vector<int>{1} : std::vector<int>{}) << what;
                }
            }
        }
    }
}

// The length and field number of a line read as the one reader of leading numbers reads them,
// whatever stands there.
TEST(LineNumber, ReadsTheFixedPlacesAsLeadingIntDoes) {
    for (const std::string_view line : {"0138000", "0148100", "0099901", "013 800", "013-123", "013+12x",
                                        "0131a23", "013", "01", "", "0a3", " 12", "999999999"}) {
        EXPECT_EQ(zor04::line_declared_length(line),
                  leading_int(line.substr(0, std::min<std::size_t>(3, line.size()))))
            << line;
        const std::string_view field = line.size() > 3 ? line.substr(3, 4) : std::string_view{};
        EXPECT_EQ(zor04::line_field_number(line), line.size() > 3 ? leading_int(field) : 0) << line;
    }
}

}  // namespace
}  // namespace zor04_test
