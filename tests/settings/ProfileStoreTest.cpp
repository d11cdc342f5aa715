/*
 * Tests ProfileStore, which keeps settings as named sections of key=value text in one file;
 * TempConfig gives each test a file in a temporary directory. Reads go through Read, which returns
 * an optional snapshot, or through GetProfileInt and GetProfileString with a default. Writes go
 * through WriteProfileInt and WriteProfileString, report success as a bool and can fill a Failure
 * with the reason. The cases cover integer parsing, missing and non-regular files, what a write
 * keeps and how it replaces the file, failed writes, links, read-only stores and the default path
 * taken from the environment.
 */
#include "platform/ProfileStore.h"

#include "TempConfig.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using ProfileStoreTest = TempConfig;

// A stored text and the value the snapshot must give for it, or none when it is refused.
struct IntTextCase {
    const char* stored;
    std::optional<std::int32_t> expected;
};

void PrintTo(const IntTextCase& c, std::ostream* os)
{
    *os << '"' << c.stored << '"';
}

class ProfileStoreIntText : public TempConfig, public ::testing::WithParamInterface<IntTextCase>
{
};

TEST_P(ProfileStoreIntText, ReadsOnlyDecimal32BitValues)
{
    // One key in section ETC; GetProfileInt falls back to 77 exactly where the snapshot gives no
    // value.
    WriteRaw(std::string("[ETC]\nVALUE=") + GetParam().stored + "\n");
    const ProfileStore store(file);
    const auto snapshot = store.Read();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->ReadInt("ETC", "VALUE"), GetParam().expected);
    EXPECT_EQ(store.GetProfileInt("ETC", "VALUE", 77), GetParam().expected.value_or(77));
}

// Decimal only, within 32 bits signed or unsigned: 4294967196 is 2^32 - 100 and reads as -100, and
// 16764108 is 0xFFCCCC; values one past either end, hex, fractions, exponents and trailing text
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileStoreIntText,
    ::testing::Values(IntTextCase{"0", 0}, IntTextCase{"240", 240}, IntTextCase{"-100", -100},
                      // The unsigned spelling of the same 32-bit pattern.
                      IntTextCase{"4294967196", -100}, IntTextCase{"2147483647", INT32_MAX},
                      IntTextCase{"-2147483648", INT32_MIN}, IntTextCase{"4294967295", -1},
                      IntTextCase{"16764108", 0xFFCCCC}, IntTextCase{"4294967296", std::nullopt},
                      IntTextCase{"-2147483649", std::nullopt},
                      IntTextCase{"99999999999999999999", std::nullopt},
                      IntTextCase{"", std::nullopt}, IntTextCase{"abc", std::nullopt},
                      IntTextCase{"0x10", std::nullopt}, IntTextCase{"12.5", std::nullopt},
                      IntTextCase{"1e3", std::nullopt}, IntTextCase{"-", std::nullopt},
                      IntTextCase{"12abc", std::nullopt}));

TEST_F(ProfileStoreTest, MissingFileReadsAsEmptyStore)
{
    // Nothing has been written, so the file does not exist, yet Read still succeeds with an empty
    // snapshot.
    const ProfileStore store(file);
    const auto snapshot = store.Read();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->ReadInt("ETC", "AXIS").has_value());
    EXPECT_EQ(store.GetProfileInt("ETC", "AXIS", 5), 5);
    EXPECT_EQ(store.GetProfileString("ETC", "PATH", "none"), "none");
}

TEST_F(ProfileStoreTest, StoreThatIsNotASettingsFileIsNeitherReadNorReplaced)
{
    const std::filesystem::path directory = dir / "directory.conf";
    const std::filesystem::path fifo = dir / "fifo.conf";
    const std::filesystem::path huge = dir / "huge.conf";
    std::filesystem::create_directory(directory);
    // Opening a FIFO for reading blocks until a writer appears, so the test finishing shows Read
    // does not wait on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteRaw("[ETC]\nAXIS=1\n");
    std::filesystem::rename(file, huge);
    // A 64 MiB store counts as too large to read; the size check at the end shows that the refused
    // write left it whole.
    std::filesystem::resize_file(huge, 64 * 1024 * 1024);
    for (const auto& path : {directory, fifo, huge}) {
        const ProfileStore store(path);
        EXPECT_FALSE(store.Read().has_value()) << path;
        EXPECT_EQ(store.GetProfileInt("ETC", "AXIS", 5), 5) << path;
        // Replacing it would throw away whatever it holds.
        EXPECT_FALSE(store.WriteProfileInt("ETC", "AXIS", 1)) << path;
    }
    EXPECT_EQ(std::filesystem::file_size(huge), 64u * 1024 * 1024);
}

TEST_F(ProfileStoreTest, WriteByOneStoreIsSeenByAnothersNextRead)
{
    // Two stores on one path: the reader's next Read shows the writer's latest value, so Read
    // reflects the file as it is at that moment.
    const ProfileStore writer(file);
    const ProfileStore reader(file);
    ASSERT_TRUE(writer.WriteProfileInt("COLOR", "MATERIAL", 3));
    EXPECT_EQ(reader.Read()->ReadInt("COLOR", "MATERIAL"), 3);
    ASSERT_TRUE(writer.WriteProfileInt("COLOR", "MATERIAL", 101));
    EXPECT_EQ(reader.Read()->ReadInt("COLOR", "MATERIAL"), 101);
}

TEST_F(ProfileStoreTest, WriteKeepsEveryOtherValueAndSection)
{
    // Other sections, including one whose name has spaces, and values with slashes and spaces must
    // survive writes to other keys.
    WriteRaw("[ETC]\nPATH=/home/u/part.stl\nAXIS=1\n[Recent File List]\nFile1=/a b/c.stl\n"
             "[COLOR]\nBACK=16764108\n");
    const ProfileStore store(file);
    ASSERT_TRUE(store.WriteProfileInt("ETC", "AXIS", 0));
    ASSERT_TRUE(store.WriteProfileInt("COLOR", "FLOOR", 0));
    const auto snapshot = store.Read();
    EXPECT_EQ(snapshot->ReadString("ETC", "PATH"), "/home/u/part.stl");
    EXPECT_EQ(snapshot->ReadString("Recent File List", "File1"), "/a b/c.stl");
    EXPECT_EQ(snapshot->ReadInt("ETC", "AXIS"), 0);
    // 16764108 stored as text reads back as 0xFFCCCC.
    EXPECT_EQ(snapshot->ReadInt("COLOR", "BACK"), 0xFFCCCC);
    EXPECT_EQ(snapshot->ReadInt("COLOR", "FLOOR"), 0);
}

TEST_F(ProfileStoreTest, IntegersAreStoredAsDecimalInIniSections)
{
    const ProfileStore store(file);
    // Integers are written in decimal under their section header, so 0xFFCCCC appears as 16764108
    // and -100 keeps its sign.
    ASSERT_TRUE(store.WriteProfileInt("COLOR", "BACK", 0xFFCCCC));
    ASSERT_TRUE(store.WriteProfileInt("ETC", "SCALE", -100));
    const std::string text = ReadRaw();
    EXPECT_NE(text.find("[COLOR]\nBACK=16764108\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ETC]\nSCALE=-100\n"), std::string::npos) << text;
}

TEST_F(ProfileStoreTest, StringsRoundTrip)
{
    const ProfileStore store(file);
    // Non-ASCII text, backslashes, an equals sign, outer spaces, a leading # and quotes must each
    // come back unchanged.
    const std::string values[] = {"/home/ユーザー/モデル 1.stl", "C:\\parts\\a=b.stl", "  padded  ",
                                  "#not a comment", "\"quoted\""};
    for (const std::string& value : values) {
        ASSERT_TRUE(store.WriteProfileString("ETC", "PATH", value));
        EXPECT_EQ(store.GetProfileString("ETC", "PATH", "x"), value);
    }
}

TEST_F(ProfileStoreTest, NamesThatWouldAddressNestedGroupsAreRefused)
{
    const ProfileStore store(file);
    // A slash in the section name or an empty key is refused before any file is created.
    EXPECT_FALSE(store.WriteProfileInt("ETC/SUB", "AXIS", 1));
    EXPECT_FALSE(store.WriteProfileInt("ETC", "", 1));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ProfileStoreTest, FirstWriteCreatesDirectoriesForTheUserOnly)
{
    // Two directory levels are missing; the write must create each with mode 0700.
    const std::filesystem::path nested = dir / "config" / "Orvane" / "Triglance.conf";
    ASSERT_TRUE(ProfileStore(nested).WriteProfileInt("ETC", "AXIS", 1));
    for (const auto& created : {dir / "config", dir / "config" / "Orvane"}) {
        struct stat info {
        };
        ASSERT_EQ(::stat(created.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }
    EXPECT_EQ(ProfileStore(nested).GetProfileInt("ETC", "AXIS", 0), 1);
}

TEST_F(ProfileStoreTest, WriteReplacesTheFileByRenameAndLeavesNoTemporary)
{
    WriteRaw("[ETC]\nAXIS=1\n");
    struct stat before {
    };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(ProfileStore(file).WriteProfileInt("ETC", "ANGLE", 30));
    struct stat after {
    };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A new inode means the old file was never opened for writing in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    // Only the store itself may remain in the directory afterwards, so no temporary file is left.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileStoreTest, FailedWriteLeavesTheOldFileIntact)
{
    // A file-size limit makes the write fail part-way, as a full disk would, even for root.
    const std::string original = "[ETC]\nAXIS=1\nPATH=" + std::string(200, 'p') + "\n";
    WriteRaw(original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going past the limit makes the write call fail with an error
        // instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 16-byte limit is far below the original text of over 200 bytes, so any rewrite fails
        // partway.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits 0 when the write reports failure, so a write that claims success shows
        // up as status 1.
        const bool written = ProfileStore(file).WriteProfileInt("ETC", "AXIS", 2);
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported failure";
    EXPECT_EQ(ReadRaw(), original);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file may be left behind";
}

TEST_F(ProfileStoreTest, WriteIntoReadOnlyDirectoryFailsAndKeepsTheStore)
{
    WriteRaw("[ETC]\nAXIS=1\n");
    // Owner read and execute only: names can be looked up in the directory, but no entry can be
    // created.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
    const std::string probe = (dir / "probe").string();
    // If a file can still be created, directory permissions are not enforced for this user and the
    // test is skipped.
    const int probeFd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    if (probeFd >= 0) {
        ::close(probeFd);
        ::unlink(probe.c_str());
        GTEST_SKIP() << "running with privileges that ignore directory permissions";
    }
    EXPECT_FALSE(ProfileStore(file).WriteProfileInt("ETC", "AXIS", 2));
    EXPECT_EQ(ReadRaw(), "[ETC]\nAXIS=1\n");
}

TEST_F(ProfileStoreTest, WriteUnderAPathBlockedByAFileFails)
{
    // The store's parent path is a regular file, so no directory can be created under it.
    WriteRaw("not a directory");
    EXPECT_FALSE(ProfileStore(file / "Triglance.conf").WriteProfileInt("ETC", "AXIS", 2));
    EXPECT_EQ(ReadRaw(), "not a directory");
}

TEST_F(ProfileStoreTest, CorruptFileReadsWithoutCrashAndCanBeWrittenAgain)
{
    // The literal is split after \x7f so the letters that follow are not read as more hex digits;
    // the read must succeed with every key missing, and a write must then work.
    static const char bytes[] = "\x7f"
                                "ELF\x01\x02\x03\xff\xfe\xc3\x28\r\n\x01\x02\xe2\x82\n";
    const std::string garbage(bytes, sizeof bytes - 1);
    WriteRaw(garbage);
    const ProfileStore store(file);
    const auto snapshot = store.Read();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->ReadInt("COLOR", "MATERIAL").has_value());
    EXPECT_EQ(store.GetProfileInt("ETC", "AXIS", 2), 2);
    ASSERT_TRUE(store.WriteProfileInt("ETC", "AXIS", 0));
    EXPECT_EQ(store.GetProfileInt("ETC", "AXIS", 2), 0);
}

TEST_F(ProfileStoreTest, BytesThatAreNotUtf8SurviveARewrite)
{
    // The path holds a byte that is not UTF-8; writing another key must keep that line byte for
    // byte.
    const std::string latin1Path = "PATH=/home/j\xf6rg/a.stl\n";
    WriteRaw("[ETC]\n" + latin1Path);
    ASSERT_TRUE(ProfileStore(file).WriteProfileInt("ETC", "AXIS", 1));
    EXPECT_NE(ReadRaw().find(latin1Path), std::string::npos);
}

TEST_F(ProfileStoreTest, AReadOnlyStoreIsReadButNeverReplaced)
{
    WriteRaw("[ETC]\nAXIS=1\n");
    // Mode 0444: the value still reads, CanWrite gives the reason, and the refused write keeps the
    // same inode and mode.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    struct stat before {
    };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const ProfileStore store(file);
    EXPECT_EQ(store.GetProfileInt("ETC", "AXIS", 7), 1);
    Failure failure;
    EXPECT_FALSE(store.CanWrite(&failure));
    EXPECT_EQ(failure.Message(), "cannot write " + file.string() + ": the file is read-only");
    EXPECT_FALSE(store.WriteProfileInt("ETC", "AXIS", 2));
    struct stat after {
    };
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0444u);
    EXPECT_EQ(ReadRaw(), "[ETC]\nAXIS=1\n");
}

// A store that is a link: where it points, and whether a write goes through it.
struct LinkCase {
    const char* name;
    // Mode given to the folder that holds the link's target.
    std::filesystem::perms folderMode;
    // Hands the folder to uid 65534, which only root can do.
    bool folderOfAnotherUser;
    bool targetExists;
    // Whether the write is expected to go through the link to the target.
    bool writtenThrough;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProfileStoreLink : public TempConfig, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(ProfileStoreLink, IsWrittenThroughOnlyIntoTheUsersOwnFolder)
{
    const LinkCase& c = GetParam();
    const std::filesystem::path folder = dir / "elsewhere";
    std::filesystem::create_directory(folder);
    const std::filesystem::path target = folder / "real.conf";
    if (c.targetExists)
        std::ofstream(target) << "[ETC]\nAXIS=1\n";
    if (c.folderOfAnotherUser) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give a folder to another user";
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    std::filesystem::permissions(folder, c.folderMode);
    // The store path becomes a link to the target, whether or not the target exists.
    std::filesystem::create_symlink(target, file);

    Failure failure;
    EXPECT_EQ(ProfileStore(file).WriteProfileInt("ETC", "ANGLE", 30, &failure), c.writtenThrough)
        << failure.Message();
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the link itself must stay";
    if (c.writtenThrough) {
        EXPECT_EQ(ProfileStore(target).GetProfileInt("ETC", "ANGLE", 0), 30);
    } else {
        EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
        EXPECT_EQ(failure.Message(), "cannot write " + file.string() + ": a link to " +
                                         target.string() +
                                         ", outside the user's own folders: it is left as it is");
    }
    // Full owner rights are restored afterwards, so the mode the case set cannot block removal of
    // the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

// A link into a folder of the user's with owner-only rights is written through, even before its
// target exists; a folder all may write, or one owned by another user, makes the write fail and
// leaves the target as it was.
INSTANTIATE_TEST_SUITE_P(
    Links, ProfileStoreLink,
    ::testing::Values(
        LinkCase{"IntoOwnFolder", std::filesystem::perms::owner_all, false, true, true},
        // A dotfile kept elsewhere before its first write.
        LinkCase{"DanglingIntoOwnFolder", std::filesystem::perms::owner_all, false, false, true},
        LinkCase{"DanglingIntoAFolderAllMayWrite", std::filesystem::perms::all, false, false,
                 false},
        LinkCase{"IntoAFolderAllMayWrite", std::filesystem::perms::all, false, true, false},
        LinkCase{"DanglingIntoAnotherUsersFolder", std::filesystem::perms::owner_all, true, false,
                 false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// Values for three environment variables and the path DefaultPath must give under them.
struct PathCase {
    const char* triglanceConfig;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.expected;
}

class ProfileStoreDefaultPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(ProfileStoreDefaultPath, FollowsTheEnvironment)
{
    const PathCase& c = GetParam();
    ScopedEnv config("TRIGLANCE_CONFIG", c.triglanceConfig);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(ProfileStore::DefaultPath(), std::filesystem::path(c.expected));
}

// The program's own variable wins when non-empty; otherwise an absolute XDG_CONFIG_HOME gets the
// vendor folder and file name appended, and failing that HOME/.config is used.
INSTANTIATE_TEST_SUITE_P(
    Environments, ProfileStoreDefaultPath,
    ::testing::Values(PathCase{"/tmp/t.conf", "/x", "/h", "/tmp/t.conf"},
                      PathCase{"", "/x", "/h", "/x/Orvane/Triglance.conf"},
                      PathCase{nullptr, "/x", "/h", "/x/Orvane/Triglance.conf"},
                      PathCase{nullptr, "", "/h", "/h/.config/Orvane/Triglance.conf"},
                      PathCase{nullptr, nullptr, "/h", "/h/.config/Orvane/Triglance.conf"},
                      // A relative XDG_CONFIG_HOME is to be ignored.
                      PathCase{nullptr, "rel", "/h", "/h/.config/Orvane/Triglance.conf"}));

} // namespace
