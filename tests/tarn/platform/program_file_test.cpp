/*
 * Checks LocateProgramFile, which takes the path a file would have beside the program and a kind,
 * Config or State, and returns where the file should live. A writable program folder keeps the
 * file beside the program. A read-only folder, or a program under usr/bin with a desktop entry in
 * usr/share/applications, sends it to XDG_CONFIG_HOME or XDG_STATE_HOME, or to their home
 * defaults, inside a qelvari subfolder that is created.
 */
#include "support/scoped_env.h"
#include "support/unprivileged_files.h"
#include "tarn/platform/program_file.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

TEST(ProgramFile, StaysBesideAProgramWhoseFolderIsWritable) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    EXPECT_EQ(tarn::LocateProgramFile(dir / "qelvari.ini", tarn::UserFileKind::Config),
              dir / "qelvari.ini");
    // Staying beside the program must not create the config folder as a side effect.
    EXPECT_FALSE(fs::exists(dir / "config"));
}

TEST(ProgramFile, GoesToTheUsersFolderOfItsKindWhenTheProgramFolderIsReadOnly) {
    test::TempDir dir;
    const fs::path program = dir / "bin";
    fs::create_directories(program);
    // Owner read and execute only, so the program folder cannot be written.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string home = (dir / "home").string();
    struct Case {
        std::optional<std::string> config;
        std::optional<std::string> state;
        fs::path settings;
        fs::path log;
    };
    // Absolute XDG values are used as given; unset ones fall back to ~/.config and ~/.local/state,
    // and relative ones fall back the same way.
    const Case cases[] = {
        {(dir / "c").string(), (dir / "s").string(), dir / "c/qelvari/qelvari.ini",
         dir / "s/qelvari/qelvari.log"},
        {std::nullopt, std::nullopt, home + "/.config/qelvari/qelvari.ini",
         home + "/.local/state/qelvari/qelvari.log"},
        // Relative values count as unset.
        {"rel/config", "rel/state", home + "/.config/qelvari/qelvari.ini",
         home + "/.local/state/qelvari/qelvari.log"},
    };
    test::ScopedEnv homeVariable("HOME", home);
    test::UnprivilegedFiles unprivileged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.string());
        test::ScopedEnv config("XDG_CONFIG_HOME", c.config);
        test::ScopedEnv state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(tarn::LocateProgramFile(program / "qelvari.ini", tarn::UserFileKind::Config),
                  c.settings);
        EXPECT_EQ(tarn::LocateProgramFile(program / "qelvari.log", tarn::UserFileKind::State),
                  c.log);
        // Made, so that the first save or log lands.
        EXPECT_TRUE(fs::is_directory(c.settings.parent_path()));
        // Both parent folders must exist after the call, not only the returned paths be right.
        EXPECT_TRUE(fs::is_directory(c.log.parent_path()));
    }
}

// Root can write /usr/bin; an installed program must still keep its settings and log in the
// user's folders rather than among the system's programs.
TEST(ProgramFile, GoesToTheUsersFolderForAnInstalledProgramEvenWhenItsFolderIsWritable) {
    test::TempDir dir;
    const fs::path program = dir / "usr/bin";
    fs::create_directories(program);
    // Only this desktop entry sets the program apart; its folder stays writable, yet both kinds
    // must still go to the XDG folders.
    test::WriteFile(dir / "usr/share/applications/qelvari.desktop", "[Desktop Entry]\n");
    test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    test::ScopedEnv state("XDG_STATE_HOME", (dir / "state").string());

    EXPECT_EQ(tarn::LocateProgramFile(program / "qelvari.ini", tarn::UserFileKind::Config),
              dir / "config/qelvari/qelvari.ini");
    EXPECT_EQ(tarn::LocateProgramFile(program / "qelvari.log", tarn::UserFileKind::State),
              dir / "state/qelvari/qelvari.log");
}

} // namespace
