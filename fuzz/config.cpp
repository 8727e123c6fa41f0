// The configuration reader with a damaged file: a key table like the programs' (short and long values,
// the same key twice in the file), TEVCFG moving the file and naming a workstation, and the %NAME%
// expansion of every stored value. The first input line, when it starts with '@', is TEVCFG.
#include <array>
#include <cstdlib>
#include <string>

#include "fuzz/whole_run.h"
#include "lib/config.h"
#include "platform/testing.h"
#include "tests/support/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz_support::as_text(data, size);
    std::string env;
    if (!text.empty() && text.front() == '@') {
        const std::size_t end = text.find('\n');
        env.assign(text.substr(1, end == std::string_view::npos ? text.size() - 1 : end - 1));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    fuzz_support::prepare({}, "", {});
    test_support::write_file("ZOR.CFG", text);
    test_support::write_file("CFG/ZOR.CFG", text);
    if (!env.empty() && env.find('\0') == std::string::npos) setenv("TEVCFG", env.c_str(), 1);
    setenv("ZORPFAD", "C:\\DATEN", 1);

    std::array<char, 2 + 1> drive{};
    std::array<char, 7 + 1> number{};
    std::array<char, 65 + 1> path{}, other{};
    std::array<char, 1 + 1> flag{};
    const std::array<cfg_key, 6> keys{{
        {"Laufwerk", 2, drive},
        {"ArztNr", 7, number},
        {"Protokoll", 65, path},
        {"Sortierformular", 65, other},
        {"keine_Anzeige", 1, flag},
        {},
    }};
    cfg_tag tag = make_cfg_tag("ZOR.CFG");
    read_config(keys, tag);
    config_reader reader;
    for (const cfg_key& k : keys) {
        if (k.length != 0) expand_config_value(reader, k.dest);
    }
    unsetenv("TEVCFG");
    return 0;
}
