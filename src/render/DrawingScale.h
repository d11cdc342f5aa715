// The scale a model is drawn at. Models are drawn in their file's units, unless they lie far
// beyond any real size: coordinates past 2^40 (a trillion units: a broken file, or bytes that
// are no model read as one), or a whole model less than 2^-40 across. The camera, the floor
// and its shadow work in single precision and with limits meant for rounding noise, and lose
// such a model: a huge one's shadow goes at about 2^60 units and its whole picture at 2^117,
// where the camera's distance no longer fits a float; a tiny one loses its reflection. Such a
// model is drawn scaled by a power of two to the edge of that range, which binary floating
// point does exactly: its picture is the one of the same model made that much smaller or
// larger.
#pragma once

// The largest coordinates are drawn below 2^(kDrawnSizeExponent + 1), and a model's extent
// along its longest side is drawn at 2^-kDrawnSizeExponent or more.
inline constexpr int kDrawnSizeExponent = 40;

// The scale a model with this bounding box is drawn at: 1, or a power of two.
double DrawingScaleOf(const float minimum[3], const float maximum[3]);
