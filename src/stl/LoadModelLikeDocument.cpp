#include "stl/LoadModelLikeDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace
{

void SetError(std::string* error, const char* path, const char* reason)
{
    if (error)
        *error = std::string(path) + ": " + reason;
}

} // namespace

bool LoadModelLikeDocument(const char* path, zuReadSTL& reader, std::string* error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        SetError(error, path, std::strerror(errno));
        return false;
    }
    // fopen succeeds on a directory, and a device or pipe never ends (/dev/zero) or cannot
    // be reopened: only regular files are models.
    struct stat status = {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool directory = S_ISDIR(status.st_mode);
        std::fclose(file);
        SetError(error, path, directory ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    try {
        reader.Read(path, file);
        if (reader.vertexCount > 3)
            reader.WeldVertices(reader.WeldTolerance(kDocumentWeldTolerance));
    } catch (const std::bad_alloc&) {
        SetError(error, path, std::strerror(ENOMEM));
        return false;
    }
    return true;
}
