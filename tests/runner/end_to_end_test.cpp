#include "job/job_status_text.h"
#include "tarn/profile/private_profile.h"
#include "testkit/demo_favorites.h"
#include "testkit/demo_site.h"
#include "testkit/run_child.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a run with the page analysed, found URLs written back and icons stored should make of
// each kind of favorite the demo site offers.
struct Outcome {
    bool obtained;
    bool linkFound; // the analysis found a link, so the URL is written into the shortcut
};

Outcome Expected(DemoKind kind) {
    switch (kind) {
    case DemoKind::AbsoluteLink:
    case DemoKind::RecordedIcon:
    case DemoKind::RelativeLink:
    case DemoKind::SlowSite:
    case DemoKind::SecureSite:
    case DemoKind::BasedIcon:
    case DemoKind::SizedIcons:
    case DemoKind::TouchIcons:
    case DemoKind::MissingBestFit:
    case DemoKind::ScalableIcon:
        return {true, true};
    case DemoKind::Guessed:
    case DemoKind::DeepPage:
        return {true, false};
    case DemoKind::ErrorPage:
    case DemoKind::GifPicture:
        return {false, true};
    case DemoKind::SilentSite:
        return {false, false};
    }
    return {false, false};
}

// "127.0.0.1@icons.abs-s0.ico" for http://127.0.0.1:PORT/icons/abs-s0.ico (or https).
std::string StoredName(const std::string& iconUrl) {
    const std::size_t hostStart = iconUrl.find("://") + 3;
    const std::size_t pathStart = iconUrl.find('/', hostStart);
    const std::string authority = iconUrl.substr(hostStart, pathStart - hostStart);
    std::string path = iconUrl.substr(pathStart + 1);
    std::replace(path.begin(), path.end(), '/', '.');
    return authority.substr(0, authority.find(':')) + "@" + path;
}

std::string StoredBytes(const std::string& iconUrl) {
    const std::string name = StoredName(iconUrl);
    if (name == "localhost@favicon.ico") {
        return DemoSite::IconBytes("root");
    }
    if (name.ends_with(".svg")) {
        return DemoSite::SvgBytes();
    }
    const std::smatch match = [&] {
        std::smatch m;
        std::regex_search(name, m,
                          std::regex(R"(icons\.([\w-]+)\.ico$|guess\.(\w+)\.favicon\.ico$)"));
        return m;
    }();
    return DemoSite::IconBytes(match[1].matched ? match[1].str() : "guess-" + match[2].str());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(EndToEnd, ARunOverTheDemoSiteGetsEveryIconThatCanBeHad) {
    test::TempDir dir;
    DemoSite site(
        {0, std::chrono::milliseconds(0), std::chrono::milliseconds(300), 1, dir / "tls"});
    const fs::path favorites = dir / "home/Favorites";
    const std::vector<DemoFavorite> written =
        WriteDemoFavorites(site, favorites, {24, 3, false, false});

    // A copy of the runner, so that its settings file and log are this test's own.
    const fs::path runner = dir / "qelvari-run";
    fs::copy_file(QELVARI_RUNNER, runner);
    const fs::path output = dir / "icons/";
    fs::create_directories(output);
    test::WriteFile(dir / "qelvari.ini", "[Favicon]\nDefaultFolder=1\nAnalyzeHtml=1\n"
                                         "SaveFaviconURL=1\nUseOutputFolder=1\nOutputFolder=" +
                                             output.string() + "\nCreateLog=1\nConnect=4\n");

    const ChildRun run = RunChild(runner, {},
                                  {{"HOME", (dir / "home").string()},
                                   {"XDG_DATA_DIRS", (dir / "none").string()},
                                   {"XDG_CACHE_HOME", (dir / "cache").string()},
                                   {"QELVARI_LOCK_FOLDER_FOR_TESTING", dir.Path().string()},
                                   {"SSL_CERT_FILE", site.Authority().string()}});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    int found = 0;
    int notFound = 0;
    std::set<std::string> storedUrls;
    for (const DemoFavorite& favorite : written) {
        SCOPED_TRACE(favorite.file.string());
        const Outcome outcome = Expected(favorite.kind);
        (outcome.obtained ? found : notFound) += 1;
        if (outcome.obtained) {
            storedUrls.insert(favorite.iconUrl);
        }
        const std::string iconFile =
            tarn::GetPrivateProfileString("InternetShortcut", "IconFile", "", 8192, favorite.file);
        const std::string iconIndex =
            tarn::GetPrivateProfileString("InternetShortcut", "IconIndex", "", 8192, favorite.file);
        if (outcome.linkFound) {
            EXPECT_EQ(iconFile, favorite.iconUrl);
            EXPECT_EQ(iconIndex, "1");
        } else {
            EXPECT_EQ(iconFile, "");
            EXPECT_EQ(iconIndex, "");
        }
    }
    // Two workers that meet a new icon URL at the same moment both download it into the same
    // file; the one that finds the file held counts a failure, and the first outcome recorded
    // stands for that URL. So the count can fall short of the ideal one, never exceed it.
    const int total = static_cast<int>(written.size());
    std::smatch counted;
    const std::string endLine = Lines(run.output).back();
    ASSERT_TRUE(std::regex_search(endLine, counted, std::regex("取得数：(\\d+)個"))) << endLine;
    const int obtained = std::stoi(counted[1]);
    EXPECT_LE(obtained, found);
    EXPECT_GT(obtained, 0);
    EXPECT_EQ(endLine, EndText(0, obtained, total - obtained, total));
    EXPECT_EQ(found + notFound, total);

    std::set<std::string> storedNames;
    for (const auto& entry : fs::directory_iterator(output)) {
        storedNames.insert(entry.path().filename().string());
    }
    std::set<std::string> expectedNames;
    for (const std::string& url : storedUrls) {
        expectedNames.insert(StoredName(url));
        EXPECT_EQ(test::ReadFile(output / StoredName(url)), StoredBytes(url)) << url;
    }
    EXPECT_EQ(storedNames, expectedNames);

    const std::vector<std::string> log = Lines(test::ReadFile(dir / "qelvari.log"));
    ASSERT_GE(log.size(), 8u);
    EXPECT_TRUE(std::regex_match(
        log.front(), std::regex(R"(# 処理開始しました \[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\])")))
        << log.front();
    EXPECT_TRUE(std::regex_match(
        log.back(), std::regex(R"(# 処理終了しました \[[\d/: ]+\]\(\d\d:\d\d:\d\d\))")))
        << log.back();
    // Every item has a line of its own, whichever worker wrote it.
    const std::string logText = test::ReadFile(dir / "qelvari.log");
    std::map<std::string, int> counts;
    for (const char* prefix : {"FavURL: ", "IconURL: "}) {
        for (std::size_t pos = 0; (pos = logText.find(prefix, pos)) != std::string::npos; ++pos) {
            ++counts[prefix];
        }
        counts[std::string("line ") + prefix] =
            static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
                return line.starts_with(prefix) && line.find(" -> ") == line.rfind(" -> ");
            }));
        EXPECT_EQ(counts[std::string("line ") + prefix], counts[prefix]) << prefix;
    }
    counts["お気に入り"] =
        static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.starts_with("お気に入り");
        }));
    EXPECT_EQ(counts["お気に入り"], 4) << "the four phase lines";
    // Every page is analysed; each icon URL a favorite ends at is tried, and each URL tried is
    // downloaded once, also when several workers meet it at the same moment.
    EXPECT_EQ(counts["FavURL: "], total);
    std::map<std::string, int> attempts;
    for (const std::string& line : log) {
        if (line.starts_with("IconURL: ")) {
            ++attempts[line.substr(9, line.find(" -> ") - 9)];
        }
    }
    for (const DemoFavorite& favorite : written) {
        EXPECT_TRUE(favorite.iconUrl.empty() || attempts.contains(favorite.iconUrl))
            << favorite.iconUrl;
    }
    for (const auto& [url, times] : attempts) {
        EXPECT_EQ(times, 1) << url;
    }
}

TEST(EndToEnd, ARunnerWhoseLockCannotBeTakenEndsWithoutClaimingASecondInstance) {
    test::TempDir dir;
    const fs::path runner = dir / "qelvari-run";
    fs::copy_file(QELVARI_RUNNER, runner);
    test::WriteFile(dir / "qelvari.ini", "[Favicon]\nDefaultFolder=1\nCreateLog=1\n");
    // The lock folder is writable by everyone, so a lock there proves nothing.
    const fs::path lockFolder = dir / "lock";
    fs::create_directories(lockFolder);
    fs::permissions(lockFolder, fs::perms::all);

    const ChildRun run = RunChild(runner, {},
                                  {{"HOME", (dir / "home").string()},
                                   {"QELVARI_LOCK_FOLDER_FOR_TESTING", lockFolder.string()}});
    EXPECT_EQ(run.exitCode, 4) << "3 would claim another instance";
    EXPECT_FALSE(fs::exists(dir / "qelvari.log"));
}

} // namespace
