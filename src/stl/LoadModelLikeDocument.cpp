#include "stl/LoadModelLikeDocument.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <sys/stat.h>

#include "platform/sys/RegularFile.h"
#include "stl/zuSTLFormat.h"

namespace
{

constexpr const char* kOperation = "read";

} // namespace

std::string HeaderCountNote(long long promised, long long fileSize)
{
    if (promised <= 0 || fileSize < zuBinaryChain::kHeader)
        return {};
    const long long bytes = fileSize - zuBinaryChain::kHeader;
    const long long held = bytes / zuBinaryChain::kRecord;
    // Records past the count are only the file's when nothing else follows them: a chain of
    // several images ends elsewhere than on a record.
    const bool fewer = promised > held;
    const bool more = promised < held && bytes % zuBinaryChain::kRecord == 0;
    if (!fewer && !more)
        return {};
    return "the header promises " + std::to_string(promised) + " facets, the file holds " +
           std::to_string(held);
}

bool LoadModelLikeDocument(const char* path, zuReadSTL& reader, Failure* failure, std::string* note,
                           const std::function<void(const zuReadSTL&)>& afterRead,
                           int* flippedFacets)
{
    if (note)
        note->clear();
    if (flippedFacets)
        *flippedFacets = 0;
    // A directory, device or FIFO is no model: a FIFO would block, /dev/zero would never end.
    std::FILE* file = OpenRegularFile(path, failure);
    if (!file)
        return false;
    struct stat status = {};
    const long long fileSize = ::fstat(fileno(file), &status) == 0 ? status.st_size : -1;
    try {
        reader.Read(path, file);
        if (reader.ReadError() != 0)
            return FailWithErrno(failure, kOperation, path, reader.ReadError());
        if (flippedFacets)
            *flippedFacets = reader.FlippedFacets();
        if (afterRead && !reader.Cancelled())
            afterRead(reader);
        if (reader.vertexCount > 3 && !reader.Cancelled())
            reader.WeldVertices(reader.WeldTolerance(kDocumentWeldTolerance));
        if (reader.Cancelled())
            return FailWithErrno(failure, kOperation, path, ECANCELED);
        // The weld reads a binary file's normals again.
        if (reader.ReadError() != 0)
            return FailWithErrno(failure, kOperation, path, reader.ReadError());
    } catch (const std::bad_alloc&) {
        return FailOutOfMemory(failure, kOperation, path, "the model");
    }
    if (note && reader.LastFormat() == zuReadSTL::Format::binary)
        *note = HeaderCountNote(reader.PromisedFacets(), fileSize);
    return true;
}
