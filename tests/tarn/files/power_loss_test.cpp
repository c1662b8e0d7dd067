#include "support/private_namespaces.h"
#include "tarn/files/deny_write_file.h"
#include "testkit/temp_dir.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The file system's own "going down" request: with this flag its log reaches the disk and file
// data not yet flushed is lost, as in a power cut.
constexpr unsigned long EXT4_IOC_SHUTDOWN = _IOR('X', 125, unsigned);
constexpr unsigned EXT4_GOING_FLAGS_LOGFLUSH = 0x1;

bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool CutPower(const fs::path& mountPoint) {
    const int fd = ::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    unsigned flags = EXT4_GOING_FLAGS_LOGFLUSH;
    const bool cut = fd >= 0 && ::ioctl(fd, EXT4_IOC_SHUTDOWN, &flags) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return cut;
}

// The icon's name was put in place while its bytes were still only in memory: after a power cut
// the stored icon was an empty file.
TEST(DenyWriteFile, StoredIconSurvivesAPowerCutRightAfterItsCommit) {
    test::TempDir dir;
    const fs::path image = dir / "disk.img";
    const fs::path disk = dir / "disk";
    std::string unavailable;
    const std::string skipped = test::RunInPrivateNamespaces(false, [&] {
        fs::create_directories(disk);
        { std::ofstream(image).close(); }
        fs::resize_file(image, 32 * 1024 * 1024);
        const std::string mount = "mount -o loop " + image.string() + " " + disk.string();
        if (!RunQuietly("mkfs.ext4 -q -F " + image.string()) || !RunQuietly(mount)) {
            unavailable = "no ext4 file system on a loop device";
            return;
        }
        std::string icon;
        for (int i = 0; icon.size() < 64 * 1024; ++i) {
            icon += std::to_string(i) + ",";
        }
        {
            tarn::DenyWriteFile file;
            ASSERT_TRUE(file.Create((disk / "icon.ico").string()));
            ASSERT_TRUE(file.Write(icon));
            ASSERT_TRUE(file.Commit());
        }
        ASSERT_TRUE(CutPower(disk));
        ASSERT_TRUE(RunQuietly("umount " + disk.string()));
        ASSERT_TRUE(RunQuietly(mount));

        const std::string stored = test::ReadFile(disk / "icon.ico");
        EXPECT_EQ(stored.size(), icon.size());
        EXPECT_TRUE(stored == icon);
        RunQuietly("umount " + disk.string());
    });
    if (!skipped.empty() || !unavailable.empty()) {
        GTEST_SKIP() << "A power cut needs a private mount namespace and a loop device, as root: "
                     << skipped << unavailable;
    }
}

} // namespace
