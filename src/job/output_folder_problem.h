#pragma once

#include <optional>
#include <string>

// What the user is told, once at the start of a run, when the icons cannot be stored in the
// output folder: the folder and why (missing, not a folder, not writable, with the system's
// reason); the run goes on without storing there. nullopt when the folder takes them.
std::optional<std::string> OutputFolderProblem(const std::string& folder);
