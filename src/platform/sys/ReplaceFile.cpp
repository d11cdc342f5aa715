#include "platform/sys/ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Names longer than this are cut for the new file, which must stay within NAME_MAX.
constexpr std::size_t kMaxLeaf = 200;

bool Fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

bool FailWithErrno(std::string* reason, const char* step)
{
    return Fail(reason, std::string(step) + ": " + std::strerror(errno));
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a new file beside path with a name nobody else uses; -1 with errno set on failure.
int CreateSibling(const std::string& path, mode_t mode, std::string& created)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.size() > kMaxLeaf)
        leaf.resize(kMaxLeaf);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::minstd_rand pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = folder + "." + leaf + ".";
        for (int i = 0; i < 6; ++i)
            created += kLetters[pick() % (sizeof kLetters - 1)];
        const int fd =
            ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The folder of path, opened for fsync; -1 when it cannot be.
int OpenFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool Replace(const std::string& path, mode_t mode,
             const std::function<bool(int fd, const std::string& newFile)>& write,
             std::string* reason)
{
    struct stat old = {};
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return FailWithErrno(reason, path.c_str());
    // Renaming over a device or a FIFO would swap the node itself for a plain file.
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
        return Fail(reason, path + ": not a regular file");

    std::string created;
    const int fd = CreateSibling(path, mode, created);
    if (fd < 0)
        return FailWithErrno(reason, path.c_str());
    bool ok = !exists || !S_ISREG(old.st_mode) || ::fchmod(fd, old.st_mode & 07777) == 0;
    if (!ok)
        FailWithErrno(reason, path.c_str());
    if (ok && !write(fd, created)) {
        ok = false;
        Fail(reason, path + ": cannot be written");
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        FailWithErrno(reason, path.c_str());
    }
    // close() may be the first to report a full disk.
    if (::close(fd) != 0 && ok) {
        ok = false;
        FailWithErrno(reason, path.c_str());
    }
    if (ok && ::rename(created.c_str(), path.c_str()) != 0) {
        ok = false;
        FailWithErrno(reason, path.c_str());
    }
    if (!ok) {
        ::unlink(created.c_str());
        return false;
    }
    // The rename lasts through a crash only once the folder is synced too.
    const int folder = OpenFolderOf(path);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

bool ReplaceFileVia(const std::string& path, mode_t mode,
                    const std::function<bool(const std::string& newFile)>& write,
                    std::string* reason)
{
    return Replace(
        path, mode, [&write](int, const std::string& newFile) { return write(newFile); }, reason);
}

bool ReplaceFileWithText(const std::string& path, std::string_view content, mode_t mode,
                         std::string* reason)
{
    return Replace(
        path, mode, [content](int fd, const std::string&) { return WriteAll(fd, content); },
        reason);
}
