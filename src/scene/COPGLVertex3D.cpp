#include "scene/COPGLVertex3D.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLVertex3D, CObject, VERSIONABLE_SCHEMA | 1)

COPGLVertex3D::COPGLVertex3D(const COPGLVertex3D& other) : CObject(other)
{
    SetVertices(other.count, other.coords);
}

COPGLVertex3D& COPGLVertex3D::operator=(const COPGLVertex3D& other)
{
    SetVertices(other.count, other.coords);
    return *this;
}

COPGLVertex3D::~COPGLVertex3D()
{
    delete[] coords;
}

void COPGLVertex3D::SetVertices(int n, const float* source)
{
    // The new array is filled before the old one goes, so a source that is
    // this container's own array stays valid while it is copied.
    float* fresh = nullptr;
    if (n > 0) {
        const std::size_t floats = 3 * static_cast<std::size_t>(n);
        fresh = new float[floats];
        if (source)
            std::memcpy(fresh, source, floats * sizeof(float));
    }
    delete[] coords;
    coords = fresh;
    count = n > 0 ? n : 0;
}

void COPGLVertex3D::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = coords && count > 0 ? count : 0;
        ar << n;
        ar.WriteArray(coords, 3 * static_cast<std::size_t>(n));
        return;
    }
    std::int32_t n;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative point count");
    ar.EnsureAvailable(12 * static_cast<std::uint64_t>(n));
    // Read into a temporary so that a failure leaves this container as it was.
    COPGLVertex3D loaded;
    loaded.SetVertices(n, nullptr);
    ar.ReadArray(loaded.coords, 3 * static_cast<std::size_t>(n));
    std::swap(count, loaded.count);
    std::swap(coords, loaded.coords);
}
