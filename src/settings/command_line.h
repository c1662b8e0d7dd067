#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What the window program and the terminal runner are asked to do by their arguments.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // The settings file to read and save in place of the usual one.
    std::optional<std::filesystem::path> settingsFile;
    // Why the arguments were refused: the option named, as the user wrote it.
    std::string problem;
};

// Reads "--settings FILE" (or "--settings=FILE"), "--help" or "-h", and "--version". The first
// help or version wins; anything else is refused.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// "PROGRAM VERSION", for --version.
std::string VersionText(std::string_view program);

// Empty when the settings file named on the command line can be read; otherwise what is wrong
// with it, naming it. A missing file is wrong here: a run must not go on with the defaults over
// the user's real favorites when the user named another file.
std::string SettingsFileProblem(const std::filesystem::path& file);
