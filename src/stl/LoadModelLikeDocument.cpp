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

// Straight after reading, facet k holds vertices 3k, 3k + 1 and 3k + 2, the last two swapped
// where its file normal pointed against that order; the weld renumbers them.
int CountFlippedFacets(const zuReadSTL& reader)
{
    int flipped = 0;
    for (int f = 0; f < reader.facetCount; ++f)
        flipped += reader.facets[f].vertexIndex[1] > reader.facets[f].vertexIndex[2];
    return flipped;
}

} // namespace

bool LoadModelLikeDocument(const char* path, zuReadSTL& reader, std::string* error,
                           int* flippedFacets)
{
    if (flippedFacets)
        *flippedFacets = 0;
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
        if (flippedFacets)
            *flippedFacets = CountFlippedFacets(reader);
        if (reader.vertexCount > 3 && !reader.Cancelled())
            reader.WeldVertices(reader.WeldTolerance(kDocumentWeldTolerance));
        if (reader.Cancelled()) {
            SetError(error, path, std::strerror(ECANCELED));
            return false;
        }
    } catch (const std::bad_alloc&) {
        SetError(error, path, std::strerror(ENOMEM));
        return false;
    }
    return true;
}
