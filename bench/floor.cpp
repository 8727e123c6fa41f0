// The floor of the benchmark: a bare loop that does the peer's work (compare each line's declared
// length with its real one, count the field numbers) as fast as plain C++ reads a file.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    long bad = 0;
    std::array<long, 10000> fields{};
    std::vector<char> buf(1 << 20);
    for (int i = 1; i < argc; ++i) {
        std::FILE* f = std::fopen(argv[i], "rb");
        if (!f) continue;
        std::size_t keep = 0;
        for (;;) {
            const std::size_t got = std::fread(buf.data() + keep, 1, buf.size() - keep, f);
            const std::size_t end = keep + got;
            std::size_t start = 0;
            for (;;) {
                const void* nl = std::memchr(buf.data() + start, '\n', end - start);
                if (!nl) break;
                const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(nl) - buf.data());
                const char* line = buf.data() + start;
                const std::size_t length = stop - start + 1;
                int declared = 0;
                for (std::size_t k = 0; k < 3 && k < length; ++k) {
                    if (line[k] < '0' || line[k] > '9') break;
                    declared = declared * 10 + (line[k] - '0');
                }
                if (static_cast<std::size_t>(declared) != length) ++bad;
                int field = 0;
                for (std::size_t k = 3; k < 7 && k < length; ++k) field = field * 10 + ((line[k] - '0') & 15);
                ++fields[static_cast<std::size_t>(field) % fields.size()];
                start = stop + 1;
            }
            keep = end - start;
            std::memmove(buf.data(), buf.data() + start, keep);
            if (got == 0) break;
        }
        std::fclose(f);
    }
    std::printf("%ld\n", bad);
    return 0;
}
