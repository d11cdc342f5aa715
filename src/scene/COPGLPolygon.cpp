/*
 * Keeps a polygon's indices either in three inline slots or in one heap array, chosen by their
 * count. Copying and loading go through SetIndices and TakeIndices, and both keep a source inside
 * the polygon itself valid. Loading reads into a spare polygon whose indices are moved in only
 * after every read.
 */
#include "scene/COPGLPolygon.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLPolygon, CObject, VERSIONABLE_SCHEMA | 1)

COPGLPolygon::COPGLPolygon(const COPGLPolygon& other) : CObject(other), type(other.type)
{
    // Starts with no heap array and a count of 0, so SetIndices begins from an empty polygon.
    SetIndices(other.indexCount(), other.indices());
    std::memcpy(normal, other.normal, sizeof normal);
}

COPGLPolygon& COPGLPolygon::operator=(const COPGLPolygon& other)
{
    type = other.type;
    SetIndices(other.indexCount(), other.indices());
    // memmove allows other to be this polygon itself.
    std::memmove(normal, other.normal, sizeof normal);
    return *this;
}

COPGLPolygon::~COPGLPolygon()
{
    // The heap array is freed by its unique_ptr member.
    type = 0;
    normal[0] = normal[1] = normal[2] = 0.0f;
}

void COPGLPolygon::SetIndices(int n, const int* source)
{
    // Four or more indices go to the heap; three or fewer stay inline.
    if (n > kInlineIndices) {
        // Filled before the old array goes, so the own array may be the source.
        auto fresh = std::make_unique<int[]>(static_cast<std::size_t>(n));
        if (source)
            std::memcpy(fresh.get(), source, static_cast<std::size_t>(n) * sizeof(int));
        heapIndices = std::move(fresh);
        storedCount = n;
        return;
    }
    if (n > 0) {
        // memmove: the source may be these very slots.
        if (source)
            std::memmove(inlineIndices, source, static_cast<std::size_t>(n) * sizeof(int));
        else
            std::fill(inlineIndices, inlineIndices + n, 0);
    }
    // Only now: the source may be the heap array.
    heapIndices.reset();
    // A negative n is stored as 0.
    storedCount = std::max(n, 0);
}

void COPGLPolygon::TakeIndices(COPGLPolygon& other)
{
    if (&other == this)
        return;
    // Inline indices cannot be handed over by pointer, so they are copied; a heap array changes
    // owner without being copied.
    if (other.storedCount <= kInlineIndices) {
        SetIndices(other.storedCount, other.indices());
    } else {
        heapIndices = std::move(other.heapIndices);
        storedCount = other.storedCount;
    }
    // Leaves other with a count of 0 and no heap array.
    other.SetIndices(0, nullptr);
}

void COPGLPolygon::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = indexCount();
        ar << std::int32_t(type) << n;
        ar.WriteArray(indices(), static_cast<std::size_t>(n));
        ar << normal[0] << normal[1] << normal[2];
        return;
    }
    std::int32_t loadedType;
    std::int32_t n;
    ar >> loadedType >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative index count");
    // n indices of four bytes each, plus a 12-byte normal, must still follow.
    ar.EnsureAvailable(4 * static_cast<std::uint64_t>(n) + 12);
    COPGLPolygon loaded;
    // Zero-filled slots, inline or on the heap, for ReadArray to write into.
    loaded.SetIndices(n, nullptr);
    ar.ReadArray(loaded.indices(), static_cast<std::size_t>(n));
    float loadedNormal[3];
    ar >> loadedNormal[0] >> loadedNormal[1] >> loadedNormal[2];
    // The polygon changes only after the indices and normal have all been read.
    type = loadedType;
    TakeIndices(loaded);
    std::memcpy(normal, loadedNormal, sizeof normal);
}
