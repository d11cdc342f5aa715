// The scale a model is drawn at. Models are drawn in their file's units, unless their
// coordinates reach beyond 2^40 (a trillion units: a broken file, or bytes that are no model
// read as one). There the camera, the floor and its shadow, which work in single precision,
// lose the model: its shadow goes at about 2^60 units and the whole picture at 2^117, where
// the camera's distance no longer fits a float. Such a model is drawn scaled down by a power
// of two to that size, which binary floating point does exactly: its picture is the one of
// the same model made that many times smaller.
#pragma once

// The largest coordinates are drawn between 2^kDrawnSizeExponent and twice that.
inline constexpr int kDrawnSizeExponent = 40;

// The scale a model with this bounding box is drawn at: 1, or a power of two below 1.
double DrawingScaleOf(const float minimum[3], const float maximum[3]);
