/*
 * Opens a path for reading only when it is a regular file, checking the type on the descriptor
 * already opened so the check and the read concern the same file. The Failure overloads do the
 * work; the string overloads call them and copy out just the reason, leaving *reason untouched on
 * success.
 */
#include "platform/sys/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void SetReason(std::string* reason, const Failure& failure)
{
    if (reason)
        *reason = failure.reason;
}

} // namespace

int OpenRegularFileDescriptor(const char* path, Failure* failure)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        FailWithErrno(failure, "read", path, errno);
        return -1;
    }
    struct stat status = {};
    // errno is saved here because close() below may change it.
    const int error = ::fstat(fd, &status) != 0 ? errno : 0;
    if (error != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        // A directory reports EISDIR with that errno, while FIFOs, devices and sockets get the
        // plain reason with errorNumber 0.
        if (error != 0 || S_ISDIR(status.st_mode))
            FailWithErrno(failure, "read", path, error != 0 ? error : EISDIR);
        else
            Fail(failure, "read", path, "not a regular file");
        return -1;
    }
    // Reads of a regular file never block anyway; drop the flag so stdio behaves as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularFile(const char* path, Failure* failure)
{
    const int fd = OpenRegularFileDescriptor(path, failure);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    // On fdopen failure no FILE took ownership of the descriptor, so it is closed here after errno
    // is recorded.
    if (!file) {
        FailWithErrno(failure, "read", path, errno);
        ::close(fd);
    }
    return file;
}

int OpenRegularFileDescriptor(const char* path, std::string* reason)
{
    Failure failure;
    const int fd = OpenRegularFileDescriptor(path, &failure);
    if (fd < 0)
        SetReason(reason, failure);
    return fd;
}

std::FILE* OpenRegularFile(const char* path, std::string* reason)
{
    Failure failure;
    std::FILE* file = OpenRegularFile(path, &failure);
    if (!file)
        SetReason(reason, failure);
    return file;
}
