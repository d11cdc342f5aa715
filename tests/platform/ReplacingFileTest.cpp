// Files written whole or not at all, and the failures that say why.
#include "platform/sys/ReplacingFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "ChildProcess.h"
#include "FileText.h"
#include "TestSupport.h"

namespace
{

namespace fs = std::filesystem;

ino_t InodeOf(const std::string& path)
{
    struct stat info {
    };
    // Yields 0 when stat fails.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(ReplacingFile, NewContentTakesTheOldFilesPlaceByRename)
{
    TempDir dir;
    const std::string target = dir.File("picture.bmp");
    WriteFileText(target, "old picture");
    const ino_t before = InodeOf(target);
    ASSERT_TRUE(ReplaceFileContent(target, "new", 3, 0666, nullptr));
    EXPECT_EQ(ReadFileText(target), "new");
    // A new inode: the old file was never opened for writing in place.
    EXPECT_NE(InodeOf(target), before);
    // A single entry: the temporary was renamed onto the target.
    EXPECT_EQ(EntriesIn(dir.path), 1) << "no temporary may be left behind";
}

TEST(ReplacingFile, NamesUpToTheFoldersLimitAreWritten)
{
    TempDir dir;
    // Lengths near the limit, in bytes: one-byte letters, and two-byte letters the temporary's
    // shortened name must not cut in half (built by appending: GCC 12 warns falsely about
    // prepending to a temporary string).
    std::string twoByte = "d";
    for (int i = 0; i < 127; ++i)
        twoByte += "\xc3\xa9";
    // 251 + 4 = 255 bytes, ending in an extension; with 246 and 255 plain bytes, the names sit
    // just under and at 255.
    std::string withExtension(251, 'b');
    withExtension += ".bmp";
    for (const std::string& name :
         {std::string(246, 'a'), withExtension, std::string(255, 'c'), twoByte}) {
        const std::string target = dir.File(name);
        Failure failure;
        ASSERT_TRUE(ReplaceFileContent(target, "picture", 7, 0666, &failure))
            << name.size() << " bytes: " << failure.Message();
        EXPECT_EQ(ReadFileText(target), "picture") << name.size() << " bytes";
        // Written again, now over an existing file.
        ASSERT_TRUE(ReplaceFileContent(target, "again", 5, 0666, &failure)) << failure.Message();
        EXPECT_EQ(ReadFileText(target), "again");
        fs::remove(target);
        EXPECT_EQ(EntriesIn(dir.path), 0) << "no temporary may be left behind";
    }
}

TEST(ReplacingFile, ManySmallAndLargeWritesArriveInOrder)
{
    TempDir dir;
    const std::string target = dir.File("data");
    std::string expected;
    ReplacingFile file;
    ASSERT_TRUE(file.Open(target, 0600, nullptr));
    // Tiny pieces are mixed with ones around 64 KiB and far larger, so any reordering or lost
    // piece shows in the joined text.
    for (std::size_t size : {1u, 7u, 70000u, 3u, 200000u, 65536u, 65535u, 12u}) {
        const std::string piece(size, static_cast<char>('a' + size % 26));
        ASSERT_TRUE(file.Write(piece.data(), piece.size(), nullptr));
        expected += piece;
    }
    EXPECT_FALSE(fs::exists(target)) << "nothing may show before the commit";
    ASSERT_TRUE(file.Commit(nullptr));
    EXPECT_EQ(ReadFileText(target), expected);
}

TEST(ReplacingFile, AbandonedOrDestroyedBeforeCommitLeavesTheTargetAlone)
{
    TempDir dir;
    const std::string target = dir.File("kept");
    WriteFileText(target, "old");
    {
        // Destroyed without Commit: the target must keep its old text and the temporary must go.
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target, 0600, nullptr));
        ASSERT_TRUE(file.Write("partial", 7, nullptr));
    }
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(EntriesIn(dir.path), 1);
}

TEST(ReplacingFile, FullDiskLeavesTheOldFileAndSaysWhy)
{
    TempDir dir;
    const std::string target = dir.File("picture.png");
    const std::string old(300, 'o');
    WriteFileText(target, old);
    const std::string big(100000, 'n');
    ChildLimits limits;
    // A 4096-byte file size limit in the child makes the 100000-byte write fail, and the check
    // below expects EFBIG as its reason.
    limits.fileSize = 4096;
    const ChildOutcome outcome = RunInChild(
        [&] {
            Failure failure;
            // Run in a child so the file size limit applies only there.
            if (ReplaceFileContent(target, big.data(), big.size(), 0666, &failure))
                return 1;
            return failure.Message() == "cannot write " + target + ": " + std::strerror(EFBIG) &&
                           failure.errorNumber == EFBIG
                       ? 0
                       : 2;
        },
        std::chrono::seconds(60), limits);
    EXPECT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 0) << "1: reported success; 2: the wrong reason";
    // The 300-byte old content survives the failed replacement.
    EXPECT_EQ(ReadFileText(target), old);
    EXPECT_EQ(EntriesIn(dir.path), 1) << "no temporary may be left behind";
}

TEST(ReplacingFile, PermissionsOfAnExistingFileCarryOver)
{
    TempDir dir;
    const std::string target = dir.File("shared.bmp");
    WriteFileText(target, "old");
    fs::permissions(target, fs::perms(0640));
    // The existing file's 0640 wins over the 0600 passed in.
    ASSERT_TRUE(ReplaceFileContent(target, "new", 3, 0600, nullptr));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

    const std::string fresh = dir.File("fresh.bmp");
    // With umask 022 a new file gets 0666 & ~022 = 0644; the old mask is restored afterwards.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(ReplaceFileContent(fresh, "x", 1, 0666, nullptr));
    ::umask(mask);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0644));
}

TEST(ReplacingFile, ALinkIsFollowedAndStays)
{
    TempDir dir;
    const std::string real = dir.File("real.conf");
    const std::string link = dir.File("link.conf");
    WriteFileText(real, "old");
    fs::create_symlink(real, link);
    // Writing through the link replaces the file it points to, and the link itself stays a link.
    ASSERT_TRUE(ReplaceFileContent(link, "new", 3, 0600, nullptr));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileText(real), "new");
}

TEST(ReplacingFile, TargetsThatAreNoFilesAreRefusedAndKept)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe.bmp");
    const std::string directory = dir.File("folder.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(directory);
    const struct {
        std::string target;
        std::string reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {directory, std::strerror(EISDIR)},
        {dir.File("missing/dir/a.bmp"), std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        Failure failure;
        EXPECT_FALSE(ReplaceFileContent(c.target, "x", 1, 0666, &failure)) << c.target;
        EXPECT_EQ(failure.Message(), "cannot write " + c.target + ": " + c.reason);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(directory));
    // Every refusal left its target as it was and created no temporary, so only the FIFO and the
    // directory remain.
    EXPECT_EQ(EntriesIn(dir.path), 2);
}

} // namespace
