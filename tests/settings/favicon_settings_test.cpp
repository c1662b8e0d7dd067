/*
 * Loads and saves FaviconSettings through real ini files in a temporary folder and checks what
 * reaches memory and disk. On loading, that covers the defaults when keys or the file are missing,
 * flags kept as read but saved as 1, folders with their length limit, character-boundary cut,
 * quotes and leading tilde, and values out of range or not numbers, which are corrected and
 * reported. Saving is checked for key order, for leaving the rest of the file as it was, and for
 * errors that leave the old file whole. The last tests check where the file lives when the program
 * folder is read-only and how the Favorites folder is found under HOME.
 */
#include "settings/favicon_settings.h"
#include "support/scoped_env.h"
#include "support/unprivileged_files.h"
#include "tarn/platform/program_file.h"
#include "tarn/text/code_page.h"
#include "testkit/temp_dir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// Starts from a default-constructed object, so any field that Load leaves alone keeps the
// constructor's value.
FaviconSettings LoadFrom(const fs::path& file) {
    FaviconSettings settings;
    settings.Load(file);
    return settings;
}

// A missing file is not an error. The expected value is a constructed object plus the six fields
// that Load fills with their defaults, and every other field must stay as constructed.
TEST(FaviconSettingsLoad, GivesTheDefaultsWithoutAFile) {
    test::TempDir dir;
    FaviconSettings expected;
    expected.DefaultFolder = 1;
    expected.AnalyzeHtml = 1;
    expected.AnalyzeFound = 1;
    expected.ShowFileManagerIcon = 1;
    expected.Connect = 4;
    expected.Timeout = 10;
    EXPECT_EQ(LoadFrom(dir / "missing.ini"), expected);
}

// Flags keep the integer read, here 2 and -3, but Save writes each of them back as 1.
TEST(FaviconSettingsLoad, KeepsFlagValuesAndSavesThemAsOne) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    test::WriteFile(file, "[Favicon]\nDefaultFolder=2\nCreateLog=-3\n");
    const FaviconSettings settings = LoadFrom(file);
    EXPECT_EQ(settings.DefaultFolder, 2);
    EXPECT_EQ(settings.CreateLog, -3);
    ASSERT_FALSE(settings.Save(file));
    const std::string text = test::ReadFile(file);
    EXPECT_NE(text.find("DefaultFolder=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CreateLog=1\n"), std::string::npos) << text;
}

// Page analysis was off by default, which made sense only where the browser records each
// favorite's icon in the shortcut: on this desktop a first run found almost nothing.
TEST(FaviconSettingsLoad, ReadsTheFlagsThatDefaultToOnAndKeepsThemOffWhenTheFileSaysSo) {
    // Absent or empty values turn both flags on, key names match in any letter case, and an
    // explicit 0 turns a flag off. Saving and loading again must give the same object, so a 0 is
    // written back rather than replaced by the default.
    struct Case {
        std::string file;
        std::int32_t fileManagerIcon;
        std::int32_t analyzeHtml;
    };
    const Case cases[] = {
        {"[Favicon]\nConnect=2\n", 1, 1},
        {"[Favicon]\nShowFileManagerIcon=0\n", 0, 1},
        {"[Favicon]\nshowfilemanagericon=1\n", 1, 1},
        {"[Favicon]\nAnalyzeHtml=0\n", 1, 0},
        {"[Favicon]\nanalyzehtml=\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        const fs::path file = dir / "qelvari.ini";
        test::WriteFile(file, c.file);
        const FaviconSettings settings = LoadFrom(file);
        EXPECT_EQ(settings.ShowFileManagerIcon, c.fileManagerIcon);
        EXPECT_EQ(settings.AnalyzeHtml, c.analyzeHtml);
        ASSERT_FALSE(settings.Save(file));
        EXPECT_EQ(LoadFrom(file), settings);
    }
}

// An empty or absent folder key leaves the field as it was before Load, so a fresh object keeps
// its empty folder.
TEST(FaviconSettingsLoad, LeavesAFolderAloneWhenItsValueIsEmptyOrMissing) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    test::WriteFile(file, "[Favicon]\nUserFolder=\n");
    FaviconSettings settings;
    settings.UserFolder = "/before/";
    settings.OutputFolder = "/out/";
    settings.Load(file);
    EXPECT_EQ(settings.UserFolder, "/before/");
    EXPECT_EQ(settings.OutputFolder, "/out/");
    EXPECT_EQ(LoadFrom(file).UserFolder, "");
}

// A folder was cut at 260 bytes, about 86 Japanese characters, and then used cut; the system
// takes paths of 4095.
TEST(FaviconSettingsLoad, KeepsAFolderAsLongAsTheSystemTakes) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    // Builds a path of exactly FOLDER_MAX_BYTES bytes: a slash, as many three-byte characters as
    // fit, then 'f' to pad. For a limit of 4095 that is 1364 characters (4093 bytes) and two 'f's.
    std::string longest = "/";
    while (longest.size() + 3 <= FaviconSettings::FOLDER_MAX_BYTES) {
        longest += "\xE5\xAD\x97"; // 字
    }
    longest.resize(FaviconSettings::FOLDER_MAX_BYTES, 'f');
    // UserFolder is one byte over the limit. The extra 'g' is cut, so both folders must load as
    // the same string.
    test::WriteFile(file, "[Favicon]\nOutputFolder=" + longest + "\nUserFolder=" + longest + "g\n");
    const FaviconSettings settings = LoadFrom(file);
    EXPECT_EQ(settings.OutputFolder, longest);
    EXPECT_EQ(settings.UserFolder, longest);
}

// "~/Icons/" was taken literally, as a folder named "~" in the current folder.
TEST(FaviconSettingsLoad, AFolderStartingWithTildeIsInTheHomeFolder) {
    const test::ScopedEnv home("HOME", "/home/u");
    struct Case {
        std::string written;
        std::string used;
    };
    // Only a leading "~/" is expanded with HOME. "~user", a tilde further into the path and an
    // empty folder come back as written.
    const Case cases[] = {
        {"~/Icons/", "/home/u/Icons/"}, {"~/", "/home/u/"}, {"~user/Icons/", "~user/Icons/"},
        {"/srv/~/x/", "/srv/~/x/"},     {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        FaviconSettings settings;
        settings.UserFolder = c.written;
        settings.OutputFolder = c.written;
        EXPECT_EQ(settings.UserFolderPath(), c.used);
        EXPECT_EQ(settings.OutputFolderPath(), c.used);
    }
}

TEST(FaviconSettingsLoad, CutsAFolderAtACharacterBoundaryAndSavesItWhole) {
    struct Case {
        tarn::CodePage codePage;
        std::string straddling; // a character whose bytes run past the last byte kept
    };
    const Case cases[] = {
        {tarn::CodePage::Utf8, "\xE3\x81\x82"}, // あ
        {tarn::CodePage::Utf8, "\xF0\x9F\x98\x80"},
        {tarn::CodePage::Cp932, "\x95\x5C"}, // 表, whose second byte is a backslash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.straddling);
        tarn::ScopedCodePage codePage(c.codePage);
        test::TempDir dir;
        const fs::path file = dir / "qelvari.ini";
        // whole is one byte short of the limit, so the straddling character starts on the last
        // byte kept. Load must drop that whole character and the 'g', and the code page set above
        // decides where characters end.
        const std::string whole = "/" + std::string(FaviconSettings::FOLDER_MAX_BYTES - 2, 'f');
        test::WriteFile(file, "[Favicon]\nUserFolder=" + whole + c.straddling + "g\n");
        const FaviconSettings settings = LoadFrom(file);
        EXPECT_EQ(settings.UserFolder, whole);
        ASSERT_FALSE(settings.Save(file));
        EXPECT_EQ(LoadFrom(file).UserFolder, whole);
    }
}

TEST(FaviconSettingsLoad, ReadsAQuotedFolderWithoutItsQuotesAndKeepsBlanksThroughASave) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    // Load removes quotes around the whole value and the blanks outside them.
    test::WriteFile(file, "[Favicon]\nUserFolder=\"/home/u/My Links/\"\n"
                          "OutputFolder= \"/tmp/icons\" \n");
    FaviconSettings settings = LoadFrom(file);
    EXPECT_EQ(settings.UserFolder, "/home/u/My Links/");
    EXPECT_EQ(settings.OutputFolder, "/tmp/icons");

    // Leading or trailing blanks and quotes inside the value must come back unchanged after a
    // save, so Save has to write such folders in a form that Load reads back as they were.
    for (const std::string folder : {" /lead", "/trail ", "\"/quoted\"", "/in \"side\""}) {
        SCOPED_TRACE(folder);
        settings.OutputFolder = folder;
        ASSERT_FALSE(settings.Save(file));
        EXPECT_EQ(LoadFrom(file).OutputFolder, folder);
    }
}

// "Timeout=-5" became 600 seconds and "DefaultFolder=yes" off, and nobody was told: a value
// out of range is brought to the nearest in range, one that is no number gives the default, and
// each is named once with the value used.
TEST(FaviconSettingsLoad, NamesEveryValueItCouldNotUseAsWritten) {
    struct Case {
        std::string keys;
        std::uint32_t connect;
        std::uint32_t timeout;
        std::int32_t defaultFolder;
        std::vector<std::string> corrections;
    };
    // Values in range are kept, a leading '+' included, and empty values give the defaults without
    // a message. A value out of range goes to the nearer end: Connect=0 gives 1, Timeout=1000
    // gives 600 and Timeout=-5 gives 1. A value that is no number, or one too large to read, gives
    // the default, so Connect=99999999999999999999 gives 4, not 16. Messages follow the order in
    // which Load reads keys, not the file's order, so DefaultFolder's message comes before
    // Connect's.
    const Case cases[] = {
        {"Connect=16\nTimeout=600\nDefaultFolder=2\n", 16, 600, 2, {}},
        {"Connect=+1\nTimeout=1\nDefaultFolder=-3\n", 1, 1, -3, {}},
        {"Connect=\nTimeout=\n", 4, 10, 1, {}},
        {"Connect=0\nTimeout=1000\n",
         1,
         600,
         1,
         {"設定ファイルの Connect=0 は範囲（1～16）外のため、1 を使用します。",
          "設定ファイルの Timeout=1000 は範囲（1～600）外のため、600 を使用します。"}},
        {"Timeout=-5\n",
         4,
         1,
         1,
         {"設定ファイルの Timeout=-5 は範囲（1～600）外のため、1 を使用します。"}},
        {"Connect=x\nDefaultFolder=yes\n",
         4,
         10,
         1,
         {"設定ファイルの DefaultFolder=yes は数値ではないため、1 を使用します。",
          "設定ファイルの Connect=x は数値ではないため、4 を使用します。"}},
        {"Connect=99999999999999999999\n",
         4,
         10,
         1,
         {"設定ファイルの Connect=99999999999999999999 は数値ではないため、4 を使用します。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        test::TempDir dir;
        const fs::path file = dir / "qelvari.ini";
        test::WriteFile(file, "[Favicon]\n" + c.keys);
        FaviconSettings settings;
        std::vector<std::string> corrections;
        // The second argument collects one message for each value that could not be used as
        // written.
        settings.Load(file, &corrections);
        EXPECT_EQ(settings.Connect, c.connect);
        EXPECT_EQ(settings.Timeout, c.timeout);
        EXPECT_EQ(settings.DefaultFolder, c.defaultFolder);
        EXPECT_EQ(corrections, c.corrections);
    }
}

// Save creates a missing file with the section and all twelve keys in this fixed order, defaults
// included, and loading the result gives the same object.
TEST(FaviconSettingsSave, WritesAllKeysInOrderIntoANewFile) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    FaviconSettings settings = LoadFrom(file);
    settings.UserFolder = "/home/u/リンク/";
    ASSERT_FALSE(settings.Save(file));
    EXPECT_EQ(test::ReadFile(file), "[Favicon]\n"
                                    "DefaultFolder=1\n"
                                    "UseUserFolder=0\n"
                                    "UserFolder=/home/u/リンク/\n"
                                    "AnalyzeFound=1\n"
                                    "SaveFaviconURL=0\n"
                                    "AnalyzeHtml=1\n"
                                    "CreateLog=0\n"
                                    "UseOutputFolder=0\n"
                                    "OutputFolder=\n"
                                    "Connect=4\n"
                                    "Timeout=10\n"
                                    "ShowFileManagerIcon=1\n");
    EXPECT_EQ(LoadFrom(file), settings);
}

// Section and key names match in any letter case and with blanks around '='. Save leaves the
// comment, the other sections, the unknown key and the unchanged connect line byte for byte. It
// adds the missing keys in the fixed order after the section's last line and before its blank
// line, and keeps the CRLF line ends and the missing final newline.
TEST(FaviconSettingsSave, KeepsUnrelatedSectionsAndKeysByteForByte) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    test::WriteFile(file, "; my notes\r\n"
                          "[Window]\r\n"
                          "X = 10\r\n"
                          "\r\n"
                          "[favicon]\r\n"
                          "Extra=keep me\r\n"
                          "connect = 8\r\n"
                          "\r\n"
                          "[Tail]\r\n"
                          "Y=2");
    FaviconSettings settings = LoadFrom(file);
    EXPECT_EQ(settings.Connect, 8u);
    settings.Timeout = 30;
    ASSERT_FALSE(settings.Save(file));
    EXPECT_EQ(test::ReadFile(file), "; my notes\r\n"
                                    "[Window]\r\n"
                                    "X = 10\r\n"
                                    "\r\n"
                                    "[favicon]\r\n"
                                    "Extra=keep me\r\n"
                                    "connect = 8\r\n"
                                    "DefaultFolder=1\r\n"
                                    "UseUserFolder=0\r\n"
                                    "UserFolder=\r\n"
                                    "AnalyzeFound=1\r\n"
                                    "SaveFaviconURL=0\r\n"
                                    "AnalyzeHtml=1\r\n"
                                    "CreateLog=0\r\n"
                                    "UseOutputFolder=0\r\n"
                                    "OutputFolder=\r\n"
                                    "Timeout=30\r\n"
                                    "ShowFileManagerIcon=1\r\n"
                                    "\r\n"
                                    "[Tail]\r\n"
                                    "Y=2");
}

TEST(FaviconSettingsSave, AFailedSaveLeavesThePreviousFileIntact) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    const std::string before = "[Favicon]\nConnect=8\n";
    test::WriteFile(file, before);
    FaviconSettings settings = LoadFrom(file);
    // A 200-byte folder makes the new file longer than the 64-byte limit set below, while the old
    // file of 20 bytes fits within it.
    settings.UserFolder = std::string(200, 'u');

    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = 64; // the write fails part-way, as on a full disk
    // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error; by default the signal
    // would end the test process. The limit and the handler are restored right after Save.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_TRUE(settings.Save(file)); // the error that stopped it
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The old contents must survive, so Save may not truncate or overwrite the file before the
    // whole new text is written.
    EXPECT_EQ(test::ReadFile(file), before);
}

TEST(FaviconSettingsSave, ReportsWhyTheFileCouldNotBeWritten) {
    test::TempDir dir;
    const fs::path file = dir / "qelvari.ini";
    test::WriteFile(file, "[Favicon]\nConnect=8\n");
    // The file is made read-only before Save, which must report permission_denied and leave
    // Connect=8 on disk.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    FaviconSettings settings = LoadFrom(file);
    settings.Connect = 2;
    test::UnprivilegedFiles unprivileged;
    EXPECT_EQ(settings.Save(file), std::errc::permission_denied);
    EXPECT_EQ(LoadFrom(file).Connect, 8u);
}

// With the program folder read-only, LocateProgramFile gives XDG_CONFIG_HOME/qelvari/qelvari.ini.
// Save must succeed there, a second lookup must find the same file, and nothing may appear in the
// program folder.
TEST(FaviconSettingsFile, LivesInTheConfigFolderWhenTheProgramFolderIsReadOnly) {
    test::TempDir dir;
    const fs::path program = dir / "usr/bin";
    fs::create_directories(program);
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    test::UnprivilegedFiles unprivileged;

    FaviconSettings settings = FaviconSettings::Defaults();
    settings.UseUserFolder = 1;
    settings.UserFolder = "/srv/links/";
    const fs::path file =
        tarn::LocateProgramFile(program / "qelvari.ini", tarn::UserFileKind::Config);
    EXPECT_EQ(file, dir / "config/qelvari/qelvari.ini");
    ASSERT_FALSE(settings.Save(file));

    // The next start finds the same file and the saved choices in it.
    const fs::path nextStart =
        tarn::LocateProgramFile(program / "qelvari.ini", tarn::UserFileKind::Config);
    EXPECT_EQ(nextStart, file);
    EXPECT_EQ(LoadFrom(nextStart), settings);
    EXPECT_FALSE(fs::exists(program / "qelvari.ini"));
}

TEST(FaviconSettingsFolder, FindsTheUsersFavorites) {
    test::TempDir dir;
    fs::create_directories(dir / "Favorites");
    test::ScopedEnv home("HOME", dir.Path().string());
    std::string path;
    // Returns true and the folder under HOME, without a trailing slash.
    ASSERT_TRUE(FaviconSettings::GetDefaultFavoritesFolder(path));
    EXPECT_EQ(path, (dir / "Favorites").string());
}

} // namespace
