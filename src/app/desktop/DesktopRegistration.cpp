#include "app/desktop/DesktopRegistration.h"

#include "app/desktop/DesktopFiles.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/UserDirectories.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// A stored entry larger than this is not ours and is simply rewritten.
constexpr std::streamsize kMaxEntrySize = 64 * 1024;
// The cache tools finish in a fraction of a second; one that hangs must not hold up start-up.
constexpr int kToolDeadlineMs = 10000;

struct DesktopFile {
    const char* relative;
    std::string text;
    std::string currentLine; // a stored file holding this line is left alone; empty: any file
};

std::vector<DesktopFile> FilesFor(const std::string& executable)
{
    return {{kDesktopEntryFile, DesktopEntryText(executable), DesktopEntryExecLine(executable)},
            {kMimePackageFile, MimePackageText(), {}},
            {kThumbnailerFile, ThumbnailerText(executable), ThumbnailerExecLine(executable)}};
}

bool Fail(RegistrationReport& report, std::string reason)
{
    report.ok = false;
    report.reason = std::move(reason);
    return false;
}

// Whether the file at path exists and holds line as one of its lines.
bool IsCurrent(const std::string& path, const std::string& line)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (line.empty())
        return true;
    if (status.st_size > kMaxEntrySize)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string stored;
    while (std::getline(in, stored))
        if (stored == line)
            return true;
    return false;
}

// Makes the missing folders on the way to dataFolder/relative, private as the base directory
// rules ask.
bool MakeFolders(const std::string& dataFolder, const std::string& relative,
                 RegistrationReport& report)
{
    const std::string path = dataFolder + "/" + relative;
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(report, folder + ": " + std::strerror(errno));
    }
    return true;
}

// Runs a cache tool on folder when it is installed, silently, and waits for it within the
// deadline; whatever happens, the caller goes on.
void RunCacheTool(const char* tool, const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    // Arguments go to the tool as they are; no shell ever sees the path.
    std::string name = tool;
    std::string argument = folder;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return; // not installed
    const timespec pause = {0, 5 * 1000 * 1000};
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
    const std::string dataFolder = XdgBaseDirectory("XDG_DATA_HOME", ".local/share").string();
    if (dataFolder.empty())
        return {false, {}, "no home folder to keep the desktop entry in"};
    RegistrationReport report = change(dataFolder);
    RefreshCaches(dataFolder, report);
    return report;
} catch (const std::exception& error) {
    return {false, {}, error.what()};
}

} // namespace

std::string RunningExecutable(std::string* reason)
{
    std::string path(4096, '\0');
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

RegistrationReport WriteDesktopFiles(const std::string& dataFolder, const std::string& executable,
                                     bool rewrite)
{
    RegistrationReport report;
    std::string reason;
    if (!IsRegistrablePath(executable, &reason)) {
        Fail(report, reason);
        return report;
    }
    for (const DesktopFile& file : FilesFor(executable)) {
        const std::string path = dataFolder + "/" + file.relative;
        if (!rewrite && IsCurrent(path, file.currentLine))
            continue;
        if (!MakeFolders(dataFolder, file.relative, report))
            return report;
        Failure failure;
        if (!ReplaceFileContent(path, file.text.data(), file.text.size(), 0644, &failure)) {
            Fail(report, failure.Message());
            return report;
        }
        report.changed.push_back(path);
    }
    return report;
}

RegistrationReport RemoveDesktopFiles(const std::string& dataFolder)
{
    RegistrationReport report;
    for (const char* relative : {kDesktopEntryFile, kMimePackageFile, kThumbnailerFile}) {
        const std::string path = dataFolder + "/" + relative;
        if (::unlink(path.c_str()) == 0)
            report.changed.push_back(path);
        else if (errno != ENOENT && report.ok)
            Fail(report, path + ": " + std::strerror(errno));
    }
    return report;
}

RegistrationReport RefreshDesktopRegistration()
{
    return InUserDataFolder([](const std::string& dataFolder) {
        RegistrationReport report;
        const std::string executable = RunningExecutable(&report.reason);
        if (executable.empty()) {
            report.ok = false;
            return report;
        }
        return WriteDesktopFiles(dataFolder, executable);
    });
}

RegistrationReport RemoveDesktopRegistration()
{
    return InUserDataFolder(
        [](const std::string& dataFolder) { return RemoveDesktopFiles(dataFolder); });
}
