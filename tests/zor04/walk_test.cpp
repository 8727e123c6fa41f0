/*
 * Writes small diskette sets of bare records into the folder behind drive A: and checks which file
 * the walk starts with, in what order it hands records over and how it ends. walk_set runs
 * find_first_adt_file and then walk_diskette_set on the same walk; its callback logs a record
 * first and then runs the test's on_step hook, through which a test can take the drive away in
 * mid-walk. A walk ends with a return value or with RunAborted, and the fixture's reported list
 * shows which messages came before. The last tests call the file search and the name functions
 * directly.
 */
#include "zor04/diskettes.h"

#include <filesystem>

#include "lib/cp437.h"
#include "platform/files.h"
#include "tests/support/adt.h"
#include "tests/zor04/run_fixture.h"

namespace zor04_test {
namespace {

using test_support::DisketteSet;
using test_support::sized_record;

std::string rec(std::string_view type) {
    return sized_record(type, {});
}

class Walk : public RunFixture {
  protected:
    // Walks the set written to drive A:, noting every record handed over as "<diskette>:<type>".
    int walk_set(const DisketteSet& set, bool write = true) {
        // With write false the drive stays as the test prepared it, for instance with the first
        // diskette of two.
        if (write) test_support::write_set(drive_a(), set);
        auto walk = program->walk();
        if (!zor04::find_first_adt_file(walk)) return -100;
        // The callback reads the diskette number from the shared position, so a step shows the
        // diskette the walk is on at that moment. Type 199 gets -1, which stands for a record the
        // caller refuses.
        return zor04::walk_diskette_set(walk, [&](std::int16_t type) {
            steps.push_back(std::to_string(program->position.name.diskette_number) + ":" +
                            std::to_string(type));
            if (on_step) on_step(type);
            return type == 199 ? -1 : 0;
        });
    }
    std::vector<std::string> steps;
    std::function<void(std::int16_t)> on_step;
};

TEST_F(Walk, ThreeDiskettesAreReadInOrderWithTheirLinesCountedOn) {
    DisketteSet set;
    set.diskettes = {rec("0020") + rec("0022") + rec("0101") + rec("0021"),
                     rec("0020") + rec("0022") + rec("0102") + rec("0021"),
                     rec("0020") + rec("0103") + rec("0023") + rec("0021")};
    EXPECT_EQ(walk_set(set), zor04::walk_set_complete);
    EXPECT_EQ(steps, (std::vector<std::string>{"1:20", "1:22", "1:101", "1:21", "2:20", "2:22", "2:102",
                                               "2:21", "3:20", "3:103", "3:23", "3:21"}));
    // The callback counts nothing itself: the three are 0101, 0102 and 0103, one per diskette, and
    // the framing records around them are left out.
    EXPECT_EQ(program->position.case_count, 3);
    // Two lines per record, and the read that meets the end of each file counts one: the last 0021
    // starts at line 25 of the set.
    EXPECT_EQ(program->record.lines.entries[0].line_number, 25);
    EXPECT_FALSE(program->reader.file.is_open());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(screen_row(5).substr(73, 6), "3     ");
}

TEST_F(Walk, FramingFaultsEndTheRunWithTheirMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> diskettes;
        int message;
    };
    // Expected first message by fault: 38 when a file does not open with 0020, 40 when the first
    // diskette has no 0022 after it, 39 when 0023 is not followed by 0021, and 0 when the callback
    // refuses a record. Message 27 follows in each case.
    const std::vector<Case> cases = {
        {"empty file", {""}, 38},
        {"no volume header", {rec("0022") + rec("0021")}, 38},
        {"no package header", {rec("0020") + rec("0101") + rec("0023") + rec("0021")}, 40},
        {"no trailer after 0023", {rec("0020") + rec("0022") + rec("0023") + rec("0101")}, 39},
        {"0023 at the end of the file", {rec("0020") + rec("0022") + rec("0023")}, 39},
        {"second diskette without header",
         {rec("0020") + rec("0022") + rec("0021"), rec("0101") + rec("0021")},
         38},
        {"unknown record in the middle", {rec("0020") + rec("0022") + rec("0199") + rec("0021")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reported.clear();
        // A file left by the case before could otherwise be found as part of this set.
        std::filesystem::remove_all(drive_a());
        DisketteSet set;
        set.diskettes = c.diskettes;
        EXPECT_THROW(walk_set(set), zor04::RunAborted);
        EXPECT_EQ(reported, (std::vector<int>{c.message, 27}));
    }
}

TEST_F(Walk, FileEndingWithoutTrailerEndsTheWalkWithoutMessage) {
    DisketteSet set;
    // Contrast with the fault cases: after 0023 the end of the file is message 39, but after a
    // case record the walk simply returns.
    set.diskettes = {rec("0020") + rec("0022") + rec("0101")};
    EXPECT_EQ(walk_set(set), zor04::walk_file_ended);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(program->reader.file.is_open());
}

TEST_F(Walk, EscAtTheDisketteOfPromptEndsTheRunWithoutMessage) {
    DisketteSet set;
    // Without a 0023 the package is still open at the trailer, so the walk wants diskette 2, which
    // is not written.
    set.diskettes = {rec("0020") + rec("0022") + rec("0021"), ""};
    test_support::write_diskette(drive_a(), set, 1);
    // The key is queued before the walk starts, ready for the prompt that comes up inside it.
    host::testing::set_keys(terminal_keys::esc);
    EXPECT_THROW(walk_set(set, false), zor04::RunAborted);
    // Leaving by Esc does not even report the 27 that follows a framing fault.
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(program->reader.file.is_open());
}

std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    // Going on at the next character also counts overlapping matches: "aa" is found twice in
    // "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The drive's folder is away while the second diskette is wanted: every try to open its file meets
// the device-error hook, which fails it. The hook notes the screen at each try; at the first it may
// bring the drive back with the diskette in it.
std::filesystem::path away_folder;
// These are globals because device_error is a plain function and can capture nothing; a test sets
// them anew before its walk.
std::filesystem::path drive_folder;
std::vector<std::string> screens_at_tries;
bool bring_back_at_first_try = false;
int device_error(std::uint16_t) {
    screens_at_tries.push_back(screen_text());
    // The screen has just been noted, so a size of 1 means the first try. That try still fails
    // through the 3 returned below; the next one finds the folder.
    if (bring_back_at_first_try && screens_at_tries.size() == 1)
        std::filesystem::rename(away_folder, drive_folder);
    return 3;
}

TEST_F(Walk, MissingDisketteIsAskedForAgainAfterEveryKeyUntilEsc) {
    DisketteSet set;
    set.diskettes = {rec("0020") + rec("0022") + rec("0021"), ""};
    test_support::write_diskette(drive_a(), set, 1);
    away_folder = dir / "away";
    drive_folder = drive_a();
    screens_at_tries.clear();
    bring_back_at_first_try = false;
    on_step = [&](std::int16_t type) {
        // By the trailer diskette 1 has handed over all its records, so the drive vanishes between
        // the two diskettes.
        if (type != 21) return;
        std::filesystem::rename(drive_folder, away_folder);
        host::set_critical_handler(device_error);
        host::testing::set_keys("xy");
    };
    // Tried before each key and after it; the end of input answers Esc.
    EXPECT_THROW(walk_set(set, false), zor04::RunAborted);
    // The handler outlives the test. It is taken off before the ASSERT, which may leave the test
    // early.
    host::set_critical_handler(nullptr);
    // The tries come before x, after x and after y. The third screen therefore holds two prompts,
    // as the third prompt is only written after it.
    ASSERT_EQ(screens_at_tries.size(), 3u);
    EXPECT_EQ(count_of(screens_at_tries[2], "Bitte Diskette 02 einlegen und eine Taste dr"), 2u)
        << screens_at_tries[2];
    EXPECT_EQ(count_of(screens_at_tries[2], "oder mit Esc beenden"), 2u);
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(program->reader.file.is_open());
}

TEST_F(Walk, MissingDisketteIsReadOnceInserted) {
    DisketteSet set;
    set.diskettes = {rec("0020") + rec("0022") + rec("0021"),
                     rec("0020") + rec("0101") + rec("0023") + rec("0021")};
    test_support::write_diskette(drive_a(), set, 1);
    away_folder = dir / "away";
    drive_folder = drive_a();
    screens_at_tries.clear();
    bring_back_at_first_try = true;
    on_step = [&](std::int16_t type) {
        // Diskette 2 ends with a 0021 too; without the number check its trailer would take the
        // drive away again.
        if (type != 21 || program->position.name.diskette_number != 1) return;
        std::filesystem::rename(drive_folder, away_folder);
        // Diskette 2 goes into the folder while it is away, so the rename in device_error brings
        // both back at once.
        test_support::write_diskette(away_folder, set, 2);
        host::set_critical_handler(device_error);
        host::testing::set_keys(" ");
    };
    EXPECT_EQ(walk_set(set, false), zor04::walk_set_complete);
    host::set_critical_handler(nullptr);
    EXPECT_EQ(count_of(screen_text(), "Bitte Diskette 02 einlegen"), 1u);
    // Diskette 2 passes without a 0022, which is only demanded on the first.
    EXPECT_EQ(steps, (std::vector<std::string>{"1:20", "1:22", "1:21", "2:20", "2:101", "2:23", "2:21"}));
}

TEST_F(Walk, FirstDisketteIsFoundByExtensionOrder) {
    // Three candidates: .ges goes before .rvo, and S02 is no first diskette, which leaves
    // S0112345.ges.
    test_support::write_file(drive_a() / "X0112345.rvo", rec("0020"));
    test_support::write_file(drive_a() / "S0112345.ges", rec("0020"));
    test_support::write_file(drive_a() / "S0212345.ges", rec("0020"));
    auto walk = program->walk();
    ASSERT_TRUE(zor04::find_first_adt_file(walk));
    const zor04::adt_name& name = program->position.name;
    EXPECT_EQ(name.name_prefix, 'S');
    EXPECT_TRUE(name.seven_bit);
    EXPECT_EQ(name.diskette_number, 1);
    EXPECT_EQ(name.name_number, 12345);
    EXPECT_EQ(name.extension(), ".ges");
    EXPECT_EQ(name.file_kind, 0);
    EXPECT_NE(program->position.diskette_set_code, 0);
    EXPECT_NE(screen_text().find("Dateiname: S0112345.ges"), std::string::npos);
}

TEST_F(Walk, NoFirstDisketteWithoutFileOrDriveLetter) {
    // The digits after the letter make this diskette 02, so it cannot start a set.
    test_support::write_file(drive_a() / "X0212345.ges", rec("0020"));
    auto walk = program->walk();
    EXPECT_FALSE(zor04::find_first_adt_file(walk));
    // Now a first diskette is there, so the second refusal comes from the empty drive setting
    // alone.
    test_support::write_file(drive_a() / "X0112345.ges", rec("0020"));
    set("", program->settings.drive);
    EXPECT_FALSE(zor04::find_first_adt_file(walk));
    EXPECT_EQ(program->position.diskette_set_code, 0);
}

TEST_F(Walk, FileNamesAreParsedAndMade) {
    struct Case {
        std::string_view name;
        bool ok;
        char drive;
        int diskette;
        int number;
        int kind;
    };
    // A name is a letter, two digits of diskette, five of number and a three-letter extension, in
    // either case. An unlisted extension such as .txt gives kind 0, like .ges. The refused names
    // still fill in what was read: X01123.ges leaves diskette 1 and number 123.
    const Case cases[] = {
        {"s0312345.EKK", true, 'A', 3, 12345, 2}, {"B:X0100042.skt", true, 'B', 1, 42, 3},
        {"X0112345.rvo", true, 'A', 1, 12345, 1}, {"X0112345.txt", true, 'A', 1, 12345, 0},
        {"X01123.ges", false, 'A', 1, 123, 0},    {"X0112345.ge", false, 'A', 1, 12345, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zor04::adt_name name;
        // The preset drive stays unless the name brings its own, as B: does, which then also goes
        // into the settings.
        name.drive = 'A';
        set("A", program->settings.drive);
        EXPECT_EQ(zor04::parse_adt_file_name(c.name, name, program->settings), c.ok);
        EXPECT_EQ(name.diskette_number, c.diskette);
        EXPECT_EQ(name.name_number, c.number);
        EXPECT_EQ(name.file_kind, c.kind);
        EXPECT_EQ(name.drive, c.drive);
        EXPECT_EQ(program->settings.drive_letter(), c.drive);
    }
    zor04::adt_name name;
    name.drive = 'A';
    name.name_prefix = 'S';
    name.diskette_number = 2;
    name.name_number = 7;
    name.name_extension = {'.', 'g', 'e', 's', '\0'};
    // Numbers are padded with zeros to their places: 2 becomes 02 and 7 becomes 00007.
    EXPECT_STREQ(zor04::make_adt_file_name(name).data(), "A:S0200007.ges");
}

}  // namespace
}  // namespace zor04_test
