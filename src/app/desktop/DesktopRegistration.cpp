/*
 * The public entry points find the user's data folder, the running executable and the program's
 * icon folder, then hand over to WriteDesktopFiles or RemoveDesktopFiles, which act on each file
 * through DesktopDataFolder. Each file is a DesktopFile: its path below the data folder, its text,
 * and the line whose presence marks it as already current. Paths actually written or removed are
 * appended to the report, and RefreshCaches reads that list to decide which cache tools to run.
 * Writing stops at the first failure, whereas removal goes through every file and keeps the first
 * failure's reason.
 */
#include "app/desktop/DesktopRegistration.h"

#include "app/desktop/DesktopDataFolder.h"
#include "app/desktop/DesktopFiles.h"
#include "platform/sys/UserDirectories.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// The cache tools finish in a fraction of a second; one that hangs must not hold up start-up.
constexpr int kToolDeadlineMs = 10000;
// An icon file larger than this is not ours.
constexpr std::streamsize kMaxIconSize = 4 << 20;

// currentLine is the test for leaving a stored file alone when not rewriting; the MIME package and
// the icons leave it empty, so any regular file there is kept.
struct DesktopFile {
    std::string relative; // below the data folder
    std::string text;
    std::string currentLine; // a stored file holding this line is left alone; empty: any file
};

std::vector<DesktopFile> FilesFor(const std::string& executable)
{
    return {{kDesktopEntryFile, DesktopEntryText(executable), DesktopEntryExecLine(executable)},
            {kMimePackageFile, MimePackageText(), {}},
            {kThumbnailerFile, ThumbnailerText(executable), ThumbnailerExecLine(executable)}};
}

// The icons found in the program's own icon theme folder; none without one.
std::vector<DesktopFile> IconsFrom(const std::string& iconFolder)
{
    std::vector<DesktopFile> icons;
    if (iconFolder.empty())
        return icons;
    for (const char* icon : kIconFiles) {
        // A missing, unreadable, empty or oversized icon is skipped without a report; kMaxIconSize
        // is 4 << 20, 4 MiB.
        std::ifstream in(iconFolder + "/" + icon, std::ios::binary);
        std::string bytes;
        if (in && in.seekg(0, std::ios::end) && in.tellg() <= kMaxIconSize && in.seekg(0))
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (!bytes.empty())
            icons.push_back({std::string(kIconThemeFolder) + "/" + icon, std::move(bytes), {}});
    }
    return icons;
}

// Overwrites any earlier reason; the false it returns is unused by these callers.
bool Fail(RegistrationReport& report, std::string reason)
{
    report.ok = false;
    report.reason = std::move(reason);
    return false;
}

// The folder and the name of a file below the data folder.
std::pair<std::string, std::string> SplitRelative(const std::string& relative)
{
    // Example: "mime/packages/x.xml" splits into "mime/packages" and "x.xml". Every relative
    // passed here holds a slash.
    const std::size_t slash = relative.rfind('/');
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// Runs a cache tool on folder when it is installed, silently, and waits for it within the
// deadline; whatever happens, the caller goes on.
void RunCacheTool(const char* tool, const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // Standard input, output and error go to /dev/null, so the tool can neither read the host's
    // terminal nor write to it.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    // Arguments go to the tool as they are; no shell ever sees the path.
    std::string name = tool;
    // Copies, because argv must hold non-const char pointers.
    std::string argument = folder;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH, so a tool missing from it only makes spawning fail.
    const int spawned = posix_spawnp(&child, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return; // not installed
    const timespec pause = {0, 5 * 1000 * 1000};
    // Polls every 5 ms, up to 2000 times for the 10000 ms deadline; a tool still running is then
    // killed and reaped with a blocking waitpid, so no zombie is left.
    for (int waited = 0; waited < kToolDeadlineMs; waited += 5) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return; // finished, or reaped by a handler of the host program
        ::nanosleep(&pause, nullptr);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

void RefreshCaches(const std::string& dataFolder, const RegistrationReport& report)
{
    bool entries = false;
    bool types = false;
    // Changed paths end in their relative name, so ends_with picks out the entry and MIME files;
    // changed icons start no tool.
    for (const std::string& path : report.changed) {
        entries = entries || path.ends_with(kDesktopEntryFile);
        types = types || path.ends_with(kMimePackageFile);
    }
    if (types)
        RunCacheTool("update-mime-database", dataFolder + "/mime");
    if (entries)
        RunCacheTool("update-desktop-database", dataFolder + "/applications");
}

// Makes change in the user's data folder and refreshes the caches after it; never throws.
template <typename Change> RegistrationReport InUserDataFolder(const Change& change)
try {
    // The function-try-block turns any std::exception from here, from change or from the refresh
    // into a failed report.
    const std::string dataFolder = XdgBaseDirectory("XDG_DATA_HOME", ".local/share").string();
    if (dataFolder.empty())
        return {false, {}, "no home folder to keep the desktop entry in"};
    RegistrationReport report = change(dataFolder);
    // Runs even when change failed, for the files it changed before stopping.
    RefreshCaches(dataFolder, report);
    return report;
} catch (const std::exception& error) {
    return {false, {}, error.what()};
}

} // namespace

std::string RunningExecutable(std::string* reason)
{
    std::string path(4096, '\0');
    // readlink writes no terminating NUL; a length that fills the whole buffer may be truncated,
    // so it is treated as too long.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        if (reason)
            *reason = std::string("/proc/self/exe: ") +
                      (length < 0 ? std::strerror(errno) : "path too long");
        return {};
    }
    path.resize(static_cast<std::size_t>(length));
    // A program replaced or removed while running has no file to start any more.
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        if (reason)
            *reason = path + ": the running program's file is gone";
        return {};
    }
    return path;
}

std::string ProgramIconFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // The string literal macro is joined to "/../" at compile time; an unreadable link leaves this
    // candidate empty so only the build folder is tried.
    const std::string installed =
        error ? std::string() : exe.parent_path().string() + "/../" TRIGLANCE_ICON_SUBDIR;
    for (const std::string& folder : {installed, std::string(TRIGLANCE_BUILD_ICON_DIR)})
        if (!folder.empty() && std::filesystem::is_regular_file(
                                   folder + "/" + kIconFiles[std::size(kIconFiles) - 1], error))
            return folder;
    return {};
}

RegistrationReport WriteDesktopFiles(const std::string& dataFolder, const std::string& executable,
                                     bool rewrite, const std::string& iconFolder)
{
    RegistrationReport report;
    std::string reason;
    if (!IsRegistrablePath(executable, &reason)) {
        Fail(report, reason);
        return report;
    }
    const std::optional<DesktopDataFolder> data =
        DesktopDataFolder::Open(dataFolder, true, &reason);
    if (!data) {
        Fail(report, reason);
        return report;
    }
    std::vector<DesktopFile> files = FilesFor(executable);
    std::vector<DesktopFile> icons = IconsFrom(iconFolder);
    // Icons go after the three texts, so changed lists them last.
    std::move(icons.begin(), icons.end(), std::back_inserter(files));
    for (const DesktopFile& file : files) {
        const auto [folderName, name] = SplitRelative(file.relative);
        // Each file descends again from the data folder, creating missing folders with 0700.
        const std::optional<DesktopDataFolder> folder = data->Descend(folderName, true, &reason);
        if (!folder) {
            Fail(report, reason);
            return report;
        }
        if (!rewrite && folder->HoldsLine(name, file.currentLine))
            continue;
        // Files already written before a failure stay, and remain listed in changed.
        if (!folder->Replace(name, file.text, &reason)) {
            Fail(report, reason);
            return report;
        }
        report.changed.push_back(dataFolder + "/" + file.relative);
    }
    return report;
}

RegistrationReport RemoveDesktopFiles(const std::string& dataFolder)
{
    RegistrationReport report;
    std::vector<std::string> relatives = {kDesktopEntryFile, kMimePackageFile, kThumbnailerFile};
    for (const char* icon : kIconFiles)
        relatives.push_back(std::string(kIconThemeFolder) + "/" + icon);
    std::string reason;
    const std::optional<DesktopDataFolder> data =
        DesktopDataFolder::Open(dataFolder, false, &reason);
    if (!data) {
        // Nothing was ever registered there.
        std::error_code error;
        // A data folder that does not exist means nothing was ever registered, which is success
        // with nothing changed.
        if (!std::filesystem::exists(dataFolder, error))
            return report;
        Fail(report, reason);
        return report;
    }
    for (const std::string& relative : relatives) {
        const auto [folderName, name] = SplitRelative(relative);
        const std::string path = dataFolder + "/" + relative;
        const std::optional<DesktopDataFolder> folder = data->Descend(folderName, false, &reason);
        bool removed = false;
        if (!folder) {
            std::error_code error;
            // A missing folder has nothing to remove; a failure is recorded only when the folder
            // exists and no earlier failure was, so the first reason is kept and the loop
            // continues.
            if (std::filesystem::exists(dataFolder + "/" + folderName, error) && report.ok)
                Fail(report, reason);
        } else if (!folder->Remove(name, &removed, &reason) && report.ok) {
            Fail(report, reason);
        }
        if (removed)
            report.changed.push_back(path);
    }
    return report;
}

RegistrationReport RefreshDesktopRegistration()
{
    return InUserDataFolder([](const std::string& dataFolder) {
        RegistrationReport report;
        // The reason is written straight into the report, which is returned failed without
        // touching any file.
        const std::string executable = RunningExecutable(&report.reason);
        if (executable.empty()) {
            report.ok = false;
            return report;
        }
        return WriteDesktopFiles(dataFolder, executable, false, ProgramIconFolder());
    });
}

RegistrationReport RemoveDesktopRegistration()
{
    return InUserDataFolder(
        [](const std::string& dataFolder) { return RemoveDesktopFiles(dataFolder); });
}
