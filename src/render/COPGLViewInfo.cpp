/*
 * Sets up the camera record and moves it through archives. Serialize writes center, offset, the
 * nine rotation values and zoom, and reads them back in the same order; zoomFactor and pan are
 * never archived.
 */
#include "render/COPGLViewInfo.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLViewInfo, CObject, VERSIONABLE_SCHEMA | 1)

COPGLViewInfo::COPGLViewInfo()
{
    Reset();
}

void COPGLViewInfo::Reset()
{
    for (int i = 0; i < 3; ++i) {
        center[i] = 0.0f;
        offset[i] = 0.0f;
    }
    zoom = 1.0f;
    for (int i = 0; i < 9; ++i)
        rotation[i] = (i % 4 == 0) ? 1.0 : 0.0;
    zoomFactor = 1.0;
    pan[0] = pan[1] = 0.0;
}

void COPGLViewInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteArray(center, 3);
        ar.WriteArray(offset, 3);
        for (double value : rotation)
            ar << value;
        ar << zoom;
    } else {
        ar.ReadArray(center, 3);
        ar.ReadArray(offset, 3);
        for (double& value : rotation)
            ar >> value;
        ar >> zoom;
    }
}
