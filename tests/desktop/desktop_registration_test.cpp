// Registering the program with the desktop in a private XDG_DATA_HOME: written once, left
// alone while current, rewritten when it starts another program, removed on request, valid
// for the desktop's own tools, and working from any path.
#include "DesktopTestSupport.h"

#include "app/desktop/DesktopFiles.h"
#include "app/desktop/DesktopRegistration.h"

#include <sys/stat.h>

namespace
{

using namespace desktoptest;

const std::string kModel = std::string(TRIGLANCE_SOURCE_DIR) + "/examples/bracket_binary.stl";

// Identity and modification time of a file: any rewrite changes one of them.
struct Stamp {
    ino_t inode = 0;
    timespec mtime = {};
    bool operator==(const Stamp& o) const
    {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Stamp StampOf(const fs::path& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return {status.st_ino, status.st_mtim};
}

class DesktopRegistration : public DataFolderTest
{
  protected:
    fs::path Entry() const { return data / kDesktopEntryFile; }
    fs::path Mime() const { return data / kMimePackageFile; }
    fs::path Thumbnailer() const { return data / kThumbnailerFile; }

    // The program an entry starts, read the way a desktop reads it.
    std::string Started(const fs::path& entry)
    {
        const std::vector<std::string> argv =
            ExpandExec(KeyFileValue(ReadFileText(entry), "Exec"),
                       {{"%f", "F"}, {"%s", "S"}, {"%i", "I"}, {"%o", "O"}});
        const auto file = std::find_if(argv.begin(), argv.end(), [](const std::string& a) {
            return a == "F" || a == "--thumbnail";
        });
        return file == argv.begin() || file == argv.end() ? std::string() : *(file - 1);
    }
};

TEST_F(DesktopRegistration, WrittenOnceThenLeftAloneWhileCurrent)
{
    ProgramOutput o = Triglance(program, "--register");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const fs::path& file : {Entry(), Mime(), Thumbnailer()}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_NE(o.out.find(file.string()), std::string::npos) << o.out;
    }
    EXPECT_EQ(Started(Entry()), program);
    EXPECT_EQ(Started(Thumbnailer()), program);
    const Stamp entry = StampOf(Entry()), mime = StampOf(Mime()), thumb = StampOf(Thumbnailer());

    o = Triglance(program, "--register");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "already registered\n");
    EXPECT_TRUE(StampOf(Entry()) == entry);
    EXPECT_TRUE(StampOf(Mime()) == mime);
    EXPECT_TRUE(StampOf(Thumbnailer()) == thumb);
    // Nothing was put into the home folder: the data folder was given.
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(DesktopRegistration, RewrittenWhenItStartsAnotherProgram)
{
    ASSERT_TRUE(WriteDesktopFiles(data.string(), "/opt/elsewhere/triglance").ok);
    const Stamp mime = StampOf(Mime());
    const ProgramOutput o = Triglance(program, "--register");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Started(Entry()), program);
    EXPECT_EQ(Started(Thumbnailer()), program);
    // The type names no program and stays as it was.
    EXPECT_TRUE(StampOf(Mime()) == mime);
    EXPECT_EQ(o.out.find(Mime().string()), std::string::npos) << o.out;

    // An entry that is not ours at all is replaced too.
    WriteFileText(Entry(), "[Desktop Entry]\nName=Something else\n");
    ASSERT_EQ(Triglance(program, "--register").status, 0);
    EXPECT_EQ(Started(Entry()), program);
}

TEST_F(DesktopRegistration, UnregisterRemovesTheFiles)
{
    ASSERT_EQ(Triglance(program, "--register").status, 0);
    ProgramOutput o = Triglance(program, "--unregister");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const fs::path& file : {Entry(), Mime(), Thumbnailer()}) {
        EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_NE(o.out.find("removed " + file.string()), std::string::npos) << o.out;
    }
    o = Triglance(program, "--unregister");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "not registered\n");
}

TEST_F(DesktopRegistration, TheDesktopFindsTheEntryForStlFiles)
{
    ASSERT_EQ(Triglance(program, "--register").status, 0);
    const ProgramOutput valid =
        RunCapturing({"/usr/bin/desktop-file-validate", Entry().string()}, {}, dir);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out + valid.err, "");
    // The caches were refreshed: GLib lists the program for STL models and knows *.STL.
    const ProgramOutput mime =
        RunCapturing({"/usr/bin/gio", "mime", "model/stl"},
                     {"XDG_DATA_HOME=" + data.string(), "HOME=" + home.string()}, dir);
    EXPECT_NE(mime.out.find("triglance.desktop"), std::string::npos) << mime.out << mime.err;
    EXPECT_NE(ReadFileText(data / "mime" / "globs2").find("model/stl:*.STL"), std::string::npos);
}

TEST_F(DesktopRegistration, EntriesStartProgramsWhateverTheirPath)
{
    // A stand-in program that records its arguments, at paths full of what the desktop entry
    // rules reserve; GLib's own launcher starts it through the entry.
    const char* folders[] = {
        "plain",       "with space",        "quote \" and ' apostrophe", "dollar $HOME and `tick`",
        "back\\slash", "percent %f %% %20", "shell ~(a)#;&|*?<>=",       "日本語 フォルダ"};
    const fs::path model = dir / "a model %f.stl";
    WriteFileText(model, "");
    for (const char* folder : folders) {
        const fs::path bin = dir / folder;
        fs::create_directories(bin);
        const fs::path recorder = bin / "triglance";
        const fs::path record = dir / "record";
        fs::remove(record);
        WriteFileText(recorder, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.string() +
                                    ".new' && mv '" + record.string() + ".new' '" +
                                    record.string() + "'\n");
        fs::permissions(recorder, fs::perms::owner_all);
        ASSERT_TRUE(WriteDesktopFiles(data.string(), recorder.string(), true).ok) << folder;

        const ProgramOutput valid =
            RunCapturing({"/usr/bin/desktop-file-validate", Entry().string()}, {}, dir);
        EXPECT_EQ(valid.status, 0) << folder << valid.out << valid.err;
        const ProgramOutput launched =
            RunCapturing({"/usr/bin/gio", "launch", Entry().string(), model.string()},
                         {"HOME=" + home.string()}, dir);
        EXPECT_EQ(launched.status, 0) << folder << launched.err;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadFileText(record), recorder.string() + "\n" + model.string() + "\n") << folder;
    }
}

TEST_F(DesktopRegistration, TheProgramRegistersAndThumbnailsFromAnOddPath)
{
    // The real program and its module, copied to a folder whose name needs quoting.
    const fs::path bin = dir / "my $apps \"v1\" 100%";
    fs::create_directories(bin);
    const fs::path copy = bin / "triglance";
    fs::copy_file(program, copy);
    fs::copy_file(TRIGLANCE_MODULE, bin / fs::path(TRIGLANCE_MODULE).filename());
    ASSERT_EQ(Triglance(copy.string(), "--register").status, 0);
    EXPECT_EQ(Started(Entry()), copy.string());

    // Run the thumbnailer's command line as a file manager builds it.
    const fs::path out = dir / "thumb.png";
    const std::vector<std::string> argv =
        ExpandExec(KeyFileValue(ReadFileText(Thumbnailer()), "Exec"),
                   {{"%s", "64"}, {"%i", kModel}, {"%o", out.string()}});
    const ProgramOutput o =
        RunCapturing(argv, {"TRIGLANCE_CONFIG=" + (dir / "none.conf").string(), "DISPLAY"}, dir);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::optional<Picture> picture = ReadPng(out);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
}

TEST_F(DesktopRegistration, FailuresAreReportedAndChangeNothing)
{
    // A data folder that is a file cannot take the entry.
    WriteFileText(data, "not a folder");
    ProgramOutput o = Triglance(program, "--register");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(data.string()), std::string::npos) << o.err;
    EXPECT_EQ(ReadFileText(data), "not a folder");

    // A path that no entry can hold is refused before anything is written.
    fs::remove(data);
    const RegistrationReport report = WriteDesktopFiles(data.string(), "/bin/a\nExec=evil");
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.reason.find("control character"), std::string::npos);
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(DesktopRegistration, ARelativeDataFolderIsIgnoredForTheHomeDefault)
{
    const ProgramOutput o = RunCapturing(
        {program, "--register"}, {"XDG_DATA_HOME=relative/data", "HOME=" + home.string()}, dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(home / ".local/share" / kDesktopEntryFile));
    EXPECT_FALSE(fs::exists(dir / "relative"));
}

TEST_F(DesktopRegistration, StartUpRefreshNamesTheRunningProgram)
{
    // What the viewer calls at start-up, here from the test program itself.
    ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    ScopedEnv homeFolder("HOME", home.c_str());
    RegistrationReport report = RefreshDesktopRegistration();
    ASSERT_TRUE(report.ok) << report.reason;
    // The entry, the type, the thumbnailer and each size of the icon.
    EXPECT_EQ(report.changed.size(), 3u + std::size(kIconFiles));
    EXPECT_EQ(Started(Entry()), fs::canonical("/proc/self/exe").string());
    report = RefreshDesktopRegistration();
    EXPECT_TRUE(report.ok);
    EXPECT_TRUE(report.changed.empty());
    report = RemoveDesktopRegistration();
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.changed.size(), 3u + std::size(kIconFiles));
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(DesktopRegistration, InstallPutsTheFilesBesideTheProgram)
{
    const fs::path prefix = dir / "pre fix";
    const ProgramOutput install =
        RunCapturing({CMAKE_COMMAND, "--install", TRIGLANCE_BUILD_DIR, "--prefix", prefix.string()},
                     {}, dir, std::chrono::seconds(120));
    ASSERT_EQ(install.status, 0) << install.err;
    const fs::path share = prefix / "share";
    const fs::path installed = prefix / "bin" / "triglance";
    EXPECT_EQ(Started(share / kDesktopEntryFile), installed.string());
    EXPECT_EQ(Started(share / kThumbnailerFile), installed.string());
    EXPECT_EQ(ReadFileText(share / kMimePackageFile), MimePackageText());
    const ProgramOutput valid = RunCapturing(
        {"/usr/bin/desktop-file-validate", (share / kDesktopEntryFile).string()}, {}, dir);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor/scalable/apps/triglance.svg"));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::optional<Picture> icon =
            ReadPng(share / "icons/hicolor" / folder / "apps/triglance.png");
        ASSERT_TRUE(icon) << folder;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
    }
}

} // namespace
