// Where the program's own file lies and where its executable image ends, so that data appended behind
// the image can be found.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/internal.h"
#include "platform/process.h"

namespace host {

std::string own_program_path() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) return std::string(buf.data(), static_cast<std::size_t>(n));
    // Without /proc: the name it was started by, looked up on PATH when it has no directory.
    if (detail::started_as().find('/') != std::string::npos || detail::started_as().empty())
        return detail::started_as();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        const std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + "/" + detail::started_as();
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return detail::started_as();
}

namespace {

// Reads n bytes at offset; false when the file is shorter.
bool read_at(int fd, std::uint64_t offset, std::span<unsigned char> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

struct ElfReader {
    bool big_endian = false;
    std::uint64_t get(std::span<const unsigned char> b, std::size_t at, std::size_t width) const {
        if (at + width > b.size()) return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t k = big_endian ? i : width - 1 - i;
            v = (v << 8) | b[at + k];
        }
        return v;
    }
};

// What an ELF header says about where its tables lie, with the counts that too large a file keeps in
// its first section header already taken from there.
struct ElfLayout {
    ElfReader r;
    bool wide = false;     // 64-bit fields
    std::size_t word = 4;  // bytes of an address or an offset
    std::uint64_t header_size = 0;
    std::uint64_t segment_table = 0;
    std::uint64_t segment_entry = 0;
    std::uint64_t segments = 0;
    std::uint64_t section_table = 0;
    std::uint64_t section_entry = 0;
    std::uint64_t sections = 0;
};

// A table larger than this is taken as damage and not read.
constexpr std::uint64_t table_limit = 1 << 24;
// The program header count that says the real count lies in the first section header.
constexpr std::uint64_t many_segments = 0xFFFF;
// A section of this type takes no room in the file.
constexpr std::uint64_t no_bits = 8;

std::optional<ElfLayout> read_elf_layout(int fd) {
    std::array<unsigned char, 64> h{};
    if (!read_at(fd, 0, std::span(h).first(52))) return std::nullopt;
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return std::nullopt;
    ElfLayout e;
    e.wide = h[4] == 2;
    if (e.wide && !read_at(fd, 0, h)) return std::nullopt;
    e.r.big_endian = h[5] == 2;
    e.word = e.wide ? 8 : 4;
    e.segment_table = e.r.get(h, e.wide ? 0x20 : 0x1C, e.word);
    e.section_table = e.r.get(h, e.wide ? 0x28 : 0x20, e.word);
    e.header_size = e.r.get(h, e.wide ? 0x34 : 0x28, 2);
    e.segment_entry = e.r.get(h, e.wide ? 0x36 : 0x2A, 2);
    e.segments = e.r.get(h, e.wide ? 0x38 : 0x2C, 2);
    e.section_entry = e.r.get(h, e.wide ? 0x3A : 0x2E, 2);
    e.sections = e.r.get(h, e.wide ? 0x3C : 0x30, 2);
    std::vector<unsigned char> entry;
    if (e.section_table != 0 && e.sections == 0 && e.section_entry >= (e.wide ? 40u : 24u)) {
        entry.resize(e.section_entry);
        if (!read_at(fd, e.section_table, entry)) return std::nullopt;
        e.sections = e.r.get(entry, e.wide ? 32 : 20, e.word);
    }
    if (e.segments == many_segments && e.section_table != 0 && e.section_entry > 0) {
        entry.resize(e.section_entry);
        if (read_at(fd, e.section_table, entry)) e.segments = e.r.get(entry, e.wide ? 44 : 28, 4);
    }
    return e;
}

// Moves `end` out to offset + size, unless that wraps.
void reach(std::uint64_t& end, std::uint64_t offset, std::uint64_t size) {
    if (offset + size >= offset && offset + size > end) end = offset + size;
}

// The program header table and every segment; false when the table cannot be read.
bool reach_segments(int fd, const ElfLayout& e, std::uint64_t& end) {
    if (e.segment_table == 0 || e.segment_entry == 0 || e.segments * e.segment_entry >= table_limit)
        return true;
    reach(end, e.segment_table, e.segments * e.segment_entry);
    std::vector<unsigned char> table(e.segments * e.segment_entry);
    if (!read_at(fd, e.segment_table, table)) return false;
    for (std::uint64_t i = 0; i < e.segments; ++i) {
        const std::span<const unsigned char> p(table.data() + i * e.segment_entry, e.segment_entry);
        reach(end, e.r.get(p, e.wide ? 8 : 4, e.word), e.r.get(p, e.wide ? 32 : 16, e.word));
    }
    return true;
}

// The section header table and every section that takes room in the file; false when the table
// cannot be read.
bool reach_sections(int fd, const ElfLayout& e, std::uint64_t& end) {
    if (e.section_table == 0 || e.section_entry == 0 || e.sections * e.section_entry >= table_limit)
        return true;
    reach(end, e.section_table, e.sections * e.section_entry);
    std::vector<unsigned char> table(e.sections * e.section_entry);
    if (!read_at(fd, e.section_table, table)) return false;
    for (std::uint64_t i = 0; i < e.sections; ++i) {
        const std::span<const unsigned char> s(table.data() + i * e.section_entry, e.section_entry);
        if (e.r.get(s, 4, 4) == no_bits) continue;
        reach(end, e.r.get(s, e.wide ? 24 : 16, e.word), e.r.get(s, e.wide ? 32 : 20, e.word));
    }
    return true;
}

// The end of an ELF image: the furthest of its headers, header tables, segments and sections.
std::int64_t elf_image_end(int fd) {
    const auto layout = read_elf_layout(fd);
    if (!layout) return -1;
    std::uint64_t end = layout->header_size;
    if (!reach_segments(fd, *layout, end) || !reach_sections(fd, *layout, end)) return -1;
    return static_cast<std::int64_t>(end);
}

}  // namespace

std::int64_t own_image_end() {
    return image_end(own_program_path());
}

std::int64_t image_end(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const std::int64_t end = elf_image_end(fd);
    ::close(fd);
    return end;
}

}  // namespace host
