// Feeds arbitrary bytes to the STL reader the way the document loads a file: read, then weld.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "stl/LoadModelLikeDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader reopens its path, so the input lives in an in-memory file with a path.
    const int fd = memfd_create("stl-input", 0);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    zuReadSTL reader;
    std::string error;
    if (LoadModelLikeDocument(path.c_str(), reader, &error)) {
        for (int f = 0; f < reader.facetCount; ++f)
            for (int c = 0; c < 3; ++c)
                if (reader.facets[f].vertexIndex[c] < 0 ||
                    reader.facets[f].vertexIndex[c] >= reader.vertexCount)
                    __builtin_trap();
    }
    close(fd);
    return 0;
}
