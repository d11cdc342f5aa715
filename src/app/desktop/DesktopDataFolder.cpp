/*
 * Wraps an open directory descriptor so that every later lookup, write and removal is resolved
 * against that descriptor rather than by walking a path again. Open makes and checks the root
 * folder, and Descend walks down from it one name at a time with openat, checking each step with
 * FolderProblem and returning a new object that owns the last step's descriptor. HoldsLine,
 * Replace and Remove then act only on single names inside that folder. Each object owns its
 * descriptor alone: moves hand it over and leave -1 behind, and the destructor closes it.
 */
#include "app/desktop/DesktopDataFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// A stored file larger than this is not ours and is simply rewritten.
constexpr off_t kMaxReadSize = 64 * 1024;

// The error defaults to errno as it stands at the call, so callers build the reason before any
// other call can change errno.
std::string SystemReason(const std::string& what, int error = errno)
{
    return what + ": " + std::strerror(error);
}

// A group whose only member is the user, as a system of user private groups gives each user:
// its members' writing is the user's own.
bool IsPrivateGroup(gid_t gid)
{
    // A null user or group counts as not private, so write permission for that group then counts
    // as other users' writing.
    const passwd* user = ::getpwuid(::geteuid());
    const group* grp = ::getgrgid(gid);
    if (user == nullptr || grp == nullptr || user->pw_gid != gid ||
        std::strcmp(grp->gr_name, user->pw_name) != 0)
        return false;
    // Every listed member must be the user; an empty member list passes, and the primary-group and
    // name checks above carry the decision.
    for (char** member = grp->gr_mem; *member != nullptr; ++member)
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    return true;
}

// Why the folder described by status must not take our files; empty when it may.
std::string FolderProblem(const struct stat& status)
{
    // Example: a folder the user owns with mode 1777 is refused by nothing, because the sticky bit
    // offsets its writable bits, while mode 0775 with a shared group is refused; a root-owned
    // folder passes the owner test.
    if (!S_ISDIR(status.st_mode))
        return "not a folder";
    // Root owns the system's shared folders and may write anywhere anyway.
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return "the folder belongs to another user";
    const bool othersWrite = (status.st_mode & S_IWOTH) != 0 ||
                             ((status.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(status.st_gid));
    // In a sticky folder nobody but its owner can remove or rename what is ours.
    if (othersWrite && (status.st_mode & S_ISVTX) == 0)
        return "other users may write to the folder";
    return {};
}

// Partial writes advance through the buffer and EINTR retries. A zero-byte write sets EIO, so that
// on false errno always explains the failure to the caller.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Private, and reached only from Open and Descend; owner is the folder's st_uid, which Replace
// consults before replacing a link.
DesktopDataFolder::DesktopDataFolder(int fd, std::string path, uid_t owner)
    : m_nFd(fd), m_strPath(std::move(path)), m_owner(owner)
{
}

DesktopDataFolder::~DesktopDataFolder()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

// The source is left with -1, so its destructor cannot close the descriptor this object now owns.
DesktopDataFolder::DesktopDataFolder(DesktopDataFolder&& other) noexcept
    : m_nFd(std::exchange(other.m_nFd, -1)), m_strPath(std::move(other.m_strPath)),
      m_owner(other.m_owner)
{
}

DesktopDataFolder& DesktopDataFolder::operator=(DesktopDataFolder&& other) noexcept
{
    // Without the self-check the object would close its own descriptor and then take -1 from
    // itself.
    if (this != &other) {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = std::exchange(other.m_nFd, -1);
        m_strPath = std::move(other.m_strPath);
        m_owner = other.m_owner;
    }
    return *this;
}

std::optional<DesktopDataFolder> DesktopDataFolder::Open(const std::string& path, bool create,
                                                         std::string* reason)
{
    if (create) {
        // Private, as the base directory rules ask of the folders they make.
        for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            const std::string folder = path.substr(0, slash);
            if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
                *reason = SystemReason(folder);
                return std::nullopt;
            }
            if (slash == std::string::npos)
                break;
        }
    }
    // No O_NOFOLLOW here, so a link given as the path itself is followed; fstat then describes the
    // directory actually opened, and that is the one checked and used afterwards.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        *reason = SystemReason(path);
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    // Built before the check so that a refused folder's descriptor is closed when this object goes
    // out of scope.
    DesktopDataFolder folder(fd, path, status.st_uid);
    if (const std::string problem = FolderProblem(status); !problem.empty()) {
        *reason = path + ": " + problem;
        return std::nullopt;
    }
    return folder;
}

std::optional<DesktopDataFolder> DesktopDataFolder::Descend(const std::string& relative,
                                                            bool create, std::string* reason) const
{
    // parent starts as this folder's descriptor and becomes each step's descriptor in turn.
    // Example "icons/hicolor/16x16/apps" takes four steps and extends path by each name, so
    // reasons name the full path.
    int parent = m_nFd;
    std::string path = m_strPath;
    std::optional<DesktopDataFolder> current;
    for (std::size_t start = 0; start < relative.size();) {
        // When no slash remains, the component ends at the string's end, and start moves past the
        // end, ending the loop.
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string name = relative.substr(start, slash - start);
        start = slash + 1;
        // Empty components from a leading, doubled or trailing slash are skipped.
        if (name.empty())
            continue;
        path += "/" + name;
        int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A second openat follows mkdirat; EEXIST is tolerated, so a folder that appeared in the
        // meantime is simply opened.
        if (fd < 0 && errno == ENOENT && create) {
            if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
                *reason = SystemReason(path);
                return std::nullopt;
            }
            fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        struct stat entry;
        // A refusal by O_NOFOLLOW is confirmed with an fstatat that does not follow, so only a
        // real link is judged by its owner; anything else falls through to the failure below.
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) &&
            ::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(entry.st_mode)) {
            // A link of our own is our choice of where the folder is; one of anybody else's
            // could point anywhere we may write.
            if (entry.st_uid != ::geteuid()) {
                *reason = path + ": a link of another user";
                return std::nullopt;
            }
            // The user's own link is followed, and its target still faces FolderProblem below like
            // any other step.
            fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        struct stat status;
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            *reason = SystemReason(path);
            if (fd >= 0)
                ::close(fd);
            return std::nullopt;
        }
        // Replacing current closes the previous step's descriptor, which is needed only as parent
        // by the openat calls above; emplacing before the check also closes this one on refusal.
        current.emplace(DesktopDataFolder(fd, path, status.st_uid));
        if (const std::string problem = FolderProblem(status); !problem.empty()) {
            *reason = path + ": " + problem;
            return std::nullopt;
        }
        parent = current->m_nFd;
    }
    // An empty or all-slash relative yields a fresh descriptor of this same folder through ".", so
    // the result owns its own; the owner is kept rather than read again.
    if (!current) {
        const int fd = ::openat(m_nFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            *reason = SystemReason(m_strPath);
            return std::nullopt;
        }
        current.emplace(DesktopDataFolder(fd, m_strPath, m_owner));
    }
    return current;
}

// O_NONBLOCK keeps opening a FIFO under name from blocking and O_NOCTTY keeps a terminal from
// becoming the controlling one; S_ISREG then rejects both.
bool DesktopDataFolder::HoldsLine(const std::string& name, const std::string& line) const
{
    // A link is never taken for our file: what it names is not ours to judge or to keep.
    const int fd =
        ::openat(m_nFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status;
    bool holds = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (holds && !line.empty()) {
        holds = false;
        // A file larger than kMaxReadSize gets an empty buffer, so no line can match and false
        // makes the caller rewrite it.
        std::string text(status.st_size <= kMaxReadSize ? std::size_t(status.st_size) : 0, '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        text.resize(got);
        // Lines are compared exactly, without trimming, and the last line counts without a
        // newline. Example: line "Exec=/x %f" matches the text "a\nExec=/x %f\n" at its second
        // line; the loop stops at the first match.
        for (std::size_t start = 0; start < text.size() && !holds;) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            holds = text.compare(start, end - start, line) == 0 && end - start == line.size();
            start = end + 1;
        }
    }
    ::close(fd);
    return holds;
}

bool DesktopDataFolder::Replace(const std::string& name, const std::string& bytes,
                                std::string* reason) const
{
    const std::string path = m_strPath + "/" + name;
    struct stat entry;
    // A missing name is fine; an existing directory or, in a folder the user does not own, a link
    // is refused before anything is written.
    if (::fstatat(m_nFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(entry.st_mode)) {
            *reason = SystemReason(path, EISDIR);
            return false;
        }
        if (S_ISLNK(entry.st_mode) && m_owner != ::geteuid()) {
            *reason = path + ": a link, in a folder that is not yours";
            return false;
        }
    }
    // Written beside it under a name no other writer picks, then renamed into place: the
    // rename replaces the entry itself, whatever it was, and never writes through it.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The seed mixes random_device with the pid. Each try builds ".name." plus 8 of the 62
    // letters, and O_EXCL with O_NOFOLLOW turns any existing entry there, link included, into
    // EEXIST and another try; any other error stops at once.
    std::minstd_rand random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = "." + name + ".";
        for (int i = 0; i < 8; ++i)
            temporary += letters[random() % (sizeof letters - 1)];
        fd = ::openat(m_nFd, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = SystemReason(path);
        return false;
    }
    // The data is flushed to disk before the rename makes it visible under name. error keeps errno
    // from writing because close may change it, and on every failure the temporary is unlinked,
    // leaving name as it was.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written ||
        ::renameat(m_nFd, temporary.c_str(), m_nFd, name.c_str()) != 0) {
        *reason = SystemReason(path, written ? errno : error);
        ::unlinkat(m_nFd, temporary.c_str(), 0);
        return false;
    }
    ::fsync(m_nFd);
    return true;
}

bool DesktopDataFolder::Remove(const std::string& name, bool* removed, std::string* reason) const
{
    *removed = false;
    // flag 0 removes a link itself, never its target; a directory under name fails and is
    // reported.
    if (::unlinkat(m_nFd, name.c_str(), 0) == 0) {
        *removed = true;
        return true;
    }
    // A name already absent counts as success, with *removed left false.
    if (errno == ENOENT)
        return true;
    *reason = SystemReason(m_strPath + "/" + name);
    return false;
}
