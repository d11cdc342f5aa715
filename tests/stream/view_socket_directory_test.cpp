// The folder of the view sockets: where it is, that it is ours and private, and the names in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/stream/ViewSocketDirectory.h"

namespace
{

namespace fs = std::filesystem;

TEST(ViewSocketDirectory, LivesInTheRuntimeFolderOrAPerUserTemporaryOne)
{
    {
        // Each ScopedEnv puts the variable back when its block ends, so the cases do not mix.
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        // An absolute runtime folder gets triglance added to it.
        EXPECT_EQ(ViewSocketDirectoryPath(), "/run/user/1000/triglance");
    }
    const std::string perUser = "/triglance-" + std::to_string(::geteuid());
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv temporary("TMPDIR", nullptr);
        // With neither variable set the folder falls back to /tmp, named for the effective user
        // id.
        EXPECT_EQ(ViewSocketDirectoryPath(), "/tmp" + perUser);
    }
    {
        // A relative runtime folder counts as none.
        ScopedEnv runtime("XDG_RUNTIME_DIR", "relative/run");
        ScopedEnv temporary("TMPDIR", "/var/tmp");
        EXPECT_EQ(ViewSocketDirectoryPath(), "/var/tmp" + perUser);
    }
}

class ViewSocketFolder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Without the scratch folder there is nowhere to point XDG_RUNTIME_DIR.
        ASSERT_FALSE(scratch.path.empty());
        folder = scratch.File("triglance");
    }

    TempDir scratch{"triglance-stream"};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", scratch.path.c_str()};
    std::string folder;
    std::string reason;
};

TEST_F(ViewSocketFolder, IsMadeWithMode0700)
{
    // With false nothing is made: a folder that is not there gives an empty result.
    EXPECT_EQ(OpenViewSocketDirectory(false, &reason), "");
    EXPECT_FALSE(fs::exists(folder));

    ::umask(0); // a permissive mask must not widen it
    // With the mask at 0 any mode bits from the mask would show; the folder must still come out
    // 0700.
    const std::string made = OpenViewSocketDirectory(true, &reason);
    ::umask(022);
    EXPECT_EQ(made, folder) << reason;
    struct stat status;
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The mode is checked in full, special bits included, so nothing beyond 0700 may be set.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // And found again as it is.
    EXPECT_EQ(OpenViewSocketDirectory(true, &reason), folder);
}

TEST_F(ViewSocketFolder, AnExistingOneThatOthersMayUseIsRefused)
{
    // Any bit besides 0700 is refused, whether it is for the group or for others, and so is the
    // sticky bit in 01700.
    for (const mode_t mode : {0755u, 0710u, 0701u, 0777u, 01700u}) {
        SCOPED_TRACE(mode);
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        EXPECT_EQ(OpenViewSocketDirectory(true, &reason), "");
        EXPECT_NE(reason.find("0700"), std::string::npos) << reason;
        // The folder is removed so that the next mode starts from a new one.
        fs::remove(folder);
    }
}

TEST_F(ViewSocketFolder, ALinkOrAFileInItsPlaceIsRefused)
{
    const std::string elsewhere = scratch.File("elsewhere");
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    // The link points to a folder that is private and ours, yet the link itself is refused.
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_EQ(OpenViewSocketDirectory(true, &reason), "");
    EXPECT_NE(reason.find("not a folder"), std::string::npos) << reason;
    fs::remove(folder);

    {
        std::ofstream(folder) << "x";
    }
    // A plain file where the folder should be is refused as well.
    EXPECT_EQ(OpenViewSocketDirectory(true, &reason), "");
}

TEST_F(ViewSocketFolder, AFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    // Only the owner changes; the mode stays 0700, so ownership alone is the reason for refusing.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(OpenViewSocketDirectory(true, &reason), "");
    EXPECT_NE(reason.find("another user"), std::string::npos) << reason;
}

TEST(ViewSocketName, IsTheProcessIdAndOnlyThatReadsBack)
{
    // The name carries the process id and reads back to it.
    EXPECT_EQ(ViewSocketName(4321), "view-4321.sock");
    EXPECT_EQ(ViewSocketPid("view-4321.sock"), 4321);
    // A name reads back only as view-, then digits with no leading zero, then .sock; empty, zero,
    // leading-zero, suffixed, non-digit, signed and ten-digit ids, and names of other forms, all
    // give 0.
    for (const char* name :
         {"view-.sock", "view-0.sock", "view-012.sock", "view-12.sock.new", "view-1x.sock",
          "view--1.sock", "view-1234567890.sock", "12.sock", "view-12", ".", ".."})
        EXPECT_EQ(ViewSocketPid(name), 0) << name;
    EXPECT_EQ(ParseViewPid("77"), 77);
    // A sign is refused even though the digits after it are valid, and so is an empty string.
    EXPECT_EQ(ParseViewPid("+77"), 0);
    EXPECT_EQ(ParseViewPid(""), 0);
}

} // namespace
