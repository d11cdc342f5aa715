/*
 * Reads an STL file into a zuReadModel and exposes its facets, weld and mesh. Read resets all
 * state, checks that the file is regular, scans the binary layout and chooses the ASCII or binary
 * reader. Most other methods forward to the model and call Counted so that facetCount and
 * vertexCount follow its changes. Progress goes through Report, and one refusal by the callback
 * cancels the rest.
 */
#include "stl/zuReadSTL.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "platform/sys/LittleEndian.h"
#include "stl/zuMesh.h"
#include "stl/zuReadModel.h"
#include "stl/zuSTLFormat.h"
#include "stl/zuTwoThreads.h"

namespace
{

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

// The model keeps a reference to threads, which outlives each model that Read replaces.
zuReadSTL::zuReadSTL()
    : threads(std::make_unique<zuTwoThreads>()), model(std::make_unique<zuReadModel>(*threads))
{
}

zuReadSTL::~zuReadSTL() = default;

int zuReadSTL::Counted()
{
    facetCount = static_cast<int>(model->FacetCount());
    vertexCount = static_cast<int>(model->VertexCount());
    return facetCount;
}

int zuReadSTL::AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                        const zuPoint3& fileNormal)
{
    if (!model->AddFacet(p0, p1, p2, fileNormal))
        return -1;
    // The new facet's index, or -1 when the model rejects it.
    return Counted() - 1;
}

bool zuReadSTL::Report(Stage stage, double done)
{
    // Once cancelled, the callback is not called again.
    cancelled = cancelled || !progress(progressContext, stage, std::clamp(done, 0.0, 1.0));
    return !cancelled;
}

int zuReadSTL::ReadError() const
{
    // A failure reading the file takes precedence over one reading the normals back.
    return readError != 0 ? readError : model->NormalsError();
}

int zuReadSTL::FlippedFacets() const
{
    return static_cast<int>(model->FlippedFacets());
}

void zuReadSTL::ReadFacet(int facet, float corners[9], float normal[3]) const
{
    model->Facet(static_cast<std::size_t>(facet), corners, normal);
}

void zuReadSTL::ReadCornerRun(int first, int count, float* corners) const
{
    model->CornerRun(static_cast<std::size_t>(first), static_cast<std::size_t>(count), corners);
}

bool zuReadSTL::Bounds(zuPoint3& min, zuPoint3& max) const
{
    return model->Bounds(min, max);
}

double zuReadSTL::WeldTolerance(double requested) const
{
    zuPoint3 min, max;
    if (!Bounds(min, max))
        return requested;
    const double dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Capped at 1e-5 of the box's diagonal. A box 3 by 4 by 0 has a diagonal of 5, so a request of
    // 1e-3 becomes 5e-5.
    return std::min(requested, 1e-5 * diagonal);
}

int zuReadSTL::WeldVertices(double tolerance)
{
    const bool whole = model->Weld(tolerance, [this](double done) {
        // Without a callback the weld runs to the end. A stop leaves the model unwelded, and
        // Counted reports it as it stands.
        return progress == nullptr || Report(Stage::weld, done);
    });
    (void)whole;
    return Counted();
}

const zuMesh& zuReadSTL::Mesh() const
{
    return *model->Mesh();
}

std::shared_ptr<zuMesh> zuReadSTL::TakeMesh()
{
    std::shared_ptr<zuMesh> mesh = model->TakeMesh();
    Counted();
    return mesh;
}

void zuReadSTL::SetMesh(std::shared_ptr<zuMesh> mesh)
{
    model->SetMesh(std::move(mesh));
    Counted();
}

int zuReadSTL::Read(const char* path, std::FILE* file)
{
    format = Format::none;
    readError = 0;
    promisedFacets = -1;
    cancelled = false;
    recordsHeld = 0;
    // A fresh model, so nothing from an earlier read carries over.
    model = std::make_unique<zuReadModel>(*threads);
    if (!normalsWanted)
        model->ForgoNormals();
    Counted();
    if (!file)
        return facetCount;
    // Closes the file on every return, unless ownership is passed on to ReadAscii.
    FilePtr owned(file);
    const int fd = fileno(file);
    struct stat status;
    if (fstat(fd, &status) != 0) {
        readError = errno;
        return facetCount;
    }
    // Only a regular file has an end to read to and offsets to read at.
    if (!S_ISREG(status.st_mode)) {
        // A directory reports EISDIR, and any other non-regular file reports EINVAL.
        readError = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return facetCount;
    }
    const int64_t fileSize = status.st_size;
    zuBinaryChain chain(fd, fileSize);
    unsigned char head[84];
    // Up to the 80-byte header and the 4-byte facet count that follows it in a binary file.
    size_t headLength = static_cast<size_t>(std::min<int64_t>(fileSize, sizeof head));
    size_t available = 0;
    const unsigned char* start = chain.Bytes(0, headLength, &available);
    // When no bytes come back, the header is treated as empty, and the copy then moves nothing.
    headLength = start ? headLength : 0;
    std::memcpy(head, start ? start : head, headLength);
    const zuBinaryLayout layout = zuScanBinaryLayout(chain);
    if (chain.Error() != 0) {
        readError = chain.Error();
        return facetCount;
    }
    // CAD exporters write "solid" at the start of binary headers too; the layout decides.
    if (zuStartsWithSolid(head, std::min<size_t>(headLength, 80)) && !layout.matches) {
        std::rewind(file);
        return ReadAscii(path, owned.release());
    }
    format = Format::binary;
    // The promised count is read only when all 84 bytes are present, otherwise it stays -1.
    if (headLength >= 84)
        promisedFacets = ReadLittleEndianUInt32(head + 80);
    recordsHeld = layout.records;
    return ReadBinary(fd, fileSize);
}
