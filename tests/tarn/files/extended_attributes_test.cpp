#include "support/identity_of.h"
#include "support/private_namespaces.h"
#include "tarn/files/atomic_file.h"
#include "testkit/temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/xattr.h>

namespace {

namespace fs = std::filesystem;

// The kernel's form of an access control list: a version, then tag, permissions and id per entry.
std::string AccessControlList() {
    constexpr std::uint32_t NO_ID = 0xffffffff;
    const struct {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    } entries[] = {
        {0x01, 6, NO_ID}, // the owner: read and write
        {0x02, 6, 4242},  // another user: read and write
        {0x04, 4, NO_ID}, // the group: read
        {0x10, 6, NO_ID}, // the mask
        {0x20, 0, NO_ID}, // the others: nothing
    };
    std::string bytes;
    const auto append = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    append(2, 4);
    for (const auto& entry : entries) {
        append(entry.tag, 2);
        append(entry.permissions, 2);
        append(entry.id, 4);
    }
    return bytes;
}

std::map<std::string, std::string> Attributes(const fs::path& file) {
    std::map<std::string, std::string> attributes;
    char names[4096];
    const ssize_t size = ::listxattr(file.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[4096];
        const ssize_t length = ::getxattr(file.c_str(), name.c_str(), value, sizeof value);
        attributes[name] =
            std::string(value, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    }
    return attributes;
}

// Writing the icon's URL back put a new file in the old one's place: the comment and tags that
// the file manager keeps in extended attributes, and the access control list, were gone.
TEST(ExtendedAttributes, ReplacedShortcutKeepsCommentTagsAndAccessControlList) {
    test::TempDir dir;
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    std::string unavailable;
    const std::string skipped = test::RunInPrivateNamespaces(false, [&] {
        try {
            test::MountExt4Image(dir / "disk.img", disk, 16 * 1024 * 1024);
        } catch (const std::runtime_error& error) {
            unavailable = error.what();
            return;
        }
        const fs::path file = disk / "page.url";
        test::WriteFile(file, "[InternetShortcut]\r\nURL=http://page/\r\n");
        const std::map<std::string, std::string> set = {
            {"user.xdg.comment", "会議の資料"},
            {"user.xdg.tags", "work,icons"},
            {"system.posix_acl_access", AccessControlList()},
        };
        for (const auto& [name, value] : set) {
            ASSERT_EQ(::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
                << name;
        }
        const std::map<std::string, std::string> before = Attributes(file);
        const fs::perms mode = fs::status(file).permissions();

        ASSERT_TRUE(tarn::ReplaceFileAtomically(
            file, test::IdentityOf(file),
            "[InternetShortcut]\r\nURL=http://page/\r\nIconFile=http://page/a.ico\r\n"));

        EXPECT_EQ(Attributes(file), before);
        EXPECT_EQ(before.size(), set.size());
        EXPECT_EQ(fs::status(file).permissions(), mode);
    });
    if (!skipped.empty() || !unavailable.empty()) {
        GTEST_SKIP() << "Extended attributes need a private ext4 file system, as root: " << skipped
                     << unavailable;
    }
}

} // namespace
