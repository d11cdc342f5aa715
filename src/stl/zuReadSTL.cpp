#include "stl/zuReadSTL.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "platform/sys/LittleEndian.h"
#include "stl/zuLargeBlock.h"
#include "stl/zuMesh.h"
#include "stl/zuSTLFormat.h"

namespace
{

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr int kBinaryRecord = zuBinaryChain::kRecord;
// Records between two progress reports: a few milliseconds of reading.
constexpr int64_t kProgressRecords = 1 << 16;

int GrowthStep(int capacity)
{
    if (capacity <= 1000)
        return 100;
    if (capacity <= 5000)
        return 250;
    if (capacity <= 10000)
        return 500;
    if (capacity <= 30000)
        return 1000;
    return 3000;
}

int NextCapacity(int capacity)
{
    const int step = GrowthStep(capacity);
    return capacity > INT_MAX - step ? INT_MAX : capacity + step;
}

bool IsFinite(const zuPoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double Length(const zuPoint3& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

zuPoint3 Scaled(const zuPoint3& p, double s)
{
    return {p.x * s, p.y * s, p.z * s};
}

zuPoint3 RecordPoint(const unsigned char* p)
{
    return {ReadLittleEndianFloat(p), ReadLittleEndianFloat(p + 4), ReadLittleEndianFloat(p + 8)};
}

} // namespace

zuReadSTL::~zuReadSTL()
{
    zuFreeBlock(vertices);
    DestroyFacets(facets, facetsConstructed);
    vertices = nullptr;
    facets = nullptr;
    vertexCount = vertexCapacity = facetCount = facetCapacity = facetsConstructed = 0;
}

void zuReadSTL::GrowVertices(int capacity)
{
    auto* grown =
        static_cast<zuPoint3*>(zuAllocateZeroed(static_cast<size_t>(capacity) * sizeof(zuPoint3)));
    if (vertexCount > 0)
        std::memcpy(grown, vertices, static_cast<size_t>(vertexCount) * sizeof(zuPoint3));
    zuFreeBlock(vertices);
    vertices = grown;
    vertexCapacity = capacity;
}

void zuReadSTL::GrowFacets(int capacity, bool constructAll)
{
    auto* grown = static_cast<zuSTLPolygon*>(
        zuAllocateZeroed(static_cast<size_t>(capacity) * sizeof(zuSTLPolygon)));
    std::uninitialized_copy(facets, facets + facetCount, grown);
    int constructed = facetCount;
    for (; constructAll && constructed < capacity; ++constructed)
        new (grown + constructed) zuSTLPolygon();
    DestroyFacets(facets, facetsConstructed);
    facets = grown;
    facetCapacity = capacity;
    facetsConstructed = constructed;
}

void zuReadSTL::DestroyFacets(zuSTLPolygon* array, int constructed)
{
    if (!array)
        return;
    // Every slot holds exactly a zuSTLPolygon, so the destructor needs no virtual call.
    for (int i = 0; i < constructed; ++i)
        array[i].zuSTLPolygon::~zuSTLPolygon();
    zuFreeBlock(array);
}

void zuReadSTL::Reserve(int vertexSlots, int facetSlots)
{
    if (vertexSlots > vertexCapacity)
        GrowVertices(vertexSlots);
    // The slots stay untouched memory until records are put in them.
    if (facetSlots > facetCapacity)
        GrowFacets(facetSlots, false);
}

int zuReadSTL::AddVertex(const zuPoint3& point)
{
    if (vertexCount == INT_MAX)
        return -1;
    if (vertexCount == vertexCapacity || vertexCapacity == 0)
        GrowVertices(NextCapacity(vertexCapacity));
    vertices[vertexCount] = point;
    return vertexCount++;
}

int zuReadSTL::AddPolygon(const zuSTLPolygon& polygon)
{
    if (facetCount == INT_MAX)
        return -1;
    if (facetCount == facetCapacity || facetCapacity == 0)
        GrowFacets(NextCapacity(facetCapacity), true);
    if (facetCount < facetsConstructed) {
        facets[facetCount] = polygon;
    } else {
        new (facets + facetCount) zuSTLPolygon(polygon);
        ++facetsConstructed;
    }
    return facetCount++;
}

int zuReadSTL::AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                        const zuPoint3& fileNormal)
{
    // A corner at infinity or NaN has no place in the model and would poison its bounds.
    if (!IsFinite(p0) || !IsFinite(p1) || !IsFinite(p2))
        return -1;
    if (vertexCount > INT_MAX - 3 || facetCount == INT_MAX)
        return -1;
    const zuPoint3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const zuPoint3 e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const zuPoint3 w{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                     e1.x * e2.y - e1.y * e2.x};
    const double wLength = Length(w);
    const double area = 0.5 * wLength;
    const zuPoint3 u = wLength > 1e-13 ? Scaled(w, 1.0 / wLength) : zuPoint3{0, 0, 0};
    const double uLength = Length(u);
    // Written so that a NaN (from an overflowing cross product) counts as degenerate too.
    if (!(uLength > 0.9))
        return -1;

    const double fLength = Length(fileNormal);
    const bool usableNormal = fLength > 1e-13 && std::isfinite(fLength);
    // Many exporters write zeros and leave the normal to the reader; lit with a zero normal
    // the facet would be black. It gets the normal of its corners in their own order.
    const zuPoint3 m = usableNormal ? Scaled(fileNormal, 1.0 / fLength) : u;
    const double mLength = Length(m);
    double s = 0.0;
    if (mLength > 1e-13 && uLength > 1e-13) {
        s = (m.x * u.x + m.y * u.y + m.z * u.z) / (mLength * uLength);
        s = std::clamp(s, -1.0, 1.0);
    }

    const int i0 = AddVertex(p0);
    const int i1 = AddVertex(p1);
    const int i2 = AddVertex(p2);
    zuSTLPolygon polygon;
    polygon.vertexIndex[0] = i0;
    polygon.vertexIndex[1] = s < 0 ? i2 : i1;
    polygon.vertexIndex[2] = s < 0 ? i1 : i2;
    polygon.reserved = 0;
    polygon.normal = m;
    polygon.area = area;
    return AddPolygon(polygon);
}

bool zuReadSTL::Report(Stage stage, double done)
{
    cancelled = cancelled || !progress(progressContext, stage, std::clamp(done, 0.0, 1.0));
    return !cancelled;
}

bool zuReadSTL::Bounds(zuPoint3& min, zuPoint3& max) const
{
    if (vertexCount <= 0)
        return false;
    min = max = vertices[0];
    for (int i = 1; i < vertexCount; ++i) {
        const zuPoint3& v = vertices[i];
        min.x = std::min(min.x, v.x);
        min.y = std::min(min.y, v.y);
        min.z = std::min(min.z, v.z);
        max.x = std::max(max.x, v.x);
        max.y = std::max(max.y, v.y);
        max.z = std::max(max.z, v.z);
    }
    return true;
}

std::shared_ptr<zuMesh> zuReadSTL::TakeMesh()
{
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    Bounds(min, max);
    LargeArray<float> positions(3 * static_cast<size_t>(vertexCount));
    for (size_t i = 0; i < static_cast<size_t>(vertexCount); ++i) {
        positions[3 * i] = static_cast<float>(vertices[i].x);
        positions[3 * i + 1] = static_cast<float>(vertices[i].y);
        positions[3 * i + 2] = static_cast<float>(vertices[i].z);
    }
    LargeArray<int32_t> indices(3 * static_cast<size_t>(facetCount));
    LargeArray<float> normals(3 * static_cast<size_t>(facetCount));
    for (size_t f = 0; f < static_cast<size_t>(facetCount); ++f) {
        for (size_t c = 0; c < 3; ++c)
            indices[3 * f + c] = facets[f].vertexIndex[c];
        normals[3 * f] = static_cast<float>(facets[f].normal.x);
        normals[3 * f + 1] = static_cast<float>(facets[f].normal.y);
        normals[3 * f + 2] = static_cast<float>(facets[f].normal.z);
    }
    auto mesh = std::make_shared<zuMesh>(std::move(positions), std::move(indices),
                                         std::move(normals), min, max);
    zuFreeBlock(vertices);
    DestroyFacets(facets, facetsConstructed);
    vertices = nullptr;
    facets = nullptr;
    vertexCount = vertexCapacity = facetCount = facetCapacity = facetsConstructed = 0;
    return mesh;
}

double zuReadSTL::WeldTolerance(double requested) const
{
    zuPoint3 min, max;
    if (!Bounds(min, max))
        return requested;
    const double diagonal = Length({max.x - min.x, max.y - min.y, max.z - min.z});
    return std::min(requested, 1e-5 * diagonal);
}

int zuReadSTL::Read(const char* path, std::FILE* file)
{
    format = Format::none;
    readError = 0;
    promisedFacets = -1;
    cancelled = false;
    if (!file)
        return facetCount;
    FilePtr owned(file);
    const int fd = fileno(file);
    struct stat status;
    if (fstat(fd, &status) != 0) {
        readError = errno;
        return facetCount;
    }
    // Only a regular file has an end to read to and offsets to read at.
    if (!S_ISREG(status.st_mode)) {
        readError = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return facetCount;
    }
    const int64_t fileSize = status.st_size;
    zuBinaryChain chain(fd, fileSize);
    unsigned char head[80];
    size_t headLength = static_cast<size_t>(std::min<int64_t>(fileSize, sizeof head));
    size_t available = 0;
    const unsigned char* start = chain.Bytes(0, headLength, &available);
    headLength = start ? headLength : 0;
    std::memcpy(head, start ? start : head, headLength);
    const zuBinaryLayout layout = zuScanBinaryLayout(chain);
    if (chain.Error() != 0) {
        readError = chain.Error();
        return facetCount;
    }
    // CAD exporters write "solid" at the start of binary headers too; the layout decides.
    if (zuStartsWithSolid(head, headLength) && !layout.matches) {
        std::rewind(file);
        return ReadAscii(path, owned.release());
    }
    size_t countBytes = 0;
    if (const unsigned char* count = chain.Bytes(80, 4, &countBytes))
        promisedFacets = ReadLittleEndianUInt32(count);
    return ReadBinary(chain, layout.records);
}

int zuReadSTL::ReadBinary(zuBinaryChain& chain, int64_t records)
{
    format = Format::binary;
    // Sized once for every record along the chain, however many images carry them.
    const int64_t total = std::min<int64_t>(records, kMaxFacets - facetCount);
    Reserve(static_cast<int>(std::min<int64_t>(vertexCount + 3 * total, INT_MAX)),
            static_cast<int>(facetCount + total));
    zuBinaryChain::Image image;
    chain.Rewind();
    while (chain.Next(image)) {
        int64_t offset = image.recordsOffset;
        for (int64_t remaining = image.records; remaining > 0;) {
            size_t available = 0;
            const unsigned char* record = chain.Bytes(offset, kBinaryRecord, &available);
            if (!record) {
                readError = chain.Error();
                return facetCount;
            }
            int64_t count = std::min<int64_t>(remaining, available / kBinaryRecord);
            // A listener hears from every slice; the loop is not cut without one.
            if (progress)
                count = std::min(count, kProgressRecords);
            for (int64_t r = 0; r < count; ++r, record += kBinaryRecord) {
                if (facetCount >= kMaxFacets)
                    return facetCount;
                AddFacet(RecordPoint(record + 12), RecordPoint(record + 24),
                         RecordPoint(record + 36), RecordPoint(record));
            }
            offset += count * kBinaryRecord;
            remaining -= count;
            if (progress &&
                !Report(Stage::read, double(facetCount) / double(std::max<int64_t>(total, 1))))
                return facetCount;
        }
    }
    readError = chain.Error();
    return facetCount;
}
