// The fuzz input as a file with a path, for readers that open what they read by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class FuzzInputFile
{
  public:
    // An in-memory file holding data; path() is empty when it could not be made.
    FuzzInputFile(const std::uint8_t* data, std::size_t size)
    {
        fd = memfd_create("fuzz-input", 0);
        if (fd < 0)
            return;
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = write(fd, data + written, size - written);
            if (n <= 0)
                return;
            written += static_cast<std::size_t>(n);
        }
        name = "/proc/self/fd/" + std::to_string(fd);
    }
    ~FuzzInputFile()
    {
        if (fd >= 0)
            close(fd);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const std::string& path() const { return name; }

  private:
    int fd = -1;
    std::string name;
};
