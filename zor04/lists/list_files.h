// The files of the lists: each list's path with the data file's extension, and which of them may not be
// made because the new name, or the file it reaches, is that of the protocol (its "Protokoll" file, or
// where the form's own output or the "ListDevice" printed it), a data file of the set or an earlier list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/end_reasons.h"
#include "platform/files.h"
#include "zor04/lists/list_run.h"

namespace zor04 {

// A list file of the run: its path with the data file's extension, and whether making it would
// overwrite the protocol, a data file of the set or another list.
struct ListTarget {
    std::string path;
    bool blocked = false;
    // The protocol's, the data files' and the earlier lists' paths: a printer route of one of them
    // may make the file of a later list only while the lists are printed.
    std::vector<std::string> earlier;
};

// The list's file is now that of the protocol, a data file or an earlier list, by a link or through a
// printer route: asked again just before the list is made.
bool reaches_earlier_file(const ListTarget& target);

struct ListTargets {
    ListTarget sorted;
    ListTarget linked;
    ListTarget summary;
};

// The lists' files of this run, in the order the lists are made: a later list never takes the file
// of an earlier one.
ListTargets list_targets(ListRun& run);

// Deletes an older list of that name; never a file that another output of the run owns.
void prepare_list_file(const ListTarget& target);

// Closes and removes a list file that this run created and could not write whole, so that no list
// under the data file's extension looks finished when it is not.
void drop_list_file(const ListTarget& target, host::File& file);

// "Liste %s läßt sich nicht erstellen" with the list's path, in the current window.
void show_list_failed(end_reasons& reasons, const ListTarget& target);

}  // namespace zor04
