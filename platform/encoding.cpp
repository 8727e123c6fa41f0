// Code-page-437 bytes in the host's text encoding: the locale's codeset, looked up once, and the
// glyph of each byte in UTF-8, Latin-1, Latin-9 or the nearest ASCII.
#include <langinfo.h>

#include <clocale>
#include <string>

#include "platform/codepage.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace host {
namespace {

// What a terminal without the characters of code page 437 shows: the nearest ASCII character.
constexpr std::string_view ascii_low = " @@*****ooomfdd*><|!PS-|^v><L-^v";
constexpr std::string_view ascii_high =
    "CueaaaaceeeiiiAA"
    "EeEooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "asGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(ascii_low.size() == 32 && ascii_high.size() == 128);

void put_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string codeset_override;  // set by a test in place of the host's codeset

detail::Encoding encoding_of(std::string_view codeset) {
    if (codeset == "UTF-8" || codeset == "utf8") return detail::Encoding::utf8;
    if (codeset == "ISO-8859-1") return detail::Encoding::latin1;
    if (codeset == "ISO-8859-15") return detail::Encoding::latin9;
    return detail::Encoding::ascii;
}

// The code points in which ISO-8859-15 differs from ISO-8859-1 (the euro sign and seven more).
bool latin9_differs(char32_t u) {
    return u == 0xA4 || u == 0xA6 || u == 0xA8 || u == 0xB4 || u == 0xB8 || u == 0xBC || u == 0xBD ||
           u == 0xBE;
}

}  // namespace

detail::Encoding detail::locale_encoding() {
    if (!codeset_override.empty()) return encoding_of(codeset_override);
    // The codeset is looked up once; the program itself keeps the "C" locale, so that no library
    // function treats code-page-437 bytes as letters of another code.
    static const Encoding enc = [] {
        const char* previous = std::setlocale(LC_CTYPE, nullptr);
        const std::string saved = previous != nullptr ? previous : "C";
        Encoding e = Encoding::ascii;
        if (std::setlocale(LC_CTYPE, "") != nullptr) e = encoding_of(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, saved.c_str());
        return e;
    }();
    return enc;
}

void detail::append_glyph(std::string& out, std::uint8_t b, Encoding enc) {
    const char32_t u = cp437_unicode[b];
    if (b == 0 || u == 0x00A0) {
        out += ' ';
        return;
    }
    if (b >= 0x20 && b < 0x7F) {
        out += static_cast<char>(b);
        return;
    }
    if (enc == Encoding::utf8) {
        put_utf8(out, u);
        return;
    }
    if ((enc == Encoding::latin1 || (enc == Encoding::latin9 && !latin9_differs(u))) && u >= 0xA0 &&
        u <= 0xFF) {
        out += static_cast<char>(u);
        return;
    }
    out += b < 0x20 ? ascii_low[b] : b == 0x7F ? '^' : ascii_high[b - 0x80u];
}

void testing::set_locale_codeset(std::string_view codeset) {
    codeset_override.assign(codeset);
}

void detail::reset_encoding() {
    codeset_override.clear();
}

}  // namespace host
