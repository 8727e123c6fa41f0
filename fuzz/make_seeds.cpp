// Writes the seed corpora of the fuzz targets: `fuzz_make_seeds FOLDER` fills FOLDER/<target>/ with
// the clean files of the small practices that the targets damage, and a few more inputs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/whole_run.h"
#include "tests/support/scratch.h"

namespace {

void seed(const std::filesystem::path& folder, const std::string& target, const std::string& name,
          const std::string& bytes) {
    test_support::write_file(folder / target / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_make_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // The fuzz targets hand these same practices to prepare, so a clean seed restores the file it
    // stands for: the one for zor10_rules puts QLM.TAB back unchanged.
    const auto& z10 = fuzz_support::zor10_practice();
    const auto& z04 = fuzz_support::zor04_practice();
    seed(out, "zor10_rules", "clean", z10.at("QLM.TAB"));
    seed(out, "zor10_data", "clean", z10.at(test_support::zor10_sample_data));
    seed(out, "zor04_data", "clean", z04.at(test_support::zor04_sample_data));
    seed(out, "zor04_form", "clean", z04.at("FORM.FRM"));
    seed(out, "zor04_printer", "clean", z04.at("DRUCK.TAB"));
    seed(out, "zor04_sort", "clean", z04.at("SORT.CFG"));
    seed(out, "config", "zor10", z10.at("ZOR.CFG"));
    seed(out, "config", "zor04", z04.at("ZOR.CFG"));
    seed(out, "config", "expanded",
         "@CFG\\;platz3\nLaufwerk=A:\nProtokoll=%ZORPFAD%\\PROT.%ws%\nSortierformular=%UNBEKANNT%x\n"
         "ArztNr = 1234567\nkeine_Anzeige=1\n");
    seed(out, "keys", "menu", "\x1bOQ\x1bOQ\x1b");
    seed(out, "keys", "cursor",
         "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[15~\x1b[24~");
    // The literal is split after \xbc because a hex escape takes in every hex digit that follows,
    // and the f of the next part would join it.
    seed(out, "keys", "text",
         "Pr\xc3\xbc"
         "fung \xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\r\n\t\x7f\x08\x1bOP\x1b[[A\x1b[1;5C");
    std::printf("seeds in %s\n", out.string().c_str());
    return 0;
}
