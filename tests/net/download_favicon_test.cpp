/*
 * Tests IconFileName and DownloadFavicon against a local HTTP server and against BarePort ports
 * that refuse or never answer. Each download test registers its handlers before Start, then calls
 * DownloadFavicon with a URL, a saving flag of 1 or 0, and a folder. It checks both the returned
 * bool and what the folder holds afterwards: the stored icon, an earlier file left untouched, or
 * nothing at all. The cases cover sniffing of the first block, error statuses, a file held open by
 * a concurrent download, symbolic links, and bodies that break off or never end.
 */
#include "net/download_favicon.h"
#include "support/bare_port.h"
#include "support/short_http_timeouts.h"
#include "tarn/http/http_client.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// The host part of the server's URLs, so IconFileName with it gives the same name DownloadFavicon
// stores under.
constexpr const char* HOST = "127.0.0.1";

// An icon of the given size in the ICO format, which starts with a zero byte.
std::string Ico(std::size_t size) {
    // The length argument keeps the embedded zero bytes, which a plain C string literal would cut
    // at the first one.
    std::string icon("\0\0\1\0\1\0", 6);
    // Pads with 'i' up to the size, so Ico(100) is the six header bytes followed by 94 'i'
    // characters.
    icon.resize(size, 'i');
    return icon.substr(0, size);
}

void Serve(test::LocalHttpServer& server, const std::string& pattern, const std::string& body,
           int status = 200, const std::string& contentType = "application/octet-stream") {
    // The lambda copies body, status and type, so the handler still has them after the caller's
    // strings are gone.
    server.Server().Get(
        pattern, [body, status, contentType](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, contentType);
        });
}

bool IsEmptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::is_empty(folder);
}

TEST(IconFileName, JoinsFolderHostAndPathWithDots) {
    struct Case {
        std::string folder;
        std::string host;
        std::string object;
        std::string expected;
    };
    const Case cases[] = {
        {"/out/", "HOST", "/favicon.ico", "/out/HOST@favicon.ico"},
        {"/out/", "HOST", "/img/fav.ico", "/out/HOST@img.fav.ico"},
        {"/out/", "HOST", "/a/b.ico", "/out/HOST@a.b.ico"},
        {"/out/", "HOST", "/f.ico?v=2", "/out/HOST@f.ico?v=2"},
        {"/out/", "HOST", "/a.b/c?d=/e", "/out/HOST@a.b.c?d=.e"},
        {"/out/", "HOST", "/", "/out/HOST@"},
        {"/out/", "HOST", "", "/out/HOST@"},
        {"/out", "HOST", "/favicon.ico", "/out/HOST@favicon.ico"},
        {"", "HOST", "/favicon.ico", "HOST@favicon.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.object);
        EXPECT_EQ(IconFileName(c.folder, c.host, c.object), c.expected);
    }
}

TEST(DownloadFavicon, StoresIconsAndRejectsPagesGifsAndErrorStatusesSavingOrNot) {
    struct Case {
        std::string object; // path and query of the icon URL
        std::string body;
        int status;
        bool saving;
        bool result;
        std::string stored; // the file left in the folder, if any
        std::string contentType = "application/octet-stream";
    };
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>Logo</title></svg>";
    const std::string svgWithProlog = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
                                      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x\">\n" +
                                      svg;
    const std::string htmlPage = "<!DOCTYPE html>\n<html><head><title>404</title></head></html>";
    const std::string png = "\x89PNG\r\n\x1A\n" + std::string(100, 'p');
    const std::string gif = "GIF89a" + std::string(100, 'g');
    // With saving off, a true result still leaves the folder empty; the second case shows this for
    // the same icon that the first stores.
    const Case cases[] = {
        {"/favicon.ico", Ico(tarn::HTTP_BLOCK_SIZE), 200, true, true, "127.0.0.1@favicon.ico"},
        {"/favicon.ico", Ico(tarn::HTTP_BLOCK_SIZE), 200, false, true, ""},
        {"/big.ico", Ico(10000), 200, true, true, "127.0.0.1@big.ico"},
        {"/one.ico", std::string(1, '\0'), 200, true, true, "127.0.0.1@one.ico"},
        {"/icon.png", png, 200, true, true, "127.0.0.1@icon.png"},
        {"/a/b.ico", Ico(100), 200, true, true, "127.0.0.1@a.b.ico"},
        {"/f.ico?v=2", Ico(100), 200, true, true, "127.0.0.1@f.ico?v=2"},
        {"/missing.ico", htmlPage, 404, true, false, ""},
        {"/missing.ico", htmlPage, 404, false, false, ""},
        // An error status is no icon, even with an icon's bytes.
        {"/gone.ico", Ico(100), 404, true, false, ""},
        {"/gone.ico", Ico(100), 404, false, false, ""},
        {"/server-error.ico", Ico(100), 500, false, false, ""},
        {"/anim.gif", gif, 200, true, false, ""},
        {"/anim.gif", gif, 200, false, false, ""},
        // A scalable picture is an image although its text holds words of a page.
        {"/logo.svg", svg, 200, true, true, "127.0.0.1@logo.svg"},
        {"/logo.svg", svg, 200, false, true, ""},
        {"/prolog.svg", svgWithProlog, 200, true, true, "127.0.0.1@prolog.svg"},
        {"/typed.svg", "<title>x</title><svg/>", 200, true, true, "127.0.0.1@typed.svg",
         "image/svg+xml; charset=utf-8"},
        {"/svg-in-page", "<html><head><title>x</title></head><body><svg></svg>", 200, true, false,
         ""},
        {"/svgx", "<svgx><title>x</title></svgx>", 200, false, false, ""},
        {"/word0", "xx<HEAD>", 200, true, false, ""},
        {"/word1", "xx<!DocType html>", 200, true, false, ""},
        {"/word2", "xx<TITLE>", 200, true, false, ""},
        {"/word3", "xx<Meta charset=utf-8>", 200, true, false, ""},
        {"/word4", "xx<BODY>", 200, true, false, ""},
        {"/word5", "xxGIF87a", 200, true, false, ""},
        // Only the start of the first block, up to a zero byte, is examined.
        {"/late-word", std::string(2048, 'a') + "<html><head>", 200, true, true,
         "127.0.0.1@late-word"},
        {"/after-zero", std::string(1, '\0') + "<html><head><body>", 200, true, true,
         "127.0.0.1@after-zero"},
        {"/second-block", Ico(tarn::HTTP_BLOCK_SIZE) + "<html><head>", 200, true, true,
         "127.0.0.1@second-block"},
        {"/empty.ico", "", 200, true, false, ""},
        {"/empty.ico", "", 200, false, false, ""},
    };
    test::LocalHttpServer server;
    for (const Case& c : cases) {
        // The route is the path without its query, because the server matches routes on the path
        // alone, so "/f.ico?v=2" is served at "/f.ico".
        Serve(server, c.object.substr(0, c.object.find('?')), c.body, c.status, c.contentType);
    }
    server.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object + (c.saving ? " saving" : " not saving"));
        // A fresh folder for each case, so a file left by an earlier case cannot pass or fail this
        // one.
        test::TempDir dir;
        EXPECT_EQ(DownloadFavicon(server.Url(c.object), c.saving ? 1 : 0, dir.Path().string()),
                  c.result);
        // An empty stored name means nothing may remain, not even a partly written file.
        if (c.stored.empty()) {
            EXPECT_TRUE(IsEmptyFolder(dir.Path()));
        } else {
            EXPECT_EQ(test::ReadFile(dir / c.stored), c.body);
        }
    }
}

TEST(DownloadFavicon, OverwritesAnExistingFile) {
    test::LocalHttpServer server;
    Serve(server, "/favicon.ico", Ico(100));
    server.Start();
    test::TempDir dir;
    const std::string file = IconFileName(dir.Path().string(), HOST, "/favicon.ico");
    test::WriteFile(file, Ico(10000));
    EXPECT_TRUE(DownloadFavicon(server.Url("/favicon.ico"), 1, dir.Path().string()));
    EXPECT_EQ(test::ReadFile(file), Ico(100));
}

TEST(DownloadFavicon, FileHeldOpenByAnotherDownloadMakesTheSecondFail) {
    test::LocalHttpServer server;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Ten bytes past one block, so the body needs a second write that the handler holds back.
    const std::string slowIcon = Ico(tarn::HTTP_BLOCK_SIZE + 10);
    // Hands over one full block, then holds the rest back until released.
    server.Server().Get(
        R"(/a/b\.ico)", [&slowIcon, released](const httplib::Request&, httplib::Response& res) {
            // The first call writes exactly one block and returns that write's result. The next
            // call blocks until released, then writes the rest and ends the response.
            res.set_chunked_content_provider(
                "image/x-icon", [&slowIcon, released](std::size_t offset, httplib::DataSink& sink) {
                    if (offset == 0) {
                        return sink.write(slowIcon.data(), tarn::HTTP_BLOCK_SIZE);
                    }
                    released.wait();
                    sink.write(slowIcon.data() + offset, slowIcon.size() - offset);
                    sink.done();
                    return true;
                });
        });
    // Another URL for the same file name.
    Serve(server, R"(/a\.b\.ico)", Ico(100));
    server.Start();
    test::TempDir dir;
    const std::string folder = dir.Path().string();
    // Runs on its own thread, so this test can start the second download while the first is still
    // waiting on the server.
    auto first = std::async(std::launch::async,
                            [&] { return DownloadFavicon(server.Url("/a/b.ico"), 1, folder); });
    const std::filesystem::path file = IconFileName(folder, HOST, "/a/b.ico");
    // The first block has landed in the file that is not yet in place.
    const auto firstBlockWritten = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.file_size() == tarn::HTTP_BLOCK_SIZE) {
                return true;
            }
        }
        return false;
    };
    // The ten-second deadline ends the polling if the block never lands, so the test fails instead
    // of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!firstBlockWritten() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Must fail while the first download holds the shared name.
    EXPECT_FALSE(DownloadFavicon(server.Url("/a.b.ico"), 1, folder));
    // Released before first.get(), because the server's handler waits on this and the first
    // download could otherwise never finish.
    release.set_value();
    EXPECT_TRUE(first.get());
    EXPECT_EQ(test::ReadFile(file), slowIcon);
}

TEST(DownloadFavicon, EmptyOutputFolderStoresInTheCurrentFolder) {
    test::LocalHttpServer server;
    Serve(server, "/favicon.ico", Ico(100));
    server.Start();
    test::TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory is restored right after the call and before any check, so later tests
    // see the previous one.
    std::filesystem::current_path(dir.Path());
    const bool result = DownloadFavicon(server.Url("/favicon.ico"), 1, "");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(result);
    EXPECT_EQ(test::ReadFile(dir / "127.0.0.1@favicon.ico"), Ico(100));
}

TEST(DownloadFavicon, FailsWhenTheFileCannotBeCreated) {
    test::LocalHttpServer server;
    Serve(server, "/favicon.ico", Ico(100));
    server.Start();
    test::TempDir dir;
    // The target folder does not exist, yet the server still sees one request, and nothing is
    // created beside it.
    EXPECT_FALSE(DownloadFavicon(server.Url("/favicon.ico"), 1, (dir / "missing").string()));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(IsEmptyFolder(dir.Path()));
}

TEST(DownloadFavicon, OtherSchemesFailWithoutConnecting) {
    const test::ShortHttpTimeouts timeouts;
    test::BarePort port(test::BarePort::Mode::Silent);
    // Swaps "http" for "ftp" and keeps the rest of the address, so the URL names a port that is
    // really listening.
    const std::string urls[] = {"ftp" + port.Url("/favicon.ico").substr(4), "not a url", ""};
    test::TempDir dir;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(DownloadFavicon(url, 1, dir.Path().string()));
        EXPECT_FALSE(DownloadFavicon(url, 0, dir.Path().string()));
    }
    // Since the Silent port listens, any connection attempt would be waiting here, so false shows
    // that none was made.
    EXPECT_FALSE(port.TakeConnection());
    EXPECT_TRUE(IsEmptyFolder(dir.Path()));
}

TEST(DownloadFavicon, FailsWhenTheServerRefusesOrNeverAnswers) {
    const test::ShortHttpTimeouts timeouts;
    const test::BarePort refusing(test::BarePort::Mode::Refusing);
    const test::BarePort silent(test::BarePort::Mode::Silent);
    test::TempDir dir;
    // One port is not listening and the other queues connections that are never answered; both
    // must fail and store nothing.
    for (const std::string& url : {refusing.Url("/favicon.ico"), silent.Url("/favicon.ico")}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(DownloadFavicon(url, 1, dir.Path().string()));
    }
    EXPECT_TRUE(IsEmptyFolder(dir.Path()));
}

TEST(DownloadFavicon, EndlessIconFailsAtTheCap) {
    test::LocalHttpServer server;
    server.ServeEndless("/endless.ico", "image/x-icon", Ico(64 * 1024));
    server.Start();
    test::TempDir dir;
    // Fails whether or not saving is on, and leaves no file behind.
    EXPECT_FALSE(DownloadFavicon(server.Url("/endless.ico"), 0, dir.Path().string()));
    EXPECT_FALSE(DownloadFavicon(server.Url("/endless.ico"), 1, dir.Path().string()));
    EXPECT_TRUE(IsEmptyFolder(dir.Path()));
}

TEST(DownloadFavicon, AFailedDownloadKeepsTheIconStoredBeforeAndLeavesNothing) {
    test::LocalHttpServer server;
    // One full block, then the connection breaks.
    server.Server().Get("/broken.ico", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "image/x-icon", [](std::size_t offset, httplib::DataSink& sink) {
                const std::string block = Ico(tarn::HTTP_BLOCK_SIZE);
                // Returns true only for the first call; returning false on the next one cuts the
                // response off after a single block.
                return offset == 0 && sink.write(block.data(), block.size());
            });
    });
    server.ServeEndless("/endless.ico", "image/x-icon", Ico(64 * 1024));
    Serve(server, "/page.ico", "<html><head><title>404</title></head></html>", 404);
    server.Start();
    const std::string earlier = "the icon stored by an earlier run";
    // Each failure path gets its own folder holding an earlier file at the icon's name.
    for (const char* path : {"/broken.ico", "/endless.ico", "/page.ico"}) {
        SCOPED_TRACE(path);
        test::TempDir dir;
        const std::string file = IconFileName(dir.Path().string(), HOST, path);
        test::WriteFile(file, earlier);
        EXPECT_FALSE(DownloadFavicon(server.Url(path), 1, dir.Path().string()));
        EXPECT_EQ(test::ReadFile(file), earlier);
        // Exactly one entry, the earlier file, so no partly written file was left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "a partial file was left";
    }
}

TEST(DownloadFavicon, ReplacesASymbolicLinkAtTheNameInsteadOfFollowingIt) {
    test::LocalHttpServer server;
    Serve(server, "/favicon.ico", Ico(100));
    server.Start();
    test::TempDir dir;
    const std::filesystem::path victim = dir / "victim";
    test::WriteFile(victim, "not the program's to change");
    std::filesystem::create_directory(dir / "icons");
    const std::string file = IconFileName((dir / "icons").string(), HOST, "/favicon.ico");
    // The icon's name is a link to a file outside the icon folder, and the download must replace
    // the link with a regular file rather than write through it.
    std::filesystem::create_symlink(victim, file);
    EXPECT_TRUE(DownloadFavicon(server.Url("/favicon.ico"), 1, (dir / "icons").string()));
    EXPECT_EQ(test::ReadFile(victim), "not the program's to change");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(test::ReadFile(file), Ico(100));
}

} // namespace
