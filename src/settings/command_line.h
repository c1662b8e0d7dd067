#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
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

// The exit status of bad usage: an unknown option, or a settings file that cannot be read.
inline constexpr int EXIT_USAGE = 64;

// What both programs do with their arguments before anything else: print the usage or the
// version to out, or name on err, after "PROGRAM: ", the option refused or the settings file that
// cannot be read. The exit status when the program ends here; nullopt when it goes on to run.
std::optional<int> AnswerCommandLine(const CommandLine& line, std::string_view program,
                                     std::string_view usage, std::ostream& out, std::ostream& err);

// "PROGRAM VERSION", for --version.
std::string VersionText(std::string_view program);

// Empty when the settings file named on the command line can be read; otherwise what is wrong
// with it, naming it. A missing file is wrong here: a run must not go on with the defaults over
// the user's real favorites when the user named another file.
std::string SettingsFileProblem(const std::filesystem::path& file);
