#include "scene/COPGLVertex3D.h"

#include <cstddef>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLVertex3D, CObject, VERSIONABLE_SCHEMA | 1)

COPGLVertex3D::COPGLVertex3D(const COPGLVertex3D& other) : CObject(other)
{
    SetVertices(other.count(), other.coords.data());
}

COPGLVertex3D& COPGLVertex3D::operator=(const COPGLVertex3D& other)
{
    SetVertices(other.count(), other.coords.data());
    return *this;
}

void COPGLVertex3D::SetVertices(int n, const float* source)
{
    // The new array is filled before the old one goes, so a source that is
    // this container's own array stays valid while it is copied, and a failed
    // allocation leaves the container as it was.
    std::vector<float> fresh;
    if (n > 0) {
        const std::size_t floats = 3 * static_cast<std::size_t>(n);
        if (source)
            fresh.assign(source, source + floats);
        else
            fresh.resize(floats);
    }
    coords.swap(fresh);
}

void COPGLVertex3D::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = count();
        ar << n;
        ar.WriteArray(coords.data(), 3 * static_cast<std::size_t>(n));
        return;
    }
    std::int32_t n;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative point count");
    ar.EnsureAvailable(12 * static_cast<std::uint64_t>(n));
    // Read aside so that a failure leaves this container as it was.
    std::vector<float> loaded(3 * static_cast<std::size_t>(n));
    ar.ReadArray(loaded.data(), loaded.size());
    coords.swap(loaded);
}
