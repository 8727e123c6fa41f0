// Build tool: puts the table block behind the executable image of a program file. Whatever stood behind
// the image before (an older block) is replaced, so running it twice leaves the same file.
// Usage: append_table_block <program file> <block file>.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/process.h"

namespace {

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
    const std::int64_t end = host::image_end(argv[1]);
    if (end <= 0 || static_cast<std::uint64_t>(end) > program.size()) {
        std::cerr << "append_table_block: " << argv[1] << " is no ELF program\n";
        return 1;
    }
    program.resize(static_cast<std::size_t>(end));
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
