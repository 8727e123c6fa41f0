// The F3 file list of the main menu: the data files of the four billing kinds on the current drive,
// with their dates and times, twelve to a page.
#pragma once

#include "zor04/settings.h"

namespace zor04 {

// Shows the list in a window of its own and closes it after a key.
void show_adt_files(const Settings& settings);

}  // namespace zor04
