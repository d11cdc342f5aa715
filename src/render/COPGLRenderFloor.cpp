#include "render/COPGLRender.h"

#include <cmath>

COPGLImageData* COPGLRender::RenderReflection()
{
    return nullptr;
}

bool COPGLRender::DrawFloorShadow()
{
    return false;
}

void COPGLRender::GetFloorPlane(double normal[3], double point[3]) const
{
    const float* lo = windowInfo.boundsMin;
    const float* hi = windowInfo.boundsMax;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = static_cast<double>(hi[i]) - lo[i];
        sum += d * d;
    }
    const double gap = 0.05 * std::sqrt(sum);
    int axis = 2; // floor across the model's Z axis unless told otherwise
    if (floorAxis == 2)
        axis = 1;
    else if (floorAxis == 3)
        axis = 0;
    for (int i = 0; i < 3; ++i) {
        normal[i] = i == axis ? 1.0 : 0.0;
        point[i] = i == axis ? lo[i] - gap : 0.0;
    }
}
