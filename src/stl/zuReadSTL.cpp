#include "stl/zuReadSTL.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "stl/zuLargeBlock.h"
#include "stl/zuSTLFormat.h"

namespace
{

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Counts stay below INT_MAX with three vertices per facet.
constexpr int kMaxFacets = INT_MAX / 3 - 1;
constexpr int kBinaryRecord = 50;
// Records decoded per block read.
constexpr int kRecordsPerBlock = 20000;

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

float LittleEndianFloat(const unsigned char* p)
{
    uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return std::bit_cast<float>(u);
}

int32_t LittleEndianInt32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

zuPoint3 RecordPoint(const unsigned char* p)
{
    return {LittleEndianFloat(p), LittleEndianFloat(p + 4), LittleEndianFloat(p + 8)};
}

} // namespace

zuReadSTL::~zuReadSTL()
{
    zuFreeBlock(vertices);
    DestroyFacets(facets, facetCapacity);
    vertices = nullptr;
    facets = nullptr;
    vertexCount = vertexCapacity = facetCount = facetCapacity = 0;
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

void zuReadSTL::GrowFacets(int capacity)
{
    auto* grown = static_cast<zuSTLPolygon*>(
        zuAllocateZeroed(static_cast<size_t>(capacity) * sizeof(zuSTLPolygon)));
    for (int i = 0; i < capacity; ++i)
        new (grown + i) zuSTLPolygon();
    std::copy(facets, facets + facetCount, grown);
    DestroyFacets(facets, facetCapacity);
    facets = grown;
    facetCapacity = capacity;
}

void zuReadSTL::DestroyFacets(zuSTLPolygon* array, int capacity)
{
    if (!array)
        return;
    // Every slot holds exactly a zuSTLPolygon, so the destructor needs no virtual call.
    for (int i = 0; i < capacity; ++i)
        array[i].zuSTLPolygon::~zuSTLPolygon();
    zuFreeBlock(array);
}

void zuReadSTL::Reserve(int vertexSlots, int facetSlots)
{
    if (vertexSlots > vertexCapacity)
        GrowVertices(vertexSlots);
    if (facetSlots > facetCapacity)
        GrowFacets(facetSlots);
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
        GrowFacets(NextCapacity(facetCapacity));
    facets[facetCount] = polygon;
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
    for (zuPoint3& corner : polygon.cornerNormals)
        corner = m;
    polygon.area = area;
    return AddPolygon(polygon);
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
    if (!file)
        return facetCount;
    FilePtr callers(file);
    unsigned char head[80];
    const size_t headLength = std::fread(head, 1, sizeof head, file);
    long long fileSize = -1;
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
        fileSize = static_cast<long long>(status.st_size);
    // CAD exporters write "solid" at the start of binary headers too; the layout decides.
    const bool ascii = zuStartsWithSolid(head, headLength) &&
                       !(fileSize >= 0 && zuScanBinaryLayout(file, fileSize).matches);
    callers.reset();
    return ascii ? ReadAscii(path, fileSize) : ReadBinary(path, fileSize);
}

int zuReadSTL::ReadBinary(const char* path, long long fileSize)
{
    FilePtr file(std::fopen(path, "rb"));
    if (!file)
        return facetCount;
    format = Format::binary;
    std::unique_ptr<unsigned char[]> block;
    size_t blockRecords = 0;
    long long position = 0;
    for (;;) {
        unsigned char header[84];
        if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
            break;
        position += 84;
        const int32_t count = LittleEndianInt32(header + 80);
        long long remaining = count > 0 ? count : 0;
        if (fileSize >= 0) {
            // Size the arrays once for the records that are really there.
            const long long present = std::max(0LL, (fileSize - position) / kBinaryRecord);
            const long long expected =
                std::min<long long>(facetCount + std::min(remaining, present), kMaxFacets);
            Reserve(static_cast<int>(std::min<long long>(vertexCount + 3 * expected, INT_MAX)),
                    static_cast<int>(expected));
        }
        const size_t blockWanted =
            static_cast<size_t>(std::min<long long>(remaining, kRecordsPerBlock));
        if (blockWanted > blockRecords) {
            block = std::make_unique_for_overwrite<unsigned char[]>(blockWanted * kBinaryRecord);
            blockRecords = blockWanted;
        }
        while (remaining > 0) {
            const size_t wanted =
                static_cast<size_t>(std::min<long long>(remaining, kRecordsPerBlock));
            const size_t got = std::fread(block.get(), kBinaryRecord, wanted, file.get());
            for (size_t r = 0; r < got; ++r) {
                if (facetCount >= kMaxFacets)
                    return facetCount;
                const unsigned char* record = block.get() + r * kBinaryRecord;
                AddFacet(RecordPoint(record + 12), RecordPoint(record + 24),
                         RecordPoint(record + 36), RecordPoint(record));
            }
            if (got < wanted)
                return facetCount;
            remaining -= static_cast<long long>(got);
            position += static_cast<long long>(got) * kBinaryRecord;
        }
    }
    return facetCount;
}
