#include "tarn/files/deny_write_file.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(DenyWriteFile, SecondWriterFailsAndLeavesTheFirstWritersBytes) {
    test::TempDir dir;
    const std::string path = (dir / "icon.ico").string();
    tarn::DenyWriteFile first;
    ASSERT_TRUE(first.Create(path));
    ASSERT_TRUE(first.Write("first"));
    tarn::DenyWriteFile second;
    EXPECT_FALSE(second.Create(path));
    EXPECT_FALSE(second.IsOpen());
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(test::ReadFile(path), "first");
}

TEST(DenyWriteFile, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
    test::TempDir dir;
    const std::string path = (dir / "icon.ico").string();
    test::WriteFile(path, "old");
    {
        tarn::DenyWriteFile file;
        ASSERT_TRUE(file.Create(path));
        ASSERT_TRUE(file.Write("new and never finished"));
        EXPECT_EQ(test::ReadFile(path), "old");
    }
    EXPECT_EQ(test::ReadFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(DenyWriteFile, CommitReplacesAnExistingFileOnceItIsFree) {
    test::TempDir dir;
    const std::string path = (dir / "icon.ico").string();
    test::WriteFile(path, "an older and longer icon");
    {
        tarn::DenyWriteFile file;
        ASSERT_TRUE(file.Create(path));
        ASSERT_TRUE(file.Write("new"));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(test::ReadFile(path), "new");
    tarn::DenyWriteFile again;
    EXPECT_TRUE(again.Create(path));
}

TEST(DenyWriteFile, FailsInAFolderThatDoesNotExist) {
    test::TempDir dir;
    tarn::DenyWriteFile file;
    EXPECT_FALSE(file.Create((dir / "missing/icon.ico").string()));
    EXPECT_FALSE(file.IsOpen());
}

} // namespace
