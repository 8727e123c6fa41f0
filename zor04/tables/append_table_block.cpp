// Build tool: puts the table block behind the executable image of a program file. Whatever stood behind
// the image before (an older block) is replaced, so running it twice leaves the same file.
// Usage: append_table_block <program file> <block file>.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::uint64_t field(const std::string& f, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = v << 8 | static_cast<unsigned char>(f[at + i]);
    return v;
}

// The end of the ELF image: the furthest of the headers, the program segments and the sections with
// file contents. 0 when the file is no ELF file of this kind.
std::uint64_t elf_image_end(const std::string& f) {
    if (f.size() < 64 ||
        f.compare(0, 4,
                  "\x7f"
                  "ELF") != 0 ||
        f[5] != 1)
        return 0;
    const bool wide = f[4] == 2;
    const std::uint64_t phoff = wide ? field(f, 0x20, 8) : field(f, 0x1C, 4);
    const std::uint64_t shoff = wide ? field(f, 0x28, 8) : field(f, 0x20, 4);
    const std::uint64_t ehsize = field(f, wide ? 0x34 : 0x28, 2);
    const std::uint64_t phentsize = field(f, wide ? 0x36 : 0x2A, 2);
    const std::uint64_t phnum = field(f, wide ? 0x38 : 0x2C, 2);
    const std::uint64_t shentsize = field(f, wide ? 0x3A : 0x2E, 2);
    const std::uint64_t shnum = field(f, wide ? 0x3C : 0x30, 2);
    std::uint64_t end = std::max({ehsize, phoff + phnum * phentsize, shoff + shnum * shentsize});
    if (end > f.size()) return 0;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t p = phoff + i * phentsize;
        const std::uint64_t off = wide ? field(f, p + 8, 8) : field(f, p + 4, 4);
        const std::uint64_t filesz = wide ? field(f, p + 32, 8) : field(f, p + 16, 4);
        end = std::max(end, off + filesz);
    }
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::size_t s = shoff + i * shentsize;
        const std::uint64_t type = field(f, s + 4, 4);
        if (type == 8) continue;  // SHT_NOBITS: no bytes in the file
        const std::uint64_t off = wide ? field(f, s + 24, 8) : field(f, s + 16, 4);
        const std::uint64_t size = wide ? field(f, s + 32, 8) : field(f, s + 20, 4);
        end = std::max(end, off + size);
    }
    return end <= f.size() ? end : 0;
}

bool read_all(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: append_table_block <program file> <block file>\n";
        return 2;
    }
    std::string program;
    std::string block;
    if (!read_all(argv[1], program) || !read_all(argv[2], block)) {
        std::cerr << "append_table_block: cannot read " << argv[1] << " or " << argv[2] << '\n';
        return 1;
    }
    const std::uint64_t end = elf_image_end(program);
    if (end == 0) {
        std::cerr << "append_table_block: " << argv[1] << " is no ELF program\n";
        return 1;
    }
    program.resize(end);
    program += block;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(program.data(), static_cast<std::streamsize>(program.size()));
    out.close();
    if (!out) {
        std::cerr << "append_table_block: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
