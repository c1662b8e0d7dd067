/*
 * Runs the whole favicon job against a local HTTP server and checks that favorites end up pointing
 * at stored icon copies a file manager can show. The fixture constructor registers every route,
 * starts the server and prepares settings. Each test writes favorites into the temporary folder,
 * may change settings or services, calls Run, and then reads back each file's custom-icon
 * metadata, its bytes and the stored copies. The cases cover shortcut files, link files rewritten
 * in place, an output folder, the setting switched off, read-only files, and a metadata store that
 * is absent or frozen.
 */
#include "job/write_back_failure_text.h"
#include "job_harness.h"
#include "support/custom_icon_reader.h"
#include "support/frozen_metadata_service.h"
#include "support/recording_message_sink.h"
#include "support/scoped_env.h"
#include "support/unprivileged_files.h"
#include "tarn/desktop/custom_icon.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string PNG = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR-png-bytes"s;
const std::string ICO = "\0\0\1\0\1\0ico-bytes"s;
const std::string SVG = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
const std::string PLAIN_TEXT = "these are words, not a picture";
// This HTML is served with status 404, both for a missing image and for the site-root icon. A
// favorite whose image fails this way must keep its earlier icon.
const std::string NOT_FOUND_PAGE = "<html><head><title>404</title></head></html>";
// ReadCustomIcon returns the URI form of what SetCustomIcon stored, so SetIconBefore compares its
// result with this URI rather than with the plain path it set.
const std::string BEFORE = "file:///usr/share/icons/before.png";

// The icon the user had chosen before the run, which a favorite without an icon keeps.
void SetIconBefore(const fs::path& favorite) {
    ASSERT_TRUE(tarn::SetCustomIcon(favorite, "/usr/share/icons/before.png"));
    ASSERT_EQ(test::ReadCustomIcon(favorite), BEFORE);
}

fs::path PrivateIconStore() {
    // Reads HOME on every call. Tests compare the parent folder of a stored copy with this path,
    // and they expect the folder not to exist in runs that should keep no copies.
    return fs::path(std::getenv("HOME")) / ".local/share/qelvari/icons";
}

// A site of icons, a page that names one of them, and a folder of favorites run through the
// real job with the real network, storage and metadata store; only the browser is a recorder.
class FileManagerIcons : public testing::Test {
protected:
    // All routes are registered before Start, so every handler exists once requests can arrive.
    // The page /plain.html names no icon, and /favicon.ico answers 404.
    FileManagerIcons() {
        Serve("/img/a.png", PNG, 200);
        Serve("/img/b.ico", ICO, 200);
        Serve("/img/c.svg", SVG, 200);
        Serve("/img/words.ico", PLAIN_TEXT, 200);
        Serve("/img/missing.ico", NOT_FOUND_PAGE, 404);
        Serve("/favicon.ico", NOT_FOUND_PAGE, 404);
        Serve("/page.html", "<html><head><link rel=\"shortcut icon\" href=\"/img/a.png\">", 200);
        Serve("/plain.html", "<html><head><title>no icon</title></head>", 200);
        m_server.Start();
        m_settings = test::SettingsFor(m_favorites.Path());
        // This is two workers by default. The frozen-store test lowers it to one.
        m_settings.Connect = 2;
        m_settings.ShowFileManagerIcon = 1;
    }

    void Serve(const std::string& path, const std::string& body, int status) {
        // The lambda captures body and status by value, so each handler keeps its own copy after
        // Serve returns. Every reply uses the same octet-stream type, so the job cannot use the
        // header to tell an image from text. For example, /img/words.ico answers 200 with plain
        // words, yet its favorite must keep its earlier icon.
        m_server.Server().Get(path, [body, status](const httplib::Request&, httplib::Response& r) {
            r.status = status;
            r.set_content(body, "application/octet-stream");
        });
    }

    // The shortcut's page is plain.html, which names no icon, so the icon comes only from the path
    // written into the file itself.
    fs::path Shortcut(const std::string& name, const std::string& iconPath) {
        const fs::path file = m_favorites / name;
        test::WriteShortcut(file, m_server.Url("/plain.html"), m_server.Url(iconPath));
        return file;
    }

    // Only the browser is replaced, by the fake world's factory. The log goes inside the favorites
    // folder.
    test::JobOutcome Run() {
        JobServices services = RealJobServices();
        services.createBrowser = m_world.BrowserFactory();
        services.logFile = m_favorites / "run.log";
        return test::RunJob(m_settings, std::move(services));
    }

    test::LocalHttpServer m_server;
    test::TempDir m_favorites;
    FaviconSettings m_settings;
    test::FakeWorld m_world;
    test::RecordingMessageSink m_messages;
};

TEST_F(FileManagerIcons, PointsEachFavoriteWithAnImageAtAStoredCopyOfThatImage) {
    struct Case {
        std::string name;
        std::string iconPath;
        std::string servedBytes; // empty when the favorite must keep its icon
    };
    // An empty servedBytes means the favorite must still show BEFORE after the run. The two PNG
    // cases share one image, and the ICO case has a non-ASCII file name.
    const Case cases[] = {
        {"png.url", "/img/a.png", PNG},
        {"same png again.url", "/img/a.png", PNG},
        {"ico お気に入り.url", "/img/b.ico", ICO},
        {"svg.url", "/img/c.svg", SVG},
        {"not an image.url", "/img/words.ico", ""},
        {"error page.url", "/img/missing.ico", ""},
    };
    for (const Case& c : cases) {
        // Every favorite starts with BEFORE, so a favorite left alone can be told apart from one
        // whose icon was cleared.
        SetIconBefore(Shortcut(c.name, c.iconPath));
    }

    const test::JobOutcome outcome = Run();

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(m_messages.Messages(), std::vector<std::string>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uri = test::ReadCustomIcon(m_favorites / c.name);
        if (c.servedBytes.empty()) {
            EXPECT_EQ(uri, BEFORE);
            continue;
        }
        // An empty path means the URI did not name a local file. The assertion then stops this
        // case and prints the URI.
        const fs::path icon = test::PathOfUri(uri);
        ASSERT_FALSE(icon.empty()) << uri;
        EXPECT_EQ(icon.parent_path(), PrivateIconStore());
        EXPECT_EQ(test::ReadFile(icon), c.servedBytes);
    }
}

TEST_F(FileManagerIcons, PointsAtTheOutputFolderCopyWhenIconsAreStoredThere) {
    test::TempDir output;
    m_settings.UseOutputFolder = 1;
    // The folder is given with a trailing separator, yet the parent of the stored copy must equal
    // the folder without one.
    m_settings.OutputFolder = output.Path().string() + "/";
    const fs::path favorite = Shortcut("a.url", "/img/a.png");

    Run();

    const fs::path icon = test::PathOfUri(test::ReadCustomIcon(favorite));
    EXPECT_EQ(icon.parent_path(), output.Path());
    EXPECT_EQ(test::ReadFile(icon), PNG);
    // With an output folder, nothing at all may be written to the private store.
    EXPECT_FALSE(fs::exists(PrivateIconStore()));
}

TEST_F(FileManagerIcons, SettingOffSetsNothingAndKeepsNoCopies) {
    m_settings.ShowFileManagerIcon = 0;
    const fs::path favorite = Shortcut("a.url", "/img/a.png");

    const test::JobOutcome outcome = Run();

    // The favorite is still counted as found, but it gets no custom icon, because none was set
    // before the run.
    EXPECT_EQ(outcome.found, 1);
    EXPECT_EQ(test::ReadCustomIcon(favorite), "");
    EXPECT_FALSE(fs::exists(PrivateIconStore()));
    EXPECT_EQ(m_messages.Messages(), std::vector<std::string>{});
}

TEST_F(FileManagerIcons, LinkFilesGetTheStoredIconAndKeepEverythingElse) {
    struct Case {
        std::string name;
        std::string before;
        std::string after; // ICON stands for the stored copy's path
        bool shown;
    };
    // ICON in an expected text is replaced with the path of the stored copy. When a group already
    // has an Icon key, that line is rewritten in place. Otherwise a new line is appended with the
    // file's own line ending, as in the CRLF case. An Icon key in another group, and cases marked
    // not shown, stay byte for byte.
    const std::string page = m_server.Url("/page.html");
    const std::string plain = m_server.Url("/plain.html");
    const Case cases[] = {
        {"no icon.desktop", "[Desktop Entry]\nType=Link\nName=A\nURL=" + page + "\n",
         "[Desktop Entry]\nType=Link\nName=A\nURL=" + page + "\nIcon=ICON\n", true},
        {"icon first.desktop", "[Desktop Entry]\nIcon=text-html\nType=Link\nURL=" + page + "\n",
         "[Desktop Entry]\nIcon=ICON\nType=Link\nURL=" + page + "\n", true},
        {"comments and groups.desktop",
         "# mine\n[Desktop Entry]\n# keep\nName[ja]=リンク\nType=Link\nURL=" + page +
             "\nIcon=old\n\n[Desktop Action open]\nIcon=keep\n",
         "# mine\n[Desktop Entry]\n# keep\nName[ja]=リンク\nType=Link\nURL=" + page +
             "\nIcon=ICON\n\n[Desktop Action open]\nIcon=keep\n",
         true},
        {"crlf.desktop", "[Desktop Entry]\r\nType=Link\r\nURL=" + page + "\r\n",
         "[Desktop Entry]\r\nType=Link\r\nURL=" + page + "\r\nIcon=ICON\r\n", true},
        {"application.desktop",
         "[Desktop Entry]\nType=Application\nExec=true\nURL=" + page + "\nIcon=app\n",
         "[Desktop Entry]\nType=Application\nExec=true\nURL=" + page + "\nIcon=app\n", false},
        {"no site icon.desktop", "[Desktop Entry]\nType=Link\nURL=" + plain + "\nIcon=web\n",
         "[Desktop Entry]\nType=Link\nURL=" + plain + "\nIcon=web\n", false},
    };
    for (const Case& c : cases) {
        test::WriteFile(m_favorites / c.name, c.before);
    }
    // Link files carry only a page URL, so their icon must come from analysing page.html, whose
    // link tag names /img/a.png.
    m_settings.AnalyzeHtml = 1;
    m_settings.SaveFaviconURL = 1;

    const test::JobOutcome outcome = Run();

    // Five of the six files count as favorites. The application entry is the one left out.
    EXPECT_EQ(outcome.favorites, 5) << "an application entry is no favorite";
    EXPECT_EQ(m_messages.Messages(), std::vector<std::string>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uri = test::ReadCustomIcon(m_favorites / c.name);
        std::string expected = c.after;
        if (c.shown) {
            const fs::path icon = test::PathOfUri(uri);
            ASSERT_FALSE(icon.empty()) << uri;
            EXPECT_EQ(test::ReadFile(icon), PNG);
            // ICON is four characters long, and every shown case contains it exactly once, so find
            // always succeeds here.
            expected.replace(expected.find("ICON"), 4, icon.string());
        } else {
            EXPECT_EQ(uri, "");
        }
        EXPECT_EQ(test::ReadFile(m_favorites / c.name), expected);
    }
}

TEST_F(FileManagerIcons, ALinkFileThatCannotBeWrittenIsReportedOnceAndStillShowsItsIcon) {
    const std::string before =
        "[Desktop Entry]\nType=Link\nURL=" + m_server.Url("/page.html") + "\nIcon=web\n";
    const fs::path links[] = {m_favorites / "a.desktop", m_favorites / "b.desktop"};
    for (const fs::path& link : links) {
        test::WriteFile(link, before);
        // Removing every write bit makes the rewrite fail with EACCES.
        fs::permissions(link, fs::perms::owner_read | fs::perms::group_read);
    }
    m_settings.AnalyzeHtml = 1;
    m_settings.SaveFaviconURL = 1;
    // With one worker the expected single message names only a.desktop. The failure on b.desktop
    // must add no second message.
    m_settings.Connect = 1;

    const test::UnprivilegedFiles unprivileged;
    const test::JobOutcome outcome = Run();

    EXPECT_EQ(outcome.found, 2);
    EXPECT_EQ(m_messages.Messages(),
              std::vector<std::string>{WriteBackFailureText(links[0].string(), EACCES)});
    for (const fs::path& link : links) {
        SCOPED_TRACE(link);
        EXPECT_EQ(test::ReadFile(link), before);
        // The metadata icon is still set even though the file content stayed unchanged.
        EXPECT_EQ(test::ReadFile(test::PathOfUri(test::ReadCustomIcon(link))), PNG);
    }
}

TEST_F(FileManagerIcons, WithoutAMetadataStoreTheRunSaysSoOnceAndDoesEverythingElse) {
    // GIO settles on its metadata store at first use; this process's never sees a bus.
    const test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // The probe checks that the bus override took effect before the job runs. If this process
    // already reached a store, the assertion stops the case instead of letting it pass.
    const fs::path probe = m_favorites / "probe";
    test::WriteFile(probe, "");
    ASSERT_FALSE(tarn::SetCustomIcon(probe, "/icon.png"))
        << "a metadata store was reached; run this case in a process of its own";
    fs::remove(probe);
    const fs::path png = Shortcut("png.url", "/img/a.png");
    const fs::path ico = Shortcut("ico.url", "/img/b.ico");
    const fs::path link = m_favorites / "link.desktop";
    test::WriteFile(link, "[Desktop Entry]\nType=Link\nURL=" + m_server.Url("/page.html") + "\n");
    m_settings.AnalyzeHtml = 1;
    m_settings.SaveFaviconURL = 1;

    const test::JobOutcome outcome = Run();

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, 3);
    // Three favorites and one link file still produce exactly one message.
    EXPECT_EQ(m_messages.Messages(),
              std::vector<std::string>{"デスクトップのメタデータサービスに接続できないため、"
                                       "ファイルマネージャにアイコンを表示できません。"
                                       "表示せずにアイコンを取得します。"});
    // A stored copy's name is the server host, then @, then the image path with its separators
    // turned into dots, so /img/a.png becomes the host followed by @img.a.png.
    EXPECT_EQ(test::ReadFile(PrivateIconStore() / "127.0.0.1@img.a.png"), PNG);
    EXPECT_EQ(test::ReadFile(PrivateIconStore() / "127.0.0.1@img.b.ico"), ICO);
    // The link file is still rewritten to point at the stored copy, because that step does not
    // need the metadata store.
    EXPECT_EQ(test::ReadFile(link),
              "[Desktop Entry]\nType=Link\nURL=" + m_server.Url("/page.html") +
                  "\nIcon=" + (PrivateIconStore() / "127.0.0.1@img.a.png").string() + "\n");
}

// After a frozen metadata service failed the first favorite, each further one waited for it again.
TEST_F(FileManagerIcons, AFrozenMetadataStoreIsAskedOnceAndTheRunGoesOnWithoutIt) {
    Shortcut("png.url", "/img/a.png");
    Shortcut("ico.url", "/img/b.ico");
    Shortcut("svg.url", "/img/c.svg");
    // One worker, so that no second call is already under way when the first fails.
    m_settings.Connect = 1;
    std::atomic<int> calls{0};
    JobServices services = RealJobServices();
    services.createBrowser = m_world.BrowserFactory();
    services.logFile = m_favorites / "run.log";
    // The wrapper counts every call and forwards the abort flag unchanged to the real setter.
    services.setCustomIcon = [&](const fs::path& file, const fs::path& icon,
                                 const std::atomic<bool>* abort) {
        ++calls;
        return tarn::SetCustomIcon(file, icon, abort);
    };
    // Declared before RunJob, so the frozen service lasts for the whole run.
    const test::FrozenMetadataService frozen;

    const test::JobOutcome outcome = test::RunJob(m_settings, std::move(services));

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, 3);
    // Only one call for three favorites. Once the first call fails, the run stops asking the
    // store.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_messages.Messages(),
              std::vector<std::string>{"デスクトップのメタデータサービスに接続できないため、"
                                       "ファイルマネージャにアイコンを表示できません。"
                                       "表示せずにアイコンを取得します。"});
    // Copies are still stored for all three favorites even without the metadata store.
    for (const char* stored :
         {"127.0.0.1@img.a.png", "127.0.0.1@img.b.ico", "127.0.0.1@img.c.svg"}) {
        EXPECT_TRUE(fs::exists(PrivateIconStore() / stored)) << stored;
    }
}

} // namespace
