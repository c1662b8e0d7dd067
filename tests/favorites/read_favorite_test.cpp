/*
 * Checks that ReadFavorite takes the formats other programs write, and that collecting neither
 * waits on nor reads a FIFO named like a favorite. Each case writes raw bytes to a temp file and
 * reads them back. It then compares the page URL and icon file, where nullopt means the file was
 * not taken as a favorite.
 */
#include "favorites/collect_favorites.h"
#include "favorites/read_favorite.h"
#include "support/planted_fifo.h"
#include "support/recording_message_sink.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Holds embedded zero bytes, so the string is built from it with an explicit length of sizeof
// minus the terminator, not read up to the first zero.
constexpr char UTF16_SHORTCUT[] =
    "\xff\xfe[\0I\0n\0t\0e\0r\0n\0e\0t\0S\0h\0o\0r\0t\0c\0u\0t\0]\0\r\0\n\0"
    "U\0R\0L\0=\0h\0t\0t\0p\0:\0/\0/\0p\0/\0\xe5\x65\r\0\n\0"
    "I\0c\0o\0n\0F\0i\0l\0e\0=\0h\0t\0t\0p\0:\0/\0/\0p\0/\0i\0.\0i\0c\0o\0\r\0\n\0";

// Only the two read values are compared. The stream operator below lets a failed EXPECT_EQ print
// them, or "not a favorite".
struct Values {
    std::string pageUrl;
    std::string iconFile;
    bool operator==(const Values&) const = default;
};

std::ostream& operator<<(std::ostream& out, const std::optional<Values>& values) {
    return values ? out << "{" << values->pageUrl << ", " << values->iconFile << "}"
                  : out << "not a favorite";
}

// Formats that other programs write: each was skipped, counted as not found or misread.
TEST(ReadFavorite, ReadsTheFormatsThatOtherProgramsWrite) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<Values> expected;
    };
    // A lower-case [desktop entry] group is ignored, and only the exactly cased group decides. The
    // key URL[$e] is accepted as the URL. A cut-short UTF-16 file still counts, with empty values.
    const Case cases[] = {
        {"windows-utf16.url", std::string(UTF16_SHORTCUT, sizeof UTF16_SHORTCUT - 1),
         Values{"http://p/\xe6\x97\xa5", "http://p/i.ico"}},
        {"kde.desktop", "[Desktop Entry]\nType=Link\nURL[$e]=https://kde.example/\n",
         Values{"https://kde.example/", ""}},
        {"lower-group-first.desktop",
         "[desktop entry]\nType=Application\nURL=http://wrong/\n"
         "[Desktop Entry]\nType=Link\nURL=http://right/\n",
         Values{"http://right/", ""}},
        {"only-lower-group.desktop", "[desktop entry]\nType=Link\nURL=http://wrong/\n",
         std::nullopt},
        {"broken-utf16.url", std::string("\xff\xfe\x00\xd8", 4), Values{"", ""}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(dir / c.name, c.text);
        const std::optional<Favorite> favorite = ReadFavorite((dir / c.name).string());
        std::optional<Values> values;
        if (favorite) {
            values = Values{favorite->pageUrl, favorite->iconFile};
        }
        EXPECT_EQ(values, c.expected);
    }
}

// A FIFO named like a favorite held the scan for ever, and Abort with it.
TEST(ReadFavorite, AFifoNamedLikeAFavoriteIsNeverWaitedOn) {
    test::TempDir dir;
    const test::RecordingMessageSink messages;
    const test::PlantedFifo linkFile(dir / "x.desktop");
    const test::PlantedFifo shortcut(dir / "y.url");
    tarn::NFileFind finder;

    // Neither FIFO may block this call. The Link file is dropped, since deciding requires reading
    // its Type, while the shortcut is kept on its name alone.
    const std::deque<Favorite> favorites = CollectFavorites(finder, 0, dir.Path().string());

    // A shortcut counts as a favorite without values, as an unreadable one always has.
    ASSERT_EQ(favorites.size(), 1u);
    EXPECT_EQ(favorites[0].path, (dir / "y.url").string());
    // No identity is recorded for a file that was not read.
    EXPECT_FALSE(favorites[0].identity);
    EXPECT_EQ(favorites[0].pageUrl, "");
}

} // namespace
