// The view's own zoom and pan over the fitted camera, as the wheel and the moving drags change
// them: pure arithmetic on COPGLViewInfo's zoomFactor and pan. A picture point is measured from
// the middle of the view in half the view's height, x to the right and y up; the picture shown
// is the fitted one magnified by zoomFactor about the middle, then moved by pan.
#pragma once

class COPGLViewInfo;

// The zoom stays between a tenth and ten times the fitted size.
inline constexpr double kMinZoomFactor = 0.1;
inline constexpr double kMaxZoomFactor = 10.0;
// Each notch of the wheel magnifies by this much (or shrinks by its inverse).
inline constexpr double kWheelNotchZoom = 1.1;

struct PicturePoint {
    double x = 0.0;
    double y = 0.0;
};

// The middle of pixel (x, y), y counted down from the top, of a view width x height pixels.
PicturePoint PicturePointOf(int x, int y, int width, int height);

// The zoom for notches of the wheel (positive away from the person: larger).
double WheelZoom(double notches);

// Magnifies the picture by factor, kept within the zoom's limits, so that what lies under at
// stays there.
void ZoomAbout(COPGLViewInfo& view, double factor, const PicturePoint& at);

// Moves the picture by (dx, dy) pixels, dy down, in a view height pixels high.
void PanBy(COPGLViewInfo& view, int dx, int dy, int height);

// The fitted picture again: no zoom and no pan.
void ResetFraming(COPGLViewInfo& view);
