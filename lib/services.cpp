/*
 * Reads the host clock into dates and times, ends the program with a message, edits path strings,
 * trims blanks and reads a whole file into one block. bcmalloc leaves running out of memory to
 * bcmalloc_array, which stops the program through fatal_exit. load_file instead catches the failed
 * allocation itself and hands back a code, so its caller can go on.
 */
#include "lib/services.h"

#include <array>

#include "lib/bytes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen.h"

std::string today_ddmmyy() {
    const host::DateTime t = host::now();
    // 1997 gives 97 and 2005 gives 5, printed as 05; the % 100 below keeps two digits from 2100
    // on, where this difference reaches 100.
    const int year = t.year < 2000 ? t.year - 1900 : t.year - 2000;
    return format_text("%02d.%02d.%02d", {t.day, t.month, year % 100});
}

void fatal_exit(std::string_view format, std::span<const FormatArg> args) {
    const std::string text = format_text(format, args);
    host::console_write(std::span<const char>(text.data(), text.size()));
    host::exit_program(1);
}

std::vector<std::uint8_t> bcmalloc(std::uint32_t count, std::uint16_t size) {
    // The cast widens count before the multiplication, so with a 64-bit size_t 70000 * 65535 does
    // not wrap at 32 bits.
    const std::size_t bytes = count == 0 ? size : static_cast<std::size_t>(count) * size;
    return bcmalloc_array<std::uint8_t>(bytes);
}

void get_time(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second) {
    const host::DateTime t = host::now();
    hour = static_cast<std::uint16_t>(t.hour);
    minute = static_cast<std::uint16_t>(t.minute);
    second = static_cast<std::uint16_t>(t.second);
}

void get_date(std::uint16_t& day, std::uint16_t& month, std::uint16_t& year) {
    const host::DateTime t = host::now();
    day = static_cast<std::uint16_t>(t.day);
    month = static_cast<std::uint16_t>(t.month);
    year = static_cast<std::uint16_t>(t.year);
}

std::string path_join_alloc(std::string_view dir, std::string_view name) {
    std::string out;
    out.reserve(dir.size() + name.size() + 2);
    if (!dir.empty()) {
        out.append(dir);
        out.push_back('\\');
    }
    out.append(name);
    return out;
}

loaded_file load_file(std::uint16_t nwords, std::string_view path) {
    loaded_file result;
    result.nwords = nwords;
    host::File file = host::open_file(path, host::Mode::read, false);
    if (!file) {
        result.code = load_cannot_open;
        return result;
    }
    const std::int64_t length = file.size();
    if (length < 0) {
        result.code = load_unreadable;
        return result;
    }
    if (length > static_cast<std::int64_t>(load_file_max)) {
        result.code = load_too_large;
        return result;
    }
    // With nwords = 3 the header takes 8 bytes: caller words in 0-5, the count in 6-7, file bytes
    // from 8.
    const std::size_t header = 2u * (nwords + 1u);
    try {
        result.block.assign(header + static_cast<std::size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        result.code = load_too_large;
        return result;
    }
    auto body = std::span<std::uint8_t>(result.block).subspan(header);
    const std::size_t got = file.read(std::span<char>(reinterpret_cast<char*>(body.data()), body.size()));
    const bool failed = file.error();
    file.close();
    // An empty file passes the size checks above and ends here with got == 0. Clearing the block
    // makes bytes() return an empty span.
    if (got == 0 || failed) {
        result.block.clear();
        result.code = load_unreadable;
        return result;
    }
    // A file that shrank while it was read keeps only what arrived.
    result.block.resize(header + got);
    // The count fits in 16 bits because the buffer never offers read more than load_file_max
    // bytes.
    put_le16(result.block, header - 2, static_cast<std::uint16_t>(got));
    result.code = load_ok;
    return result;
}

namespace {
bool is_path_separator(char c) {
    return c == '\\' || c == '/' || c == ':';
}
bool is_trim_byte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x01 && b <= 0x20;
}
}  // namespace

std::string change_extension(std::string_view src, std::string_view ext) {
    std::string out(src);
    const std::size_t n = out.size();
    // Only the last four characters are scanned, and never index 0. "ab.txt" has its '.' at index
    // 2 = 6 - 4 and is cut to "ab"; in "a.html" the '.' at index 1 is not reached, so ext is
    // appended.
    const std::size_t lowest = n > 4 ? n - 4 : 1;
    for (std::size_t i = n; i-- > lowest;) {
        // A '.' before the last separator belongs to a directory, not to the name.
        if (is_path_separator(out[i])) break;
        if (out[i] == '.') {
            out.resize(i);
            break;
        }
    }
    out.append(ext);
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_trim_byte(text.back())) text.remove_suffix(1);
    while (!text.empty() && is_trim_byte(text.front())) text.remove_prefix(1);
    return text;
}

std::string& trim(std::string& text) {
    const std::string_view t = trimmed(text);
    // Offset and length are taken before erase, since t points into text and the erase moves those
    // characters.
    const auto start = static_cast<std::size_t>(t.data() - text.data());
    const std::size_t length = t.size();
    text.erase(0, start);
    text.resize(length);
    return text;
}
