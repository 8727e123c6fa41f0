#include "zor04/lists/list_files.h"

#include <algorithm>
#include <vector>

#include "lib/cp437.h"
#include "lib/end_reasons.h"
#include "lib/format.h"
#include "lib/services.h"
#include "lib/text.h"
#include "lib/video.h"
#include "platform/files.h"
#include "zor04/diskettes.h"

namespace zor04 {
namespace {

// The host's name of a path, for comparing: names are found without regard to the case of A-Z.
std::string file_identity(std::string_view dos_path) {
    std::string p = host::host_path(dos_path);
    for (char& c : p) c = lower_ascii(c);
    return p;
}

}  // namespace

bool reaches_earlier_file(const ListTarget& target) {
    return std::any_of(target.earlier.begin(), target.earlier.end(), [&](const std::string& other) {
        return !(host::is_device_name(other) && host::is_device_name(target.path)) &&
               host::same_file(other, target.path);
    });
}

ListTargets list_targets(ListRun& run) {
    const Settings& settings = run.program.settings;
    const adt_name& name = run.program.position.name;
    const std::string_view ext = name.extension();
    // The paths as given, and as the host spells them: a file that is not there yet is known by its
    // name, one that is there also by what it is, whatever link or printer route reaches it.
    std::vector<std::string> paths;
    std::vector<std::string> taken;
    const auto take = [&](std::string path) {
        taken.push_back(file_identity(path));
        paths.push_back(std::move(path));
    };
    if (!settings.protocol.empty()) {
        take(std::string(settings.protocol.view()));
        take(change_extension(settings.protocol.view(), ext));
    } else if (!run.program.protocol.form_output.empty()) {
        take(run.program.protocol.form_output);  // the form's own output or the "ListDevice"
    }
    adt_name disk = name;
    for (int n = 1; n <= std::max<int>(name.diskette_number, 1); ++n) {
        disk.diskette_number = static_cast<std::int16_t>(n);
        take(make_adt_file_name(disk).data());
    }
    ListTargets targets;
    const auto settle = [&](ListTarget& target, std::string_view value) {
        if (value.empty()) return;
        target.path = change_extension(value, ext);
        target.earlier = paths;
        const std::string id = file_identity(target.path);
        target.blocked =
            std::find(taken.begin(), taken.end(), id) != taken.end() || reaches_earlier_file(target);
        if (!target.blocked) take(target.path);
    };
    // In the order the lists are made: a later list never takes the file of an earlier one.
    settle(targets.sorted, settings.sorted_list.view());
    settle(targets.linked, settings.linked_list.view());
    settle(targets.summary, settings.case_summary.view());
    return targets;
}

void prepare_list_file(const ListTarget& target) {
    if (!target.path.empty() && !target.blocked) host::remove_file(target.path);
}

void drop_list_file(const ListTarget& target, host::File& file) {
    if (file.is_open()) file.close();
    host::remove_file(target.path);
}

void show_list_failed(end_reasons& reasons, const ListTarget& target) {
    const std::string text = format_text("Liste %s läßt sich nicht erstellen\n"_cp437.view(), {target.path});
    window_printf("%s", {text});
    note_reason(reasons, text);
}

}  // namespace zor04
