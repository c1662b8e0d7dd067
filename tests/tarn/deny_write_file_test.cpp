/*
 * Checks how a DenyWriteFile claims a path. While one writer holds the path, a second writer's
 * Create fails and leaves the first writer's bytes. Once the holder is gone, creating over an
 * existing file truncates it to only the new bytes. Create fails and leaves nothing open in a
 * folder that does not exist.
 */
#include "support/temp_dir.h"
#include "tarn/deny_write_file.h"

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
    EXPECT_EQ(test::ReadFile(path), "first");
}

TEST(DenyWriteFile, CreationEmptiesAnExistingFileOnceItIsFree) {
    test::TempDir dir;
    const std::string path = (dir / "icon.ico").string();
    test::WriteFile(path, "an older and longer icon");
    {
        tarn::DenyWriteFile file;
        ASSERT_TRUE(file.Create(path));
        ASSERT_TRUE(file.Write("new"));
    }
    // The writer was destroyed at the closing brace above, so its bytes are on disk and the path
    // is free for the next Create.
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
