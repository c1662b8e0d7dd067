#pragma once

#include <string>

// What the user is told when a found icon URL, or a Link file's icon, could not be written into a
// favorite: the file and the system's reason (an errno value).
std::string WriteBackFailureText(const std::string& shortcutPath, int error);
