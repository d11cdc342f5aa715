// Drawing in window pixels: an orthographic projection of the viewport, x to the right and y
// up from the bottom-left corner, between the frame's own matrices, which it saves and restores.
#pragma once

// Pushes both matrices and sets pixel space for a viewport of width x height; leaves the
// projection matrix selected.
void PushPixelSpace(int width, int height);
// Restores both matrices and selects the model-view matrix.
void PopPixelSpace();
