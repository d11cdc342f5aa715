#include "render/ViewFraming.h"

#include "render/COPGLViewInfo.h"

#include <algorithm>
#include <cmath>

PicturePoint PicturePointOf(int x, int y, int width, int height)
{
    const double unit = 2.0 / std::max(1, height);
    return {(x + 0.5 - width / 2.0) * unit, (height / 2.0 - y - 0.5) * unit};
}

double WheelZoom(double notches)
{
    return std::pow(kWheelNotchZoom, notches);
}

void ZoomAbout(COPGLViewInfo& view, double factor, const PicturePoint& at)
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const double before = view.zoomFactor;
    const double after = std::clamp(before * factor, kMinZoomFactor, kMaxZoomFactor);
    // A point p of the picture shows at p * zoom + pan: the point under at keeps its place
    // when the pan scales about at by the zoom's change.
    const double change = after / before;
    view.pan[0] = at.x + (view.pan[0] - at.x) * change;
    view.pan[1] = at.y + (view.pan[1] - at.y) * change;
    view.zoomFactor = after;
}

void PanBy(COPGLViewInfo& view, int dx, int dy, int height)
{
    const double unit = 2.0 / std::max(1, height);
    view.pan[0] += dx * unit;
    view.pan[1] -= dy * unit;
}

void ResetFraming(COPGLViewInfo& view)
{
    view.zoomFactor = 1.0;
    view.pan[0] = view.pan[1] = 0.0;
}
