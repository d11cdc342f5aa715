// The arithmetic of turning the model with the mouse: a drag turns the rotation about an axis
// in the screen plane, a double-click steps through the standard orientations. Pure functions
// over the renderer's row-major 3x3 rotation.
#pragma once

// Turns rotation (in place) for a mouse movement of (dx, dy) pixels, dy positive upwards, in
// a window whose larger outer side is windowSize pixels: a drag across the whole side turns
// half a turn. The result is re-orthonormalised by rows.
void ApplyDragToRotation(double rotation[9], int dx, int dy, int windowSize);

// Scales row 0 and row 1 to unit length, rebuilds row 2 = row 0 x row 1 and row 1 = row 2 x
// row 0, each scaled to unit length (a row of length 1e-13 or less becomes zero).
void Reorthonormalize(double rotation[9]);

// The floor code after a double-click: 0 -> 1 -> 2 -> 3 -> 0; anything else -> 0.
int NextFloorCode(int floorCode);

// The orientation of floor code 1 (Z vertical), 2 (Y vertical) or 3 (X vertical), turned by
// axisAngle degrees and tipped towards the viewer. False for code 0 (rotation untouched).
bool PresetRotation(int floorCode, int axisAngle, double out[9]);
