/*
 * Checks DenyWriteFile's write-then-commit cycle. Create opens a hidden part file beside the
 * target, Write fills it, and only Commit puts those bytes at the target's name. A writer
 * destroyed without Commit leaves the old file and no part file. A second writer on a held path
 * fails. A FIFO planted at the part name makes Create fail within a bound instead of blocking.
 * PartFileOf finds the part name by creating a writer and listing the folder.
 */
#include "support/planted_fifo.h"
#include "tarn/files/deny_write_file.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace {

// The hidden name a writer of the file uses while it writes.
std::filesystem::path PartFileOf(const std::filesystem::path& file) {
    tarn::DenyWriteFile writer;
    if (!writer.Create(file.string())) {
        return {};
    }
    // Any folder entry other than the file itself is taken to be the part name, so the folder must
    // hold nothing else. An empty path means that Create failed or that no other entry showed. The
    // FIFO test plants its FIFO at this name, so it counts on the next writer of the file using
    // the same name.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path() != file) {
            return entry.path();
        }
    }
    return {};
}

TEST(DenyWriteFile, SecondWriterFailsAndLeavesTheFirstWritersBytes) {
    test::TempDir dir;
    const std::string path = (dir / "icon.ico").string();
    tarn::DenyWriteFile first;
    ASSERT_TRUE(first.Create(path));
    ASSERT_TRUE(first.Write("first"));
    tarn::DenyWriteFile second;
    EXPECT_FALSE(second.Create(path));
    EXPECT_FALSE(second.IsOpen());
    // Commit comes only after the second Create was refused, so the read shows that the refused
    // writer touched nothing.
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
        // Before Commit the written bytes exist only in the part file, so the target still reads
        // old.
        EXPECT_EQ(test::ReadFile(path), "old");
    }
    EXPECT_EQ(test::ReadFile(path), "old");
    // Only icon.ico is left, which shows that destroying an uncommitted writer also removes its
    // part file.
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

// Anyone who may write the output folder can put a FIFO at the part name; opening it for
// writing would wait for a reader for ever, past Abort and Close.
TEST(DenyWriteFile, FifoAtThePartNameFailsTheWriteInsteadOfBlockingIt) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "icon.ico";
    const std::filesystem::path part = PartFileOf(file);
    ASSERT_FALSE(part.empty());
    std::future<bool> created;
    const test::PlantedFifo fifo(part);

    // Create runs on a thread of its own, so an open that blocks on the FIFO shows up as a timeout
    // below rather than a hung test.
    created = std::async(std::launch::async, [&] {
        tarn::DenyWriteFile writer;
        return writer.Create(file.string());
    });

    // Five seconds bounds the wait, and the future is only read once it is ready.
    ASSERT_EQ(created.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(created.get());
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
