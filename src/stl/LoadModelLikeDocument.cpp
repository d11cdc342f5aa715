#include "stl/LoadModelLikeDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/sys/RegularFile.h"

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
    // A directory, device or FIFO is no model: a FIFO would block, /dev/zero would never end.
    std::string reason;
    std::FILE* file = OpenRegularFile(path, &reason);
    if (!file) {
        SetError(error, path, reason.c_str());
        return false;
    }
    try {
        reader.Read(path, file);
        if (reader.ReadError() != 0) {
            SetError(error, path, std::strerror(reader.ReadError()));
            return false;
        }
        if (reader.vertexCount > 3 && !reader.Cancelled())
            reader.WeldVertices(reader.WeldTolerance(kDocumentWeldTolerance));
        if (reader.Cancelled()) {
            SetError(error, path, std::strerror(ECANCELED));
            return false;
        }
        // The weld reads a binary file's normals again.
        if (reader.ReadError() != 0) {
            SetError(error, path, std::strerror(reader.ReadError()));
            return false;
        }
    } catch (const std::bad_alloc&) {
        SetError(error, path, std::strerror(ENOMEM));
        return false;
    }
    return true;
}
