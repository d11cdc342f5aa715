// Registration in a data folder where links were planted or others may write: no file is ever
// written through a link, a link is replaced only in a folder that is the user's own, and a
// folder that another user may change is refused. Also the icon that --register installs.
#include "DesktopTestSupport.h"

#include "app/desktop/DesktopFiles.h"
#include "app/desktop/DesktopRegistration.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace desktoptest;

constexpr uid_t kOtherUser = 65534;

const std::string kEntries[] = {kDesktopEntryFile, kMimePackageFile, kThumbnailerFile,
                                std::string(kIconThemeFolder) + "/48x48/apps/triglance.png"};

class DesktopLinks : public DataFolderTest
{
  protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // A file only its owner may read or write, that a planted link names.
        victim = dir / "victim";
        WriteFileText(victim, "precious\n");
        fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    }

    ProgramOutput Triglance(const char* command)
    {
        return DataFolderTest::Triglance(program, command);
    }

    // Makes the folders down to entry's, each of mode 0755 unless mode says otherwise for the
    // last one.
    fs::path FolderOf(const std::string& entry, mode_t lastMode = 0755)
    {
        const fs::path folder = (data / entry).parent_path();
        fs::create_directories(folder);
        for (fs::path f = folder; f != dir; f = f.parent_path())
            ::chmod(f.c_str(), f == folder ? lastMode : 0755);
        return folder;
    }

    bool IsLink(const fs::path& path) const { return fs::is_symlink(fs::symlink_status(path)); }

    fs::path victim;
};

TEST_F(DesktopLinks, ALinkInOurOwnFolderIsReplacedNeverWrittenThrough)
{
    for (const std::string& entry : kEntries) {
        SCOPED_TRACE(entry);
        fs::remove_all(data);
        FolderOf(entry);
        fs::create_symlink(victim, data / entry);

        const ProgramOutput o = Triglance("--register");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(ReadFileText(victim), "precious\n");
        EXPECT_FALSE(IsLink(data / entry));
        EXPECT_TRUE(fs::is_regular_file(data / entry));
        EXPECT_NE(ReadFileText(data / entry), "precious\n");
    }
}

TEST_F(DesktopLinks, ALinkOfOurOwnToAFolderIsFollowed)
{
    // As a user who keeps the folder elsewhere.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(data);
    ::chmod(data.c_str(), 0755);
    fs::create_directory_symlink(elsewhere, data / "applications");
    const ProgramOutput o = Triglance("--register");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "triglance.desktop"));
}

struct FolderCase {
    const char* name;
    const char* folder; // below the data folder; "" for the data folder itself
    mode_t mode;
    bool refused;
};

TEST_F(DesktopLinks, AFolderOthersMayWriteToIsRefusedUnlessItIsSticky)
{
    const FolderCase cases[] = {
        {"data folder writable by all", "", 0777, true},
        {"applications writable by all", "applications", 0777, true},
        {"mime packages writable by all", "mime/packages", 0757, true},
        {"sticky and writable by all", "applications", 01777, false},
        {"our own", "applications", 0755, false},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data / "applications");
        fs::create_directories(data / "mime/packages");
        fs::create_directories(data / "thumbnailers");
        const fs::path folder = *c.folder ? data / c.folder : data;
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);

        const ProgramOutput o = Triglance("--register");
        if (c.refused) {
            EXPECT_EQ(o.status, 2);
            EXPECT_NE(o.err.find("other users may write"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find(folder.string() + ": "), std::string::npos) << o.err;
            // Nothing lands in it.
            EXPECT_FALSE(fs::exists(folder / "triglance.desktop"));
            EXPECT_FALSE(fs::exists(folder / "triglance.xml"));
        } else {
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_TRUE(fs::is_regular_file(data / kDesktopEntryFile));
        }
    }
}

// Runs body in a child that has become another user; its exit status is body's, 77 when the
// change of user is not possible here.
int AsAnotherUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(77);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DesktopLinks, ALinkAnotherUserPlantedInASharedFolderNeverGetsOurText)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user needs root";
    // A shared data folder, as a team's: root's, entered by all; the attacker plants a link
    // to a root-only file where the entry goes.
    ::chmod(dir.c_str(), 0755);
    for (const mode_t mode : {01777u, 0777u}) {
        SCOPED_TRACE(mode);
        fs::remove_all(data);
        const fs::path applications = FolderOf(kDesktopEntryFile, mode);
        const int planted = AsAnotherUser([&] {
            return ::symlink(victim.c_str(), (applications / "triglance.desktop").c_str()) == 0 ? 0
                                                                                                : 1;
        });
        if (planted == 77)
            GTEST_SKIP() << "this machine does not let a process change its user";
        ASSERT_EQ(planted, 0);

        const ProgramOutput o = Triglance("--register");
        EXPECT_EQ(ReadFileText(victim), "precious\n");
        if (mode == 01777u) {
            // Sticky, and ours: the link is replaced by a file of our own.
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_FALSE(IsLink(applications / "triglance.desktop"));
        } else {
            EXPECT_EQ(o.status, 2);
            EXPECT_NE(o.err.find("other users may write"), std::string::npos) << o.err;
        }
    }
}

TEST_F(DesktopLinks, AFolderOrALinkOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user needs root";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);

    // The folder belongs to another user, who may change it at will.
    fs::remove_all(data);
    const fs::path applications = FolderOf(kDesktopEntryFile);
    ASSERT_EQ(::chown(applications.c_str(), kOtherUser, kOtherUser), 0);
    ProgramOutput o = Triglance("--register");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("belongs to another user"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(applications / "triglance.desktop"));

    // A link of another user in place of the folder, naming a folder only we may write to.
    fs::remove_all(data);
    fs::create_directories(data);
    ::chmod(data.c_str(), 0755);
    fs::create_directory_symlink(elsewhere, applications);
    ASSERT_EQ(::lchown(applications.c_str(), kOtherUser, kOtherUser), 0);
    o = Triglance("--register");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("a link of another user"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(DesktopLinks, ALinkInAStickyFolderOfAnotherUserIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user needs root";
    // Seen by user 65534: its own data folder, whose applications folder is root's, sticky
    // and open to all, with a link of root's in the entry's place.
    ::chmod(dir.c_str(), 0755);
    fs::create_directories(data);
    const fs::path applications = FolderOf(kDesktopEntryFile, 01777);
    ASSERT_EQ(::chown(data.c_str(), kOtherUser, kOtherUser), 0);
    fs::create_symlink(victim, applications / "triglance.desktop");
    const int status = AsAnotherUser([&] {
        const RegistrationReport report = WriteDesktopFiles(data.string(), "/usr/bin/triglance");
        return report.ok ? 1 : report.reason.find("not yours") != std::string::npos ? 0 : 2;
    });
    if (status == 77)
        GTEST_SKIP() << "this machine does not let a process change its user";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(IsLink(applications / "triglance.desktop"));
    EXPECT_EQ(ReadFileText(victim), "precious\n");
}

TEST_F(DesktopLinks, RegisterInstallsTheIconAndUnregisterRemovesIt)
{
    const fs::path source = fs::path(TRIGLANCE_SOURCE_DIR) / "res/icons/hicolor";
    // Every icon the program has is one it installs.
    std::vector<std::string> shipped;
    for (const auto& file : fs::recursive_directory_iterator(source))
        if (file.is_regular_file())
            shipped.push_back(fs::relative(file.path(), source).string());
    std::sort(shipped.begin(), shipped.end());
    std::vector<std::string> listed(std::begin(kIconFiles), std::end(kIconFiles));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, shipped);

    ProgramOutput o = Triglance("--register");
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path icons = data / kIconThemeFolder;
    for (const char* icon : kIconFiles) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(ReadFileText(icons / icon), ReadFileText(source / icon));
        EXPECT_NE(o.out.find("wrote " + (icons / icon).string()), std::string::npos) << o.out;
    }
    // Left alone while it is there.
    o = Triglance("--register");
    EXPECT_EQ(o.out, "already registered\n");

    o = Triglance("--unregister");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* icon : kIconFiles) {
        EXPECT_FALSE(fs::exists(icons / icon)) << icon;
        EXPECT_NE(o.out.find("removed " + (icons / icon).string()), std::string::npos) << o.out;
    }
}

} // namespace
