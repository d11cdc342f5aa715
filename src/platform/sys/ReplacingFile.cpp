#include "platform/sys/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr const char* kOperation = "write";

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The longest name a folder takes where the system cannot say.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kSuffixLength = 8;

// The longest file name the folder takes.
std::size_t NameMax(const std::filesystem::path& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kNameMax;
}

// name cut to at most length bytes, not inside a UTF-8 character.
std::string CutName(const std::string& name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

// A name no other writer picks: the leaf with a random suffix, hidden beside the target. A
// leaf near the folder's limit is shortened, so that the temporary fits where the target does.
std::string TemporaryName(const std::filesystem::path& destination, std::size_t nameMax,
                          std::minstd_rand& random)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t extra = 2 + kSuffixLength; // the leading and the separating dot
    const std::size_t room = nameMax > extra ? nameMax - extra : 1;
    // Built by appending: GCC 12 warns falsely about prepending to a temporary string.
    std::string leaf = ".";
    leaf += CutName(destination.filename().string(), room);
    leaf += '.';
    for (std::size_t i = 0; i < kSuffixLength; ++i)
        leaf += letters[random() % (sizeof letters - 1)];
    return (destination.parent_path() / leaf).string();
}

} // namespace

ReplacingFile::~ReplacingFile()
{
    Abandon();
}

bool ReplacingFile::Open(const std::filesystem::path& target, mode_t newFileMode, Failure* failure)
{
    Abandon();
    subject = target.string();
    std::filesystem::path resolved = target;
    struct stat info {
    };
    // Writing through a link replaces the file it names, as writing in place would.
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code error;
        std::filesystem::path followed = std::filesystem::canonical(target, error);
        if (!error)
            resolved = followed;
    }
    bool keepMode = false;
    if (::stat(resolved.c_str(), &info) == 0) {
        // A device or FIFO cannot be replaced by a file, and a directory must not be.
        if (S_ISDIR(info.st_mode))
            return FailWithErrno(failure, kOperation, subject, EISDIR);
        if (!S_ISREG(info.st_mode))
            return Fail(failure, kOperation, subject, "not a regular file");
        keepMode = true;
    }
    if (resolved.filename().empty())
        return FailWithErrno(failure, kOperation, subject, EISDIR);
    destination = resolved.string();

    std::minstd_rand random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    const std::size_t nameMax = NameMax(resolved.parent_path());
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(resolved, nameMax, random);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    keepMode ? 0600 : newFileMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        temporary.clear();
        return FailWithErrno(failure, kOperation, subject, error);
    }
    if (keepMode && ::fchmod(fd, info.st_mode & 07777) != 0)
        return FailAndAbandon(failure, errno);
    buffer.reset(new (std::nothrow) char[kBufferSize]);
    buffered = 0;
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size, Failure* failure)
{
    if (fd < 0)
        return FailWithErrno(failure, kOperation, subject, EBADF);
    const char* bytes = static_cast<const char*>(data);
    if (!buffer || size >= kBufferSize) {
        if (!Flush(failure))
            return false;
        return WriteAll(fd, bytes, size) || FailAndAbandon(failure, errno);
    }
    if (buffered + size > kBufferSize && !Flush(failure))
        return false;
    std::memcpy(buffer.get() + buffered, bytes, size);
    buffered += size;
    return true;
}

bool ReplacingFile::Flush(Failure* failure)
{
    if (buffered == 0)
        return true;
    const std::size_t size = buffered;
    buffered = 0;
    return WriteAll(fd, buffer.get(), size) || FailAndAbandon(failure, errno);
}

bool ReplacingFile::Commit(Failure* failure)
{
    if (fd < 0)
        return FailWithErrno(failure, kOperation, subject, EBADF);
    if (!Flush(failure))
        return false;
    if (::fsync(fd) != 0)
        return FailAndAbandon(failure, errno);
    // close() can be the first to report a full disk.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return FailAndAbandon(failure, errno);
    if (::rename(temporary.c_str(), destination.c_str()) != 0)
        return FailAndAbandon(failure, errno);
    temporary.clear();
    // The rename itself lasts only once the directory is on disk too.
    const std::string directory = std::filesystem::path(destination).parent_path().string();
    const int dirFd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void ReplacingFile::Abandon()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    buffered = 0;
}

bool ReplacingFile::FailAndAbandon(Failure* failure, int error)
{
    Abandon();
    return FailWithErrno(failure, kOperation, subject, error);
}

bool ReplaceFileContent(const std::filesystem::path& target, const void* data, std::size_t size,
                        mode_t newFileMode, Failure* failure)
{
    ReplacingFile file;
    return file.Open(target, newFileMode, failure) && file.Write(data, size, failure) &&
           file.Commit(failure);
}
