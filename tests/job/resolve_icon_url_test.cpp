/*
 * Tests NFaviconExchange::ResolveIconUrl on single shortcut files, using a job that is never
 * started and a fake world that supplies page analysis. Resolve makes one call and drains the
 * notification queue. A table of cases then checks the result code, the icon URL handed back, the
 * notifications and that the file's text is unchanged. Two further tests check that a link found
 * in the page is written back into the file, and that a folder or a dangling link named .url
 * counts as a favorite without an icon.
 */
#include "favorites/read_favorite.h"
#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "job_harness.h"
#include "tarn/profile/private_profile.h"
#include "tarn/thread/notification_queue.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using tarn::Notification;
using Notifications = std::vector<Notification>;

constexpr const char* PAGE = "http://page/";
constexpr const char* RECORDED = "http://recorded/f.ico";
constexpr char BINARY[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe[InternetShortcut";

// Copied into the matching settings fields. The cases show analysis off with {0,...}, a recorded
// icon trusted without analysis when the second flag is 0, and no write-back when the third is 0.
struct Flags {
    std::int32_t analyzeHtml;
    std::int32_t analyzeFound;
    std::int32_t saveFaviconUrl;
};

// Resolves one shortcut file with a job that has not been started, as a worker would.
struct Resolution {
    int result;
    std::string iconUrl;
    Notifications notifications;
};

Resolution Resolve(const std::filesystem::path& file, Flags flags, test::FakeWorld& world) {
    FaviconSettings settings;
    settings.AnalyzeHtml = flags.analyzeHtml;
    settings.AnalyzeFound = flags.analyzeFound;
    settings.SaveFaviconURL = flags.saveFaviconUrl;
    tarn::NotificationQueue queue;
    NFaviconExchange job(&queue, &settings, world.Services(file.parent_path() / "qelvari.log"));
    Resolution resolution;
    // Preset to a non-empty value, so the cases show that ResolveIconUrl always sets it, to the
    // empty string when it finds nothing.
    resolution.iconUrl = "left over";
    Favorite favorite = ReadFavorite(file.string()).value();
    resolution.result = job.ResolveIconUrl(favorite, resolution.iconUrl);
    // A zero timeout makes Take return at once, so the loop stops at the first empty poll and
    // collects only what the call queued.
    while (std::optional<Notification> notification = queue.Take(std::chrono::milliseconds(0))) {
        resolution.notifications.push_back(std::move(*notification));
    }
    return resolution;
}

// The expected pair for one page analysis: a begin status carrying PAGE, then an end status
// carrying the result code.
Notifications Analysis(std::intptr_t result) {
    return {Notification(WM_FAVICON_STATUS, STATUS_ANALYZE_BEGIN, PAGE),
            Notification(WM_FAVICON_STATUS, STATUS_ANALYZE_END, result)};
}

TEST(ResolveIconUrl, DecidesFromTheFileAndThePageWithoutTouchingTheFile) {
    const std::string withIcon =
        "[InternetShortcut]\r\nURL=" + std::string(PAGE) + "\r\nIconFile=" + RECORDED + "\r\n";
    const std::string withoutIcon = "[InternetShortcut]\r\nURL=" + std::string(PAGE) + "\r\n";
    // The 12-character prefix plus 9988 characters make a 10000-byte value, longer than the 8191
    // bytes the last case expects to be kept.
    const std::string longIcon = "http://long/" + std::string(10000 - 12, 'x');
    struct Case {
        const char* name;
        std::string text;
        Flags flags;
        std::optional<test::FakeWorld::Page> page;
        int result;
        std::string iconUrl;
        Notifications notifications;
    };
    // The first field is the code the fake analysis reports for PAGE, and the second is the icon
    // URL it finds; 2 is used for a link and 3 for a guess.
    const test::FakeWorld::Page link{2, "http://page/link.ico"};
    const test::FakeWorld::Page guess{3, "http://page/favicon.ico"};
    // Results read as follows: 0 no icon, 1 the recorded IconFile, 2 a link from the page, 3 a
    // guess. A recorded icon survives an analysis that finds nothing. A link holding CR LF is
    // still returned but must not reach the file.
    const Case cases[] = {
        {"analysis off reads only the recorded icon", withIcon, {0, 1, 1}, link, 1, RECORDED, {}},
        {"analysis off without a recorded icon", withoutIcon, {0, 1, 1}, link, 0, "", {}},
        {"recorded icon trusted", withIcon, {1, 0, 1}, link, 1, RECORDED, {}},
        {"recorded icon trusted without a page",
         "[InternetShortcut]\r\nIconFile=" + std::string(RECORDED) + "\r\n",
         {1, 0, 1},
         link,
         1,
         RECORDED,
         {}},
        {"recorded icon kept when the page has none",
         withIcon,
         {1, 1, 1},
         {},
         1,
         RECORDED,
         Analysis(0)},
        {"guess replaces the recorded icon for this run",
         withIcon,
         {1, 1, 1},
         guess,
         3,
         guess.iconUrl,
         Analysis(3)},
        {"link found but not to be saved",
         withoutIcon,
         {1, 1, 0},
         link,
         2,
         link.iconUrl,
         Analysis(2)},
        {"link with a line break is not written",
         withoutIcon,
         {1, 1, 1},
         test::FakeWorld::Page{2, "http://page/a\r\nURL=http://evil/"},
         2,
         "http://page/a\r\nURL=http://evil/",
         Analysis(2)},
        {"no page without a URL value",
         "[InternetShortcut]\r\nURL=\r\n",
         {1, 1, 1},
         link,
         0,
         "",
         {}},
        {"no section", "[Other]\r\nURL=http://page/\r\nIconFile=x\r\n", {1, 1, 1}, link, 0, "", {}},
        {"names in any case",
         "[internetshortcut]\r\nurl=" + std::string(PAGE) + "\r\nICONFILE=" + RECORDED + "\r\n",
         {1, 0, 1},
         link,
         1,
         RECORDED,
         {}},
        {"binary file", std::string(BINARY, sizeof BINARY - 1), {1, 1, 1}, link, 0, "", {}},
        {"long recorded icon cut at 8191 bytes",
         "[InternetShortcut]\r\nIconFile=" + longIcon + "\r\n",
         {0, 0, 1},
         link,
         1,
         longIcon.substr(0, 8191),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::FakeWorld world;
        // Cases without a page leave PAGE unknown to the fake world.
        if (c.page) {
            world.pages[PAGE] = *c.page;
        }
        const std::filesystem::path file = dir / "favorite.url";
        test::WriteFile(file, c.text);

        const Resolution resolution = Resolve(file, c.flags, world);

        EXPECT_EQ(resolution.result, c.result);
        EXPECT_EQ(resolution.iconUrl, c.iconUrl);
        EXPECT_EQ(resolution.notifications, c.notifications);
        // Every case must leave the file exactly as written, even when a link is found and saving
        // is on.
        EXPECT_EQ(test::ReadFile(file), c.text);
    }
}

TEST(ResolveIconUrl, WritesALinkFoundInThePageBackIntoTheFile) {
    test::TempDir dir;
    test::FakeWorld world;
    world.pages[PAGE] = {2, "http://page/img/icon.ico"};
    const std::filesystem::path file = dir / "favorite.url";
    test::WriteFile(file, "[DEFAULT]\r\nBASEURL=http://page/\r\n[InternetShortcut]\r\nURL=" +
                              std::string(PAGE) + "\r\nIconFile=" + RECORDED + "\r\n");

    const Resolution resolution = Resolve(file, {1, 1, 1}, world);

    EXPECT_EQ(resolution.result, 2);
    EXPECT_EQ(resolution.iconUrl, "http://page/img/icon.ico");
    // The recorded IconFile is replaced in place and IconIndex=1 is appended after it, while the
    // DEFAULT section stays as it was.
    EXPECT_EQ(test::ReadFile(file),
              "[DEFAULT]\r\nBASEURL=http://page/\r\n[InternetShortcut]\r\nURL=" +
                  std::string(PAGE) + "\r\nIconFile=http://page/img/icon.ico\r\nIconIndex=1\r\n");
}

TEST(ResolveIconUrl, UnreadableShortcutIsAFavoriteWithoutIcon) {
    test::TempDir dir;
    test::FakeWorld world;
    world.pages[PAGE] = {2, "http://page/img/icon.ico"};
    // A directory and a dangling symlink both carry the .url name but cannot be read as a file.
    const std::filesystem::path folder = dir / "links.url";
    std::filesystem::create_directories(folder);
    const std::filesystem::path dangling = dir / "gone.url";
    std::filesystem::create_symlink(dir / "missing-target.url", dangling);
    for (const std::filesystem::path& file : {folder, dangling}) {
        SCOPED_TRACE(file.string());
        const Resolution resolution = Resolve(file, {1, 1, 1}, world);
        EXPECT_EQ(resolution.result, 0);
        EXPECT_EQ(resolution.iconUrl, "");
        EXPECT_TRUE(resolution.notifications.empty());
    }
    // Resolving must neither remove the folder nor create the symlink's target.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-target.url"));
}

} // namespace
