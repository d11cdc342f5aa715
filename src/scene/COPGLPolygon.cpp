#include "scene/COPGLPolygon.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLPolygon, CObject, VERSIONABLE_SCHEMA | 1)

COPGLPolygon::COPGLPolygon(const COPGLPolygon& other) : CObject(other), type(other.type)
{
    SetIndices(other.indexCount, other.indices);
    std::memcpy(normal, other.normal, sizeof normal);
}

COPGLPolygon& COPGLPolygon::operator=(const COPGLPolygon& other)
{
    type = other.type;
    SetIndices(other.indexCount, other.indices);
    std::memmove(normal, other.normal, sizeof normal);
    return *this;
}

COPGLPolygon::~COPGLPolygon()
{
    if (indices != inlineIndices)
        delete[] indices;
    indices = nullptr;
    type = 0;
    indexCount = 0;
    normal[0] = normal[1] = normal[2] = 0.0f;
}

void COPGLPolygon::SetIndices(int n, const int* source)
{
    // Filled before the old array goes, so the own array may be the source.
    int* fresh = nullptr;
    if (n > kInlineIndices) {
        fresh = new int[static_cast<std::size_t>(n)];
        if (source)
            std::memcpy(fresh, source, static_cast<std::size_t>(n) * sizeof(int));
    } else if (n > 0) {
        fresh = inlineIndices;
        // memmove: the source may be these very slots.
        if (source)
            std::memmove(fresh, source, static_cast<std::size_t>(n) * sizeof(int));
        else
            std::fill(fresh, fresh + n, 0);
    }
    if (indices != inlineIndices)
        delete[] indices;
    indices = fresh;
    indexCount = n > 0 ? n : 0;
}

void COPGLPolygon::TakeIndices(COPGLPolygon& other)
{
    if (&other == this)
        return;
    if (other.indices == other.inlineIndices) {
        SetIndices(other.indexCount, other.indices);
        other.SetIndices(0, nullptr);
        return;
    }
    if (indices != inlineIndices)
        delete[] indices;
    indices = other.indices;
    indexCount = other.indexCount;
    other.indices = nullptr;
    other.indexCount = 0;
}

void COPGLPolygon::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = indices && indexCount > 0 ? indexCount : 0;
        ar << std::int32_t(type) << n;
        ar.WriteArray(indices, static_cast<std::size_t>(n));
        ar << normal[0] << normal[1] << normal[2];
        return;
    }
    std::int32_t loadedType;
    std::int32_t n;
    ar >> loadedType >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative index count");
    ar.EnsureAvailable(4 * static_cast<std::uint64_t>(n) + 12);
    COPGLPolygon loaded;
    loaded.SetIndices(n, nullptr);
    ar.ReadArray(loaded.indices, static_cast<std::size_t>(n));
    float loadedNormal[3];
    ar >> loadedNormal[0] >> loadedNormal[1] >> loadedNormal[2];
    type = loadedType;
    TakeIndices(loaded);
    std::memcpy(normal, loadedNormal, sizeof normal);
}
