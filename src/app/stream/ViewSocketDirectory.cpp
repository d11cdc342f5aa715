/*
 * Keeps the viewer's socket folder and the sockets inside it, one for each running view, named
 * "view-" plus its process id plus ".sock". OpenViewSocketDirectory makes the folder when asked,
 * then only hands back its path after checking that it is a real folder owned by the effective
 * user with mode 0700; on failure it returns an empty path and sets reason. ListRunningViews and
 * RemoveStaleViewSockets go through that folder's entries by name, and test each socket with a
 * non-blocking connect. ConnectViewSocket gives back a connected descriptor only when the listener
 * runs as the same user.
 */
#include "app/stream/ViewSocketDirectory.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

const char kPrefix[] = "view-";
const char kSuffix[] = ".sock";

// Reads errno when called, so it must come straight after the failed call.
std::string SystemReason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

std::string ViewSocketDirectoryPath()
{
    // A relative runtime folder is to be ignored, as if it were not set.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Example: with XDG_RUNTIME_DIR unusable and TMPDIR unset, user 1000 gets
    // "/tmp/triglance-1000".
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/triglance";
    const char* temporary = std::getenv("TMPDIR");
    std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return base + "/triglance-" + std::to_string(::geteuid());
}

std::string OpenViewSocketDirectory(bool create, std::string* reason)
{
    const std::string path = ViewSocketDirectoryPath();
    // An existing path is accepted here and then checked below like any other.
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = SystemReason(path);
        return {};
    }
    struct stat status;
    // lstat rather than stat, so a symbolic link fails the folder test instead of being followed.
    if (::lstat(path.c_str(), &status) != 0) {
        *reason = SystemReason(path);
        return {};
    }
    // Someone else's folder, or one others may write to, could hand a sender a socket of
    // theirs or let them replace ours.
    if (!S_ISDIR(status.st_mode)) {
        *reason = path + ": not a folder";
        return {};
    }
    if (status.st_uid != ::geteuid()) {
        *reason = path + ": belongs to another user";
        return {};
    }
    // 07777 takes in the setuid, setgid and sticky bits too, so the mode must be exactly 0700.
    if ((status.st_mode & 07777) != 0700) {
        *reason = path + ": others may use it (its mode is not 0700)";
        return {};
    }
    return path;
}

std::string ViewSocketName(pid_t pid)
{
    return kPrefix + std::to_string(pid) + kSuffix;
}

pid_t ViewSocketPid(const std::string& name)
{
    // sizeof counts the closing null, so both lengths are 5.
    const std::size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
    // Example: "view-123.sock" gives "123"; "view-.sock", with no digits, is refused by the length
    // test.
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return 0;
    return ParseViewPid(name.substr(prefix, name.size() - prefix - suffix));
}

pid_t ParseViewPid(const std::string& digits)
{
    // Nine digits at most: every process id fits, and so does the number.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<pid_t>(std::stol(digits));
}

std::vector<RunningView> ListRunningViews()
{
    std::vector<RunningView> views;
    std::string reason;
    // create is false: listing never makes the folder.
    const std::string directory = OpenViewSocketDirectory(false, &reason);
    if (directory.empty())
        return views;
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return views;
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = ViewSocketPid(entry->d_name);
        // ".", ".." and any file not named like a view socket are skipped.
        if (pid == 0)
            continue;
        RunningView view{pid, directory + "/" + entry->d_name};
        if (ViewSocketListens(view.path))
            views.push_back(std::move(view));
    }
    ::closedir(folder);
    // Views come out ordered by process id.
    std::sort(views.begin(), views.end(),
              [](const RunningView& a, const RunningView& b) { return a.pid < b.pid; });
    return views;
}

int RemoveStaleViewSockets(const std::string& directory)
{
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = ViewSocketPid(entry->d_name);
        // The calling process's own socket is never removed.
        if (pid == 0 || pid == ::getpid())
            continue;
        const std::string path = directory + "/" + entry->d_name;
        struct stat status;
        // Only sockets are removed; a file of another kind with a view's name stays.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        // A process of that id, even of another user, may still be the view; and a process
        // in another namespace may listen on a socket whose id means nothing here.
        if (::kill(pid, 0) == 0 || errno != ESRCH || ViewSocketListens(path))
            continue;
        // Counted only when the unlink itself worked.
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(folder);
    return removed;
}

bool MakeViewSocketAddress(const std::string& path, sockaddr_un* address, std::string* reason)
{
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // Leaves room for the closing null, which the copy below includes.
    if (path.size() >= sizeof address->sun_path) {
        *reason = path + ": the path is too long for a socket";
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

int ConnectViewSocket(const std::string& path, std::string* reason)
{
    sockaddr_un address;
    if (!MakeViewSocketAddress(path, &address, reason))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *reason = SystemReason("socket");
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *reason = SystemReason(path);
        ::close(fd);
        return -1;
    }
    // The listener's credentials, as they were when it began to listen.
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED is specific to Linux; a reply of another size counts as a failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        *reason = SystemReason(path);
        ::close(fd);
        return -1;
    }
    if (peer.uid != ::geteuid()) {
        *reason =
            path + ": the socket belongs to another user (uid " + std::to_string(peer.uid) + ")";
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and must close it.
    return fd;
}

bool ViewSocketListens(const std::string& path)
{
    sockaddr_un address;
    std::string reason;
    if (!MakeViewSocketAddress(path, &address, &reason))
        return false;
    // Without blocking: a view too busy to take the connection yet is still there.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // On a Unix socket a non-blocking connect fails with EAGAIN when the listener's queue is full,
    // so that counts as listening.
    const bool listens =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EAGAIN;
    ::close(fd);
    return listens;
}
