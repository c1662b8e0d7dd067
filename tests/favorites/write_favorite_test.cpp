/*
 * Tests the icon write-back. WriteLinkFileIcon and WriteShortcutIconUrl must refuse with errno
 * ESTALE when the file at the favorite's path is no longer the one read, and must then leave both
 * that path and every other file untouched. Otherwise they add the icon in the encoding and group
 * the file was read in. Read and Write pick the reader's result and the writer by the favorite's
 * kind, so each case runs for both shortcuts and Link files.
 */
#include "favorites/read_favorite.h"
#include "favorites/write_favorite.h"
#include "testkit/temp_dir.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string SHORTCUT = "[InternetShortcut]\r\nURL=http://page/\r\n";
const std::string LINK_FILE = "[Desktop Entry]\nType=Link\nURL=http://page/\n";
const std::string VICTIM = "alias ls='ls --color'\n";

Favorite Read(const fs::path& file) {
    // value() throws when the file is not read as a favorite, so a broken setup surfaces at once.
    return ReadFavorite(file.string()).value();
}

bool Write(Favorite& favorite) {
    return favorite.kind == FavoriteKind::LinkFile
               ? WriteLinkFileIcon(favorite, "/icons/page.png")
               : WriteShortcutIconUrl(favorite, "http://page/icon.ico");
}

// Between the scan and the write-back another user, who may write the favorites folder, swapped
// the favorite for a link to one of the victim's files: the run appended a section and a line
// the page chose to that file. Nothing that changed since it was read is written.
TEST(WriteFavorite, AFavoriteChangedSinceItWasReadIsNotWritten) {
    struct Change {
        const char* name;
        std::function<void(const fs::path& favorite, const fs::path& victim)> make;
    };
    // The path is replaced by a symlink, a symlink is repointed, the file is renamed over or
    // edited in place, a hard link is added before an edit, or the file is removed. Each case is
    // run against a favorite read just before.
    const Change changes[] = {
        {"swapped for a link to another file",
         [](const fs::path& favorite, const fs::path& victim) {
             fs::remove(favorite);
             fs::create_symlink(victim, favorite);
         }},
        {"its link pointed at another file",
         [](const fs::path& favorite, const fs::path& victim) {
             const fs::path target = fs::read_symlink(favorite);
             fs::remove(favorite);
             fs::create_symlink(victim, favorite);
             fs::remove(target);
         }},
        {"replaced by another file",
         [](const fs::path& favorite, const fs::path&) {
             test::WriteFile(favorite.string() + ".new", "[InternetShortcut]\r\nURL=http://x/\r\n");
             fs::rename(favorite.string() + ".new", favorite);
         }},
        {"edited in place by another program",
         [](const fs::path& favorite, const fs::path&) {
             test::WriteFile(favorite, test::ReadFile(favorite) + "; a note\n");
         }},
        {"hard-linked and edited",
         [](const fs::path& favorite, const fs::path& victim) {
             fs::create_hard_link(favorite, victim.string() + ".link");
             test::WriteFile(favorite, test::ReadFile(favorite) + "; a note\n");
         }},
        {"removed", [](const fs::path& favorite, const fs::path&) { fs::remove(favorite); }},
    };
    for (const bool linkFile : {false, true}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.name) + (linkFile ? ", Link file" : ", shortcut"));
            test::TempDir dir;
            const fs::path victim = dir / "bashrc";
            test::WriteFile(victim, VICTIM);
            const fs::path favorite = dir / (linkFile ? "page.desktop" : "page.url");
            // Only this change needs the favorite to start as a symlink to a real file.
            if (std::string(change.name) == "its link pointed at another file") {
                test::WriteFile(dir / "real", linkFile ? LINK_FILE : SHORTCUT);
                fs::create_symlink(dir / "real", favorite);
            } else {
                test::WriteFile(favorite, linkFile ? LINK_FILE : SHORTCUT);
            }
            Favorite read = Read(favorite);
            change.make(favorite, victim);
            // Snapshot of the path after the change, empty if removed, so the check can show the
            // failed write altered nothing.
            const std::string after = fs::exists(favorite) ? test::ReadFile(favorite) : "";

            // Cleared so that ESTALE can only have come from the write itself.
            errno = 0;
            EXPECT_FALSE(Write(read));
            EXPECT_EQ(errno, ESTALE);
            EXPECT_EQ(test::ReadFile(victim), VICTIM);
            EXPECT_EQ(fs::exists(favorite) ? test::ReadFile(favorite) : "", after);
        }
    }
}

TEST(WriteFavorite, EachWriteOfTheRunFindsTheFileAsTheLastOneLeftIt) {
    test::TempDir dir;
    const fs::path file = dir / "page.url";
    test::WriteFile(file, SHORTCUT);
    Favorite favorite = Read(file);

    EXPECT_TRUE(WriteShortcutIconUrl(favorite, "http://page/first.ico"));
    EXPECT_TRUE(WriteShortcutIconUrl(favorite, "http://page/second.ico"));

    // The second write succeeds and its IconFile replaces the first rather than adding lines, so
    // each write must record the file as it left it.
    EXPECT_EQ(test::ReadFile(file),
              SHORTCUT + "IconFile=http://page/second.ico\r\nIconIndex=1\r\n");
}

// Formats other programs write: a UTF-16 shortcut came back as bytes no reader expects, Icon
// landed in a group that differs only in case, and a localized Icon kept showing the old picture.
TEST(WriteFavorite, WritesBackInTheFormatTheFileWasRead) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // Puts a byte-order mark first and follows each ASCII byte with a zero byte, the little-endian
    // UTF-16 form of ASCII text.
    const auto utf16 = [](std::string_view ascii) {
        std::string bytes = "\xff\xfe";
        for (const char c : ascii) {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    };
    // Icon is appended to the exactly cased group while the lower-case group's Icon is left as it
    // was. Every localized Icon[...] key gets the new value, along with the plain Icon key.
    const Case cases[] = {
        {"windows.url", utf16(SHORTCUT),
         utf16(SHORTCUT + "IconFile=http://page/icon.ico\r\nIconIndex=1\r\n")},
        {"lower-group.desktop",
         "[desktop entry]\nIcon=old\n[Desktop Entry]\nType=Link\nURL=http://page/\n",
         "[desktop entry]\nIcon=old\n[Desktop Entry]\nType=Link\nURL=http://page/\n"
         "Icon=/icons/page.png\n"},
        {"localized.desktop", LINK_FILE + "Icon=old\nIcon[ja]=old-ja\nIcon[de_DE]=old-de\n",
         LINK_FILE +
             "Icon=/icons/page.png\nIcon[ja]=/icons/page.png\nIcon[de_DE]=/icons/page.png\n"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(dir / c.name, c.before);
        Favorite favorite = Read(dir / c.name);

        EXPECT_TRUE(Write(favorite));

        EXPECT_EQ(test::ReadFile(dir / c.name), c.after);
    }
}

} // namespace
