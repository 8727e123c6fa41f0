#include "lib/german.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/cp437.h"

namespace {

std::string cp(std::string_view s) {
    return std::string(s);
}

TEST(German, CompareFoldedFoldsCaseAndGermanLetters) {
    struct Case {
        std::string a, b;
        int expected;
    };
    const Case cases[] = {
        {cp("MÜLLER"_cp437), "muller", 0},
        {cp("Maß"_cp437), "mas", 0},
        {"abc", "abd", -1},
        {"b", cp("ä"_cp437), 1},
        {cp("M]LLER"_cp437), cp("Müller"_cp437), 0x5D - 0x75},  // ']' is no letter without the DIN table
        {"", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare_folded(c.a.data(), c.b.data(), c.a.size()), c.expected) << c.a << "|" << c.b;
    EXPECT_EQ(compare_folded_din("M]LLER", cp("Müller"_cp437).data(), 6), 0);
    EXPECT_EQ(compare_folded_din("[\\]{|}~", "aouaous", 7), 0);
    // Zero bytes do not end the comparison.
    EXPECT_LT(compare_folded(std::string("ab\0c", 4).data(), std::string("ab\0d", 4).data(), 4), 0);
    // Other accented letters compare as themselves: é (82h) is above every ASCII letter.
    EXPECT_GT(compare_folded("é"_cp437.c_str(), "z", 1), 0);
}

TEST(German, FoldTablesDifferInTheSevenDinLettersOnly) {
    int differences = 0;
    for (int b = 0; b < 256; ++b)
        differences += fold_table[static_cast<std::size_t>(b)] != fold_table_din[static_cast<std::size_t>(b)];
    EXPECT_EQ(differences, 7);
    EXPECT_EQ(fold_table[0], 0);
    EXPECT_EQ(fold_table['Z'], 'z');
    EXPECT_EQ(fold_table[0xE1], 's');
}

TEST(German, SevenBitLettersBecomeCodePage437) {
    std::string text = "Gr|~e [x] {y} \\";
    din_to_cp437(text);
    EXPECT_EQ(text, cp("Größe ÄxÜ äyü Ö"_cp437));
    std::string cut("a|\0|", 4);
    din_to_cp437(cut);  // up to the terminator
    EXPECT_EQ(cut, cp("aö"_cp437) + std::string("\0|", 2));
}

TEST(German, ForeignCharIsTheFirstNonGermanHighByte) {
    EXPECT_EQ(find_foreign_char(cp("Größe"_cp437)), 0u);
    EXPECT_EQ(find_foreign_char("café"_cp437), 0x82u);
    EXPECT_EQ(find_foreign_char(cp("äÇ"_cp437)), 0x80u);
    EXPECT_EQ(find_foreign_char(cp("a"_cp437) + std::string(1, '\0') + cp("é"_cp437)), 0u);
    // Long lines are read in runs of eight bytes: the byte is found wherever it stands in them, and a
    // zero byte in a run still ends the text.
    const std::string plain = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        std::string text = plain;
        text.insert(at, cp("é"_cp437));
        EXPECT_EQ(find_foreign_char(text), 0x82u) << at;
        text = plain;
        text.insert(at, cp("ü"_cp437));
        EXPECT_EQ(find_foreign_char(text + cp("Ç"_cp437)), 0x80u) << at;
        text = plain;
        text.insert(at, std::string(1, '\0'));
        EXPECT_EQ(find_foreign_char(text + cp("é"_cp437)), 0u) << at;
    }
}

// The texts are looked at several bytes at a time: a byte that matters is found at every place of a
// text of every length, among every other character, also where a zero byte ends the text first.
TEST(German, EveryByteThatMattersIsFoundAtEveryPlace) {
    const std::string seven_bit = "[\\]{|}~";
    const std::string german = cp("ÄÖÜäöüß"_cp437);
    const std::string specials = seven_bit + german + "^`@Z" + std::string("\x80\xE4\xFF\x7F\x1A", 5);
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char special : specials) {
                for (const bool zero_before : {false, true}) {
                    // Printable characters that need no look of their own around the byte.
                    std::string text;
                    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + (i * 7) % 43);
                    text[at] = special;
                    const std::size_t zero = at / 2;
                    if (zero_before && zero < at) text[zero] = '\0';
                    const std::size_t end = zero_before && zero < at ? zero : length;
                    const auto b = static_cast<unsigned char>(special);
                    const bool foreign = b >= 0x80 && german.find(special) == std::string::npos;
                    const std::string what = std::to_string(length) + " " + std::to_string(at) + " " +
                                             std::to_string(b) + (zero_before ? " zero" : "");

                    const TextScan scan = scan_foreign_chars(text);
                    EXPECT_EQ(scan.length, end) << what;
                    EXPECT_EQ(scan.foreign, foreign && end == length ? b : 0u) << what;

                    std::string converted = text;
                    EXPECT_EQ(din_to_cp437(std::span<char>(converted.data(), converted.size())), end) << what;
                    std::string expected = text;
                    if (const auto k = seven_bit.find(special); k != std::string::npos && end == length)
                        expected[at] = german[k];
                    EXPECT_EQ(converted, expected) << what;
                }
            }
        }
    }
}

// A German letter that has been looked at already does not hide a byte that matters after it, however
// the two fall into the words that are looked at.
TEST(German, ByteThatMattersIsFoundAfterAGermanLetter) {
    const char ae = "ä"_cp437.view()[0];
    for (std::size_t length = 2; length <= 20; ++length) {
        for (std::size_t first = 0; first + 1 < length; ++first) {
            for (std::size_t second = first + 1; second < length; ++second) {
                std::string text(length, 'x');
                text[first] = ae;
                const std::string what =
                    std::to_string(length) + " " + std::to_string(first) + " " + std::to_string(second);

                text[second] = '\x80';
                EXPECT_EQ(scan_foreign_chars(text).foreign, 0x80u) << what;

                text[second] = '[';
                std::string expected = text;
                expected[second] = "Ä"_cp437.view()[0];
                EXPECT_EQ(din_to_cp437(std::span<char>(text.data(), text.size())), length) << what;
                EXPECT_EQ(text, expected) << what;
            }
        }
    }
}

}  // namespace
