#pragma once

namespace tarn {

// Why no browser could be had.
enum class BrowserFailure {
    None,
    NotInstalled,    // no browser program was found
    ProfileInUse,    // every profile folder is held by another instance of the program
    ProfileUnusable, // the profile folder cannot be created or locked
    RunsAsRoot,      // the program runs as root, where the browser would run without its sandbox
    Other,           // the browser started but did not answer
};

} // namespace tarn
