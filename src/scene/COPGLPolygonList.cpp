#include "scene/COPGLPolygonList.h"

#include <cstddef>
#include <cstring>
#include <memory>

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
    SetPolygons(other.count(), other.polygons.data());
}

COPGLPolygonList& COPGLPolygonList::operator=(const COPGLPolygonList& other)
{
    SetPolygons(other.count(), other.polygons.data());
    return *this;
}

void COPGLPolygonList::SetPolygons(int n, const COPGLPolygon* source)
{
    // Built aside first: a source inside this list stays valid, and a failed
    // allocation leaves the list as it was. A polygon's copy is the deep copy
    // of its type, indices and normal.
    std::vector<COPGLPolygon> fresh;
    if (n > 0) {
        if (source)
            fresh.assign(source, source + n);
        else
            fresh.resize(static_cast<std::size_t>(n));
    }
    polygons.swap(fresh);
}

void COPGLPolygonList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::int32_t(count());
        for (const COPGLPolygon& polygon : polygons)
            ar.WriteObject(&polygon);
        return;
    }
    std::int32_t n;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative polygon count");
    ar.EnsureAvailable(minPolygonBytes * static_cast<std::uint64_t>(n));
    std::vector<COPGLPolygon> loaded(static_cast<std::size_t>(n));
    for (COPGLPolygon& slot : loaded) {
        std::unique_ptr<COPGLPolygon> polygon = ar.ReadObjectOf<COPGLPolygon>();
        slot.type = polygon->type;
        slot.TakeIndices(*polygon);
        std::memcpy(slot.normal, polygon->normal, sizeof polygon->normal);
    }
    polygons.swap(loaded);
}
