#include "scene/COPGLPolygonList.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLPolygonList, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{

// A polygon in an archive takes at least a class back-reference, its type,
// its index count and its normal.
constexpr std::uint64_t minPolygonBytes = 4 + 4 + 4 + 12;

} // namespace

COPGLPolygonList::COPGLPolygonList(const COPGLPolygonList& other) : CObject(other)
{
    SetPolygons(other.count, other.polygons);
}

COPGLPolygonList& COPGLPolygonList::operator=(const COPGLPolygonList& other)
{
    SetPolygons(other.count, other.polygons);
    return *this;
}

COPGLPolygonList::~COPGLPolygonList()
{
    delete[] polygons;
}

void COPGLPolygonList::SetPolygons(int n, const COPGLPolygon* source)
{
    // Built aside first: a source inside this list stays valid, and a failed
    // allocation leaves the list as it was.
    COPGLPolygon* fresh = nullptr;
    if (n > 0) {
        std::unique_ptr<COPGLPolygon[]> built(new COPGLPolygon[static_cast<std::size_t>(n)]);
        for (int i = 0; source && i < n; ++i) {
            built[i].type = source[i].type;
            built[i].SetIndices(source[i].indexCount, source[i].indices);
            std::memcpy(built[i].normal, source[i].normal, sizeof built[i].normal);
        }
        fresh = built.release();
    }
    delete[] polygons;
    polygons = fresh;
    count = n > 0 ? n : 0;
}

void COPGLPolygonList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = polygons && count > 0 ? count : 0;
        ar << n;
        for (int i = 0; i < n; ++i)
            ar.WriteObject(&polygons[i]);
        return;
    }
    std::int32_t n;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative polygon count");
    ar.EnsureAvailable(minPolygonBytes * static_cast<std::uint64_t>(n));
    COPGLPolygonList loaded;
    loaded.SetPolygons(n, nullptr);
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<COPGLPolygon> polygon = ar.ReadObjectOf<COPGLPolygon>();
        loaded.polygons[i].type = polygon->type;
        loaded.polygons[i].TakeIndices(*polygon);
        std::memcpy(loaded.polygons[i].normal, polygon->normal, sizeof polygon->normal);
    }
    std::swap(count, loaded.count);
    std::swap(polygons, loaded.polygons);
}
