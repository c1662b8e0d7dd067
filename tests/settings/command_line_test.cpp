#include "settings/command_line.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

using Action = CommandLine::Action;

CommandLine Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "qelvari");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// `--help` opened the window (and aborted without a display), and an unknown option was refused
// without being named.
TEST(CommandLine, ReadsTheOptionsAndNamesWhatItRefuses) {
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        std::string settingsFile;
        std::string problem;
    };
    const Case cases[] = {
        {{}, Action::Run, "", ""},
        {{"--settings", "/a b.ini"}, Action::Run, "/a b.ini", ""},
        {{"--settings=/a.ini"}, Action::Run, "/a.ini", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"-h"}, Action::Help, "", ""},
        {{"--settings", "/a.ini", "--version"}, Action::Version, "/a.ini", ""},
        {{"--verbose"}, Action::Refuse, "", "unknown option '--verbose'"},
        {{"--settings"}, Action::Refuse, "", "option '--settings' needs a file"},
        {{"--settings="}, Action::Refuse, "", "unknown option '--settings='"},
        {{"/some/file"}, Action::Refuse, "", "unknown option '/some/file'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.settingsFile.value_or("").string(), c.settingsFile);
        EXPECT_EQ(line.problem, c.problem);
    }
    EXPECT_EQ(VersionText("qelvari-run"), "qelvari-run 1.0");
}

// `--settings /no/such.ini` ran on the defaults over the user's real favorites.
TEST(CommandLine, ASettingsFileThatCannotBeReadIsNamedWithTheReason) {
    test::TempDir dir;
    test::WriteFile(dir / "good.ini", "[Favicon]\n");
    std::filesystem::create_directory(dir / "folder.ini");
    ::mkfifo((dir / "fifo.ini").c_str(), 0600);
    struct Case {
        std::string name;
        std::string problem;
    };
    const Case cases[] = {
        {"good.ini", ""},
        {"missing.ini", "No such file or directory"},
        {"folder.ini", "Is a directory"},
        {"fifo.ini", "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = SettingsFileProblem(dir / c.name);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem, "cannot read the settings file " + (dir / c.name).string() + ": " +
                                   c.problem);
        }
    }
}

} // namespace
