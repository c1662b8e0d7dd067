/*
 * Checks the image test on the first bytes of several file kinds, then the file-reading form on
 * files that exist, a file that does not, and a FIFO planted at the icon's name.
 */
#include "job/drawable_image.h"
#include "support/planted_fifo.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::string_literals;

// A bitmap's file header followed by the size of the header after it.
std::string Bitmap(char infoHeaderSize) {
    // The s suffix keeps the zero bytes. So the result is exactly "BM", twelve zero bytes, the one
    // size byte, three zero bytes, then text.
    return "BM"s + std::string(12, '\0') + infoHeaderSize + "\0\0\0"s + "pixels";
}

TEST(DrawableImage, OffersOnlyWhatAFileManagerDraws) {
    struct Case {
        std::string name;
        std::string head;
        bool drawable;
    };
    // The refused cases sit close to accepted ones. "BMW" text shares the bitmap's two letters,
    // "<svgfoo/>" runs the tag name on, and the HTML page holds an svg element inside it. The
    // prologue case shows that a byte-order mark, spaces, an XML declaration, a comment and a
    // doctype may all come before the svg tag.
    const Case cases[] = {
        {"ico", "\0\0\1\0\1\0\x10\x10"s, true},
        {"png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, true},
        {"jpeg", "\xff\xd8\xff\xe0\0\x10JFIF"s, true},
        {"bmp", Bitmap(40), true},
        {"os/2 bmp", Bitmap(12), true},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"svg after prologue",
         "\xef\xbb\xbf  <?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
         "<!DOCTYPE svg>\n<svg\nviewBox=\"0 0 1 1\"></svg>",
         true},
        {"cursor", "\0\0\2\0\1\0"s, false},
        {"gif", "GIF89a\1\0\1\0", false},
        {"text starting with BM", "BMW cars and more text", false},
        {"html", "<!DOCTYPE html><html><svg></svg></html>", false},
        {"svg-like element", "<svgfoo/>", false},
        {"xml that is no svg", "<?xml version=\"1.0\"?><rss/>", false},
        {"plain text", "favicon", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDrawableImage(c.head), c.drawable);
    }
}

TEST(DrawableImage, ReadsTheStartOfAFileAndRefusesAMissingOne) {
    test::TempDir dir;
    // The ending of the file name does not decide: page.ico holding HTML is refused, and a missing
    // file is refused rather than reported as an error.
    test::WriteFile(dir / "icon.png", "\x89PNG\r\n\x1a\n" + std::string(10000, 'p'));
    test::WriteFile(dir / "page.ico", "<html></html>");
    EXPECT_TRUE(HoldsDrawableImage(dir / "icon.png"));
    EXPECT_FALSE(HoldsDrawableImage(dir / "page.ico"));
    EXPECT_FALSE(HoldsDrawableImage(dir / "missing.ico"));
}

// A stored icon's name in a shared output folder may hold a FIFO; the check refuses it instead of
// waiting for a writer that never comes.
TEST(DrawableImage, FifoAtTheIconsNameIsRefusedWithoutWaiting) {
    test::TempDir dir;
    std::future<bool> holds;
    const test::PlantedFifo fifo(dir / "icon.png");

    // The check runs on its own thread, so an open that blocked would show up as the five-second
    // timeout below and not as a hung test.
    holds = std::async(std::launch::async, [&] { return HoldsDrawableImage(dir / "icon.png"); });

    ASSERT_EQ(holds.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(holds.get());
}

} // namespace
