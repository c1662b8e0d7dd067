#pragma once

#include <string>
#include <vector>

namespace tarn {

// The browser's program: the light headless build when installed, else the full browser's own
// binary (the launcher script beside it adds flags of its own), else "chromium" found on PATH.
// Empty when none of them is there.
std::string FindBrowserExecutable();

// Replaces the program FindBrowserExecutable gives, to reach a browser that cannot be found or
// started or to measure one build against the other; an empty path restores the search.
void SetBrowserExecutableForTesting(std::string path);

// Whether the program can be started: an executable file, or a name found as one on PATH.
bool IsStartable(const std::string& executable);

// False for root, unless $QELVARI_BROWSER_AS_ROOT is "1": as root the browser runs without its
// sandbox, so a renderer exploit on a page chosen by a stranger would run as root.
bool BrowserMayRunAsThisUser();

// The command line of a headless browser driven over the DevTools pipe with the given profile.
std::vector<std::string> BrowserCommandLine(const std::string& executable,
                                            const std::string& profileFolder);

} // namespace tarn
