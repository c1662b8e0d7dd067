/*
 * Turns argv into a CommandLine and decides, for both programs, whether they stop before running.
 * ParseCommandLine reads left to right and returns at the first help, version or refused argument,
 * so nothing after it is looked at. AnswerCommandLine then prints the usage, the version or the
 * problem and gives the exit status; for a run it also checks that a settings file named on the
 * command line can be read.
 */
#include "settings/command_line.h"

#include "tarn/profile/profile_document.h"
#include "tarn/profile/profile_file.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view SETTINGS_OPTION = "--settings";

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (argument == SETTINGS_OPTION && i + 1 < argc) {
            // A repeated --settings replaces the earlier file, so the last one wins.
            line.settingsFile = argv[++i];
        } else if (argument.starts_with(std::string(SETTINGS_OPTION) + "=") &&
                   argument.size() > SETTINGS_OPTION.size() + 1) {
            line.settingsFile = argument.substr(SETTINGS_OPTION.size() + 1);
        } else {
            line.action = CommandLine::Action::Refuse;
            // Only a bare "--settings" as the last argument gets the message about the missing
            // file.
            line.problem = argument == SETTINGS_OPTION
                               ? "option '--settings' needs a file"
                               : "unknown option '" + std::string(argument) + "'";
            return line;
        }
    }
    return line;
}

std::optional<int> AnswerCommandLine(const CommandLine& line, std::string_view program,
                                     std::string_view usage, std::ostream& out, std::ostream& err) {
    switch (line.action) {
    case CommandLine::Action::Help:
        out << usage;
        return 0;
    case CommandLine::Action::Version:
        out << VersionText(program) << "\n";
        return 0;
    case CommandLine::Action::Refuse:
        err << program << ": " << line.problem << "\n" << usage;
        return EXIT_USAGE;
    case CommandLine::Action::Run:
        break;
    }
    if (line.settingsFile) {
        if (const std::string problem = SettingsFileProblem(*line.settingsFile); !problem.empty()) {
            err << program << ": " << problem << "\n";
            return EXIT_USAGE;
        }
    }
    return std::nullopt;
}

std::string VersionText(std::string_view program) {
    return std::string(program) + " " + QELVARI_VERSION;
}

std::string SettingsFileProblem(const std::filesystem::path& file) {
    // Cleared first so that an earlier error is not reported as this read's cause.
    errno = 0;
    const std::optional<tarn::ProfileFileText> read =
        tarn::ReadProfileFile(file, tarn::ProfileDocument::MAX_FILE_SIZE);
    if (read && read->identity) {
        return {};
    }
    // A read that gives no identity is reported as ENOENT.
    const int error = read ? ENOENT : errno;
    return "cannot read the settings file " + file.string() + ": " + std::strerror(error);
}
