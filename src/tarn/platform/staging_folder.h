#pragma once

#include "tarn/platform/unique_fd.h"

#include <ctime>
#include <filesystem>

namespace tarn {

// The program's own folder where a complete replacement file gets its name just before it is
// renamed over the user's file: $XDG_CACHE_HOME/qelvari/staging.
std::filesystem::path StagingFolderPath();

// The staging folder, made when missing, when a file in it can be renamed into the given folder:
// the same mount, owned by this user and closed to others. Empty otherwise.
UniqueFd OpenStagingFolderFor(int folder);

// Removes what a process killed between naming and renaming left in the staging folder: every
// regular file whose name was given before the moment. Only a real folder of the user's own that
// is closed to others is cleaned; a link or any other folder is left alone.
void RemoveStagingLeftovers(const timespec& before);

} // namespace tarn
