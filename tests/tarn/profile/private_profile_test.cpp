/*
 * Checks GetPrivateProfileString, GetPrivateProfileInt and WritePrivateProfileString on INI-style
 * files. Reads must follow the platform's rules for sections, case, blanks, quotes, comments and
 * buffer size. Writes must change only the value's bytes, refuse input that would add lines,
 * follow symbolic links, keep mode, owner and hard links, and leave read-only files alone. A write
 * that fails part-way must leave the old file whole with no temporary file behind, and bad files
 * read as the default and are never damaged.
 */
#include "tarn/profile/private_profile.h"
#include "testkit/temp_dir.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Buffer size in bytes for reads; a value comes back at most one byte shorter, 8191 here.
constexpr std::size_t BUFFER = 8192;

TEST(PrivateProfileRead, FindsValuesTheWayThePlatformDoes) {
    test::TempDir dir;
    const fs::path file = dir / "a.url";
    test::WriteFile(file, "\xEF\xBB\xBF; comment=ignored\r\n"
                          "[InternetShortcut]\r\n"
                          "  URL = http://example.com/  \r\n"
                          "iconfile=http://example.com/first.ico\r\n"
                          "ICONFILE=http://example.com/second.ico\r\n"
                          "# Hidden=1\r\n"
                          "Empty=\r\n"
                          "Quoted = \"  kept blanks \" \r\n"
                          "QuotedEmpty=\"\"\r\n"
                          "OneQuote=\"\r\n"
                          "Unpaired=\"open\r\n"
                          "Inner=a \"b\"\r\n"
                          "\r\n"
                          "[internetshortcut]\r\n"
                          "Late=never read\r\n"
                          "[Other]\n"
                          "Key=other\n");
    struct Case {
        std::string section;
        std::string key;
        std::string expected;
    };
    // Traced: section and key match regardless of case; blanks around key and value are trimmed;
    // the first of two IconFile lines wins; a value wrapped in a pair of quotes loses them and
    // keeps its inner blanks, while a lone or unpaired quote stays; a # line and a ; line give no
    // key; a second section of the same name is never read, so Late gives the default.
    const Case cases[] = {
        {"InternetShortcut", "URL", "http://example.com/"},
        {"INTERNETSHORTCUT", "url", "http://example.com/"},
        {"InternetShortcut", "IconFile", "http://example.com/first.ico"},
        {"InternetShortcut", "Empty", ""},
        {"InternetShortcut", "Quoted", "  kept blanks "},
        {"InternetShortcut", "QuotedEmpty", ""},
        {"InternetShortcut", "OneQuote", "\""},
        {"InternetShortcut", "Unpaired", "\"open"},
        {"InternetShortcut", "Inner", "a \"b\""},
        {"InternetShortcut", "Hidden", "default"},
        {"InternetShortcut", "Late", "default"},
        {"InternetShortcut", "comment", "default"},
        {"Other", "key", "other"},
        {"Missing", "Key", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key);
        EXPECT_EQ(tarn::GetPrivateProfileString(c.section, c.key, "default", BUFFER, file),
                  c.expected);
    }
}

TEST(PrivateProfileRead, CutsAValueToTheBufferSizeLessOne) {
    test::TempDir dir;
    const fs::path file = dir / "a.url";
    // One value of 10000 bytes, longer than any buffer used below.
    test::WriteFile(file, "[S]\nIconFile=" + std::string(10000, 'x') + "\n");
    // With the 8192 buffer the 10000 bytes come back as 8191, with 261 as 260; a missing key's
    // default is cut the same way, abcdef in 4 bytes giving abc.
    EXPECT_EQ(tarn::GetPrivateProfileString("S", "IconFile", "", BUFFER, file).size(), 8191u);
    EXPECT_EQ(tarn::GetPrivateProfileString("S", "IconFile", "", 261, file).size(), 260u);
    EXPECT_EQ(tarn::GetPrivateProfileString("S", "Missing", "abcdef", 4, file), "abc");
}

TEST(PrivateProfileRead, ParsesIntegersLikeThePlatform) {
    test::TempDir dir;
    const fs::path file = dir / "s.ini";
    test::WriteFile(file, "[Favicon]\nA=42\nB=-5\nC=+7\nD=12abc\nE=abc\nF=\nG= 8 \n");
    struct Case {
        std::string key;
        std::int32_t expected;
    };
    // Parsing stops at the first non-digit, so 12abc gives 12 and abc gives 0; an empty value
    // gives the default 99, as a missing key does, and blanks around 8 are skipped.
    const Case cases[] = {{"A", 42}, {"B", -5}, {"C", 7}, {"D", 12},
                          {"E", 0},  {"F", 99}, {"G", 8}, {"Missing", 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(tarn::GetPrivateProfileInt("Favicon", c.key, 99, file), c.expected);
    }
    // A file that does not exist gives the default too.
    EXPECT_EQ(tarn::GetPrivateProfileInt("Favicon", "A", 99, dir / "none.ini"), 99);
}

TEST(PrivateProfileWrite, ChangesOnlyTheBytesOfTheValue) {
    struct Case {
        std::string name;
        std::string before;
        std::string key;
        std::string value;
        std::string after;
    };
    // An existing key, matched regardless of case, has only its value replaced, keeping the
    // spelling IconFile and the CRLF ends; a new key goes after the section's last non-blank line,
    // before the blank one; a last line without an end gets one first; a missing section is added
    // at the end with LF ends; a missing file is created.
    const Case cases[] = {
        {"replace in place, CRLF kept",
         "; c\r\n[InternetShortcut]\r\nURL=http://a/\r\nIconFile=old\r\nX=1\r\n", "iconfile",
         "http://a/new.ico",
         "; c\r\n[InternetShortcut]\r\nURL=http://a/\r\nIconFile=http://a/new.ico\r\nX=1\r\n"},
        {"add after the last line of the section",
         "[InternetShortcut]\r\nURL=u\r\n\r\n[Other]\r\nK=v\r\n", "IconIndex", "1",
         "[InternetShortcut]\r\nURL=u\r\nIconIndex=1\r\n\r\n[Other]\r\nK=v\r\n"},
        {"add to a last line without line end", "[InternetShortcut]\nURL=u", "IconIndex", "1",
         "[InternetShortcut]\nURL=u\nIconIndex=1\n"},
        {"add the section", "\xEF\xBB\xBF[Other]\nK=v", "IconFile", "i",
         "\xEF\xBB\xBF[Other]\nK=v\n[InternetShortcut]\nIconFile=i\n"},
        {"new file", "", "IconFile", "i", "[InternetShortcut]\nIconFile=i\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "a.url";
        // The new-file case starts with no file at all, not an empty one.
        if (!c.before.empty()) {
            test::WriteFile(file, c.before);
        }
        // Every case writes into section InternetShortcut; only the key and the value vary.
        ASSERT_TRUE(tarn::WritePrivateProfileString("InternetShortcut", c.key, c.value, file));
        EXPECT_EQ(test::ReadFile(file), c.after);
    }
}

TEST(PrivateProfileWrite, RefusesValuesThatWouldInjectLines) {
    test::TempDir dir;
    const fs::path file = dir / "a.url";
    test::WriteFile(file, "[InternetShortcut]\nURL=u\n");
    // A line break in the value, or an = in the key, would add a line or split the key, so both
    // writes fail and the file keeps its bytes.
    EXPECT_FALSE(tarn::WritePrivateProfileString("InternetShortcut", "IconFile",
                                                 "http://a/\r\n[Evil]", file));
    EXPECT_FALSE(tarn::WritePrivateProfileString("InternetShortcut", "A=B", "1", file));
    EXPECT_EQ(test::ReadFile(file), "[InternetShortcut]\nURL=u\n");
}

TEST(PrivateProfileWrite, KeepsPermissionsAndFollowsSymbolicLinks) {
    test::TempDir dir;
    const fs::path target = dir / "real.url";
    const fs::path link = dir / "link.url";
    test::WriteFile(target, "[S]\nK=old\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);

    // The write goes through link and lands in target.
    ASSERT_TRUE(tarn::WritePrivateProfileString("S", "K", "new", link));
    // The link must still be a link afterwards, not a regular file put in its place.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadFile(target), "[S]\nK=new\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Exactly the two entries remain, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST(PrivateProfileWrite, LeavesReadOnlyFilesAloneAndKeepsHardLinksAndOwner) {
    const std::string before = "[InternetShortcut]\nURL=u\n";
    const std::string after = "[InternetShortcut]\nURL=u\nIconFile=i\n";
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make; // turns the written file into the case
        bool written;
    };
    // Read-only must not be written at all; a hard-linked file, a 250-byte name and another user's
    // file must all be written.
    const Case cases[] = {
        {"read-only", [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read); }, false},
        {"hard-linked",
         [](const fs::path& f) { fs::create_hard_link(f, f.parent_path() / "other.url"); }, true},
        {"name of 250 bytes",
         [](const fs::path& f) {
             // 246 bytes plus the 4 of .url give a 250-byte name, close to the usual 255-byte
             // limit on a file name.
             fs::rename(f, f.parent_path() / (std::string(246, 'n') + ".url"));
         },
         true},
        {"owned by another user",
         [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0) << "needs root"; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == "owned by another user" && ::geteuid() != 0) {
            continue; // only root may give a file away
        }
        test::TempDir dir;
        test::WriteFile(dir / "a.url", before);
        c.make(dir / "a.url");
        // The first entry the folder lists: after a rename it is the renamed file, and with a hard
        // link either name reaches the same file.
        const fs::path file = fs::directory_iterator(dir.Path())->path();
        struct stat old {};
        ASSERT_EQ(::stat(file.c_str(), &old), 0);

        // errno is cleared so the check below sees only what the refused write set.
        errno = 0;
        EXPECT_EQ(tarn::WritePrivateProfileString("InternetShortcut", "IconFile", "i", file),
                  c.written);
        if (!c.written) {
            EXPECT_EQ(errno, EACCES);
        }
        struct stat now {};
        ASSERT_EQ(::stat(file.c_str(), &now), 0);
        // Owner permissions are added back so the read-only file can be read; stat ran before
        // this, so the mode compared is the one the write left.
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(test::ReadFile(file), c.written ? after : before);
        EXPECT_EQ(now.st_mode, old.st_mode);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
        // An unchanged link count shows the file was written in place, not replaced by a new file,
        // which would split it from other.url.
        EXPECT_EQ(now.st_nlink, old.st_nlink);
        // Every name in the folder must show the same content, so neither a leftover temporary
        // file nor a stale hard link can pass.
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            EXPECT_EQ(test::ReadFile(entry.path()), c.written ? after : before)
                << entry.path().filename() << ": a stray file or a broken link";
        }
    }
}

// Limits the size of files this process may write, so that a write fails part-way as on a full
// disk; the signal that would end the process is ignored for the span.
class FileSizeLimit {
public:
    // Lowers only the soft limit; the hard limit stays as it was.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // SIGXFSZ would end the process at the limit; while it is ignored, the write fails with an
        // error instead.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first, then the previous handler.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    // Filled in the constructor from std::signal and put back in the destructor.
    void (*m_previousHandler)(int);
};

TEST(PrivateProfileWrite, AWriteThatFailsPartWayLeavesThePreviousFileWhole) {
    test::TempDir dir;
    const fs::path file = dir / "a.url";
    const std::string before = "[InternetShortcut]\nURL=http://example.com/\n";
    test::WriteFile(file, before);
    {
        // Four bytes above the current file and well under the 100-byte value, so the new content
        // cannot be written in full.
        FileSizeLimit limit(before.size() + 4);
        EXPECT_FALSE(tarn::WritePrivateProfileString("InternetShortcut", "IconFile",
                                                     std::string(100, 'x'), file));
    }
    // The old content survives and the folder holds only that one file.
    EXPECT_EQ(test::ReadFile(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "the temporary file was left behind";
}

TEST(PrivateProfileBadFiles, ReadAsDefaultsAndAreNeverDamaged) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        bool writable;
    };
    // Eight bytes including two NULs, built with an explicit length so that they are kept.
    const std::string binary("\0\x01\xFF[\0=\n\x80", 8);
    // writable tells whether the write should succeed: binary and truncated files are rewritten,
    // while a 40 MiB file, a folder, a dangling link and an unreadable file are refused.
    const Case cases[] = {
        {"binary", [&](const fs::path& f) { test::WriteFile(f, binary); }, true},
        {"truncated mid-line",
         [](const fs::path& f) { test::WriteFile(f, "[InternetShortcut]\nIco"); }, true},
        {"huge",
         [](const fs::path& f) {
             test::WriteFile(f, "[InternetShortcut]\nIconFile=x\n");
             // 40u << 20 is 40 MiB; the file is padded with zero bytes after the text.
             fs::resize_file(f, (40u << 20));
         },
         false},
        {"directory", [](const fs::path& f) { fs::create_directory(f); }, false},
        {"dangling link",
         [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); }, false},
        {"unreadable",
         [](const fs::path& f) {
             test::WriteFile(f, "[InternetShortcut]\nIconFile=x\n");
             fs::permissions(f, fs::perms::none);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == "unreadable" && ::geteuid() == 0) {
            continue; // permissions do not stop root
        }
        test::TempDir dir;
        const fs::path file = dir / "bad.url";
        c.make(file);
        // symlink_status keeps a dangling link or a folder from counting as regular; only regular
        // files are measured.
        const bool wasRegular = fs::is_regular_file(fs::symlink_status(file));
        const std::uintmax_t sizeBefore = wasRegular ? fs::file_size(file) : 0;

        // Whatever the damage, the read gives the default none.
        EXPECT_EQ(
            tarn::GetPrivateProfileString("InternetShortcut", "IconFile", "none", BUFFER, file),
            "none");
        EXPECT_EQ(tarn::WritePrivateProfileString("InternetShortcut", "IconFile", "i", file),
                  c.writable);
        if (!c.writable) {
            // A refused write leaves the entry's type as it was: a folder, a link or a regular
            // file.
            EXPECT_EQ(fs::symlink_status(file).type(),
                      c.name == "directory"       ? fs::file_type::directory
                      : c.name == "dangling link" ? fs::file_type::symlink
                                                  : fs::file_type::regular);
            if (wasRegular) {
                fs::permissions(file, fs::perms::owner_read);
                // A refused regular file keeps its exact size.
                EXPECT_EQ(fs::file_size(file), sizeBefore);
            }
        } else {
            // A file the write accepts may only grow: at least its old size.
            EXPECT_GE(fs::file_size(file), sizeBefore);
        }
    }
}

} // namespace
