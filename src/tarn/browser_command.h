#pragma once

#include <string>
#include <vector>

namespace tarn {

// The browser's program: /usr/lib/chromium/chromium when present (the launcher script beside
// it adds flags of its own), otherwise "chromium" to be searched on PATH.
std::string FindBrowserExecutable();

// Replaces the program FindBrowserExecutable gives, to reach a browser that cannot be found or
// started; an empty path restores the search.
void SetBrowserExecutableForTesting(std::string path);

// Where the browser keeps its profile and so its cache: $XDG_CACHE_HOME/qelvari/browser, with
// ~/.cache in place of a missing or relative $XDG_CACHE_HOME.
std::string BrowserProfileFolder();

// The command line of a headless browser driven over the DevTools pipe with the given profile.
std::vector<std::string> BrowserCommandLine(const std::string& executable,
                                            const std::string& profileFolder);

} // namespace tarn
