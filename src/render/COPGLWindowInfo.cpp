/*
 * Keeps the window's projection figures. Reset gives a 100 by 100 viewport, a box from -100 to 100
 * and an identity matrix. GetFovY narrows the angle as the zoom grows. IsFloorVisible reads the
 * last frame's matrix. Serialize stores everything except the viewport size and drawingScale,
 * which is set back to 1 when a record is loaded.
 */
#include "render/COPGLWindowInfo.h"

#include "platform/CArchive.h"

#include <cmath>
#include <numbers>

IMPLEMENT_SERIAL(COPGLWindowInfo, CObject, VERSIONABLE_SCHEMA | 1)

COPGLWindowInfo::COPGLWindowInfo()
{
    Reset();
}

void COPGLWindowInfo::Reset()
{
    perspective = 1;
    viewportWidth = 100;
    viewportHeight = 100;
    for (int i = 0; i < 3; ++i) {
        boundsMin[i] = -100.0f;
        boundsMax[i] = 100.0f;
    }
    drawingScale = 1.0;
    modelSize = 200.0f;
    viewDistance = 200.0f;
    fieldOfView = 20.0f;
    for (int i = 0; i < 16; ++i)
        modelViewMatrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

double COPGLWindowInfo::GetFovY(double zoom) const
{
    const double halfAngle = fieldOfView / 2.0 * std::numbers::pi / 180.0;
    // The view distance multiplies both arguments and cancels out, leaving atan(tan(half)/zoom). A
    // field of 20 at zoom 2 gives about 10.08 degrees.
    const double angle = 2.0 * std::atan2(std::tan(halfAngle) * viewDistance / zoom,
                                          static_cast<double>(viewDistance));
    return angle * 180.0 / std::numbers::pi;
}

bool COPGLWindowInfo::IsFloorVisible(int floorAxis) const
{
    // The eye-space z of the floor's normal axis: the third row of that column.
    double normalZ = modelViewMatrix[10];
    // Axis 2 reads m[6] and axis 3 reads m[2]; any other code reads m[10]. The value must exceed
    // 0.003, so a floor seen edge-on counts as hidden.
    if (floorAxis == 2)
        normalZ = modelViewMatrix[6];
    else if (floorAxis == 3)
        normalZ = modelViewMatrix[2];
    return normalZ > 0.003;
}

void COPGLWindowInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(perspective);
        ar.WriteArray(boundsMin, 3);
        ar.WriteArray(boundsMax, 3);
        ar << modelSize << viewDistance << fieldOfView;
        for (double value : modelViewMatrix)
            ar << value;
    } else {
        std::int32_t mode = 0;
        ar >> mode;
        perspective = mode;
        ar.ReadArray(boundsMin, 3);
        ar.ReadArray(boundsMax, 3);
        drawingScale = 1.0;
        ar >> modelSize >> viewDistance >> fieldOfView;
        for (double& value : modelViewMatrix)
            ar >> value;
    }
}
