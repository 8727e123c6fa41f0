// A whole program run whose last check found no data file, or could not make its protocol, a list or
// the lists' work files, says why on standard error once the menu is left, one line for each text the
// screen showed for it, in the locale's encoding as every console text; a run that made them says
// nothing there.
#include <string>
#include <vector>

#include "tests/zor04/lists/list_fixture.h"
#include "zor04/program.h"

namespace zor04_test {
namespace {

class EndReasons : public ListRun {
  protected:
    // The program on ZOR.CFG with the keys F2 (check), F2 (lists) and the end of the keys (Esc);
    // its exit code and standard error.
    std::string run_program(const std::string& config, int& exit_code) {
        test_support::write_file(dir / "ZOR.CFG", config);
        host::testing::set_keys(std::string(terminal_keys::f2) + std::string(terminal_keys::f2));
        host::testing::set_locale_codeset("UTF-8");
        std::vector<std::string> args{"zor04", "ZOR.CFG"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStderr();
        exit_code = zor04::zor04_main(static_cast<int>(args.size()), argv.data(), zor04::run_lists);
        return ::testing::internal::GetCapturedStderr();
    }
};

// The settings of the list fixture as a configuration file, with one key changed.
std::string config_with(const std::string& key, const std::string& value) {
    std::vector<std::pair<std::string, std::string>> keys{
        {"Laufwerk", "A:"},
        {"Protokoll", "C:\\PROT.TXT"},
        {"SortierCFG", "C:\\SORT.CFG"},
        {"Sortierformular", "C:\\FORM.FRM"},
        {"Sortierliste", "C:\\OUT\\SORT.TXT"},
        {"Klammerliste", "C:\\OUT\\KLAMMER.TXT"},
        {"Fallzusammenstellung", "C:\\OUT\\FALL.TXT"},
        {"Hilfsdateipfad", "C:\\WORK"},
    };
    std::string text;
    for (auto& [k, v] : keys) text += k + "=" + (k == key ? value : v) + "\r\n";
    return text;
}

TEST_F(EndReasons, AreTheScreensTextsOnStandardError) {
    CaseSource meier;
    meier.name = "Meier";
    meier.first_name = "Hans";
    meier.birth = "010150";
    // The two cases of one patient are linked, so that the Klammerliste is made as well.
    write_diskette(list_diskette({{"12345", "AOK", "01"}}, {meier, meier}));
    struct Case {
        const char* what;
        std::string key;
        std::string value;
        std::string err;  // UTF-8
    };
    const std::vector<Case> cases{
        {"everything made", "", "", ""},
        // The check without its protocol reads no practice data, so the lists find no district.
        {"the protocol", "Protokoll", "C:\\NICHTDA\\PROT.TXT",
         "Protokolldatei C:\\NICHTDA\\PROT.TXT läßt sich nicht erstellen\n"
         "(58) Ungültige Bezirksstelle  (Arztnr.: ) (ABBRUCH)\n"},
        {"the Sortierliste", "Sortierliste", "C:\\NICHTDA\\SORT.TXT",
         "Liste C:\\NICHTDA\\SORT.ges läßt sich nicht erstellen\n"},
        {"the Klammerliste", "Klammerliste", "C:\\NICHTDA\\KLAMMER.TXT",
         "Liste C:\\NICHTDA\\KLAMMER.ges läßt sich nicht erstellen\n"},
        {"the case summaries", "Fallzusammenstellung", "C:\\NICHTDA\\FALL.TXT",
         "Liste C:\\NICHTDA\\FALL.ges läßt sich nicht erstellen\n"},
        {"the work files", "Hilfsdateipfad", "C:\\NICHTDA",
         "(54) Schlüsseldatei kann nicht geöffnet werden (FATAL)\n"},
        // The check that finds no data file has no verdict either.
        {"no data file", "Laufwerk", "B:", "Bitte Diskette mit ADT-Datei 01 einlegen.\n"},
        {"no sort order for the district", "SortierCFG", "C:\\FORM.FRM",
         "(58) Ungültige Bezirksstelle 47 (Arztnr.: 4712345) (ABBRUCH)\n"},
    };
    for (const Case& c : cases) {
        int code = 0;
        EXPECT_EQ(run_program(config_with(c.key, c.value), code), c.err) << c.what;
        EXPECT_EQ(code, 1) << c.what;
    }
}

}  // namespace
}  // namespace zor04_test
