#include "platform/sys/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void SetReason(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
}

} // namespace

int OpenRegularFileDescriptor(const char* path, std::string* reason)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        SetReason(reason, std::strerror(errno));
        return -1;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        SetReason(reason, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        SetReason(reason, S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return -1;
    }
    // Reads of a regular file never block anyway; drop the flag so stdio behaves as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularFile(const char* path, std::string* reason)
{
    const int fd = OpenRegularFileDescriptor(path, reason);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        SetReason(reason, std::strerror(errno));
        ::close(fd);
    }
    return file;
}
