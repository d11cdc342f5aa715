/*
 * Fits and sets up the camera for the renderer. GetSceneBounds merges the face and line lists'
 * boxes, works out the drawing scale from them and stores the scaled box in windowInfo. FitCamera
 * turns that box into a model size, view distance, zoom and centre. ApplyProjection and
 * ApplyModelView then load the GL matrices from those figures, so they must follow a fit.
 * ApplyModelView also keeps the resulting model-view matrix in windowInfo, where the floor passes
 * read it. ApplyDrawingScale multiplies the current matrix by the same scale, so geometry given in
 * file units lands in the scaled box.
 */
#include "render/COPGLRender.h"

#include "render/DrawingScale.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// Always returns true; with both lists empty the caller gets the stored box, which is the Reset
// default of -100 to 100 until content has been seen.
bool COPGLRender::GetSceneBounds(float minimum[3], float maximum[3])
{
    float faceMin[3], faceMax[3], lineMin[3], lineMax[3];
    const bool hasFaces = faceList.GetBounds(faceMin, faceMax);
    const bool hasLines = lineList.GetBounds(lineMin, lineMax);
    // An empty scene keeps the last box that had content, and its scale.
    if (hasFaces || hasLines) {
        float low[3], high[3];
        for (int i = 0; i < 3; ++i) {
            // Each axis takes the lower minimum and the higher maximum of the lists that have
            // content; faces from -1 and lines from -3 give -3.
            low[i] = hasFaces && hasLines ? std::min(faceMin[i], lineMin[i])
                     : hasFaces           ? faceMin[i]
                                          : lineMin[i];
            high[i] = hasFaces && hasLines ? std::max(faceMax[i], lineMax[i])
                      : hasFaces           ? faceMax[i]
                                           : lineMax[i];
        }
        // The scale comes from the box in file units, and the box is stored only after it has been
        // multiplied by that scale.
        windowInfo.drawingScale = DrawingScaleOf(low, high);
        const float scale = static_cast<float>(windowInfo.drawingScale);
        for (int i = 0; i < 3; ++i) {
            windowInfo.boundsMin[i] = low[i] * scale;
            windowInfo.boundsMax[i] = high[i] * scale;
        }
    }
    for (int i = 0; i < 3; ++i) {
        minimum[i] = windowInfo.boundsMin[i];
        maximum[i] = windowInfo.boundsMax[i];
    }
    return true;
}

bool COPGLRender::FitAndDraw(double displayScale, bool present)
{
    FitCamera(displayScale);
    if (present)
        Present();
    else
        RenderFrame();
    return true;
}

// The model size is the length of the box's diagonal: a box 3 by 4 by 0 gives a sum of 25 and a
// size of 5. The view distance is four times the hypotenuse of size and across, so it is never
// less than four sizes. The sign of across does not matter, because only its square is used.
void COPGLRender::FitCamera(double displayScale)
{
    float minimum[3], maximum[3];
    GetSceneBounds(minimum, maximum);
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const float extent = maximum[i] - minimum[i];
        sum += static_cast<double>(extent) * extent;
    }
    windowInfo.modelSize = static_cast<float>(std::sqrt(sum));
    const double size = windowInfo.modelSize;
    const double across = size / std::tan(1.8);
    const float distance = static_cast<float>(std::sqrt(size * size + across * across));
    windowInfo.viewDistance = distance * 4.0f;
    // Only zoom, offset and center are set here. zoomFactor and pan keep the view's own framing.
    viewInfo.zoom = static_cast<float>(displayScale * 1.2);
    for (int i = 0; i < 3; ++i) {
        viewInfo.offset[i] = 0.0f;
        viewInfo.center[i] = (minimum[i] + maximum[i]) * 0.5f;
    }
}

bool COPGLRender::ApplyProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, windowInfo.viewportWidth, windowInfo.viewportHeight);
    // The height is clamped at 1 so an empty viewport cannot divide by zero; a width of 200 with a
    // height of 0 gives an aspect of 200.
    const double aspect =
        static_cast<double>(windowInfo.viewportWidth) / std::max(1, windowInfo.viewportHeight);
    const double distance = windowInfo.viewDistance;
    double nearPlane = distance - 2.0 * windowInfo.modelSize;
    double farPlane = distance + 2.0 * windowInfo.modelSize;
    // Near and far sit two model sizes either side of the eye distance. Distance 20 and size 5
    // give 10 and 30. Distance 10 and size 5 would give a near plane of 0, so 1 and 19 are used
    // instead.
    if (0.1 * distance > nearPlane) {
        nearPlane = 0.1 * distance;
        farPlane = 1.9 * distance;
    }
    // The view's pan moves the picture alike at every depth: a shift after the projection.
    // Its unit is half the viewport's height: 1 up and down, 1 / aspect across.
    if ((viewInfo.pan[0] != 0.0 || viewInfo.pan[1] != 0.0) && aspect > 0.0)
        glTranslated(viewInfo.pan[0] / aspect, viewInfo.pan[1], 0.0);
    // Narrowing the angle magnifies the picture about its middle, as a lens does.
    gluPerspective(windowInfo.GetFovY(viewInfo.zoom * viewInfo.zoomFactor), aspect, nearPlane,
                   farPlane);
    return true;
}

bool COPGLRender::ApplyModelView(double* outMatrix)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double* r = viewInfo.rotation;
    // Column j holds row j of the rotation: row vectors times the rotation.
    const double m[16] = {r[0],
                          r[1],
                          r[2],
                          0.0,
                          r[3],
                          r[4],
                          r[5],
                          0.0,
                          r[6],
                          r[7],
                          r[8],
                          0.0,
                          viewInfo.offset[0],
                          viewInfo.offset[1],
                          static_cast<double>(viewInfo.offset[2]) - windowInfo.viewDistance,
                          1.0};
    glMultMatrixd(m);
    // Applied to vertices before the rotation: the centre is moved to the origin, then rotated,
    // then pushed viewDistance away from the eye.
    glTranslated(-viewInfo.center[0], -viewInfo.center[1], -viewInfo.center[2]);
    // Kept so that the floor tests and the reflection and shadow passes use this frame's matrix.
    glGetDoublev(GL_MODELVIEW_MATRIX, windowInfo.modelViewMatrix);
    if (outMatrix != nullptr)
        std::copy(windowInfo.modelViewMatrix, windowInfo.modelViewMatrix + 16, outMatrix);
    return true;
}

// Skips the GL call entirely when the scale is exactly 1.
void COPGLRender::ApplyDrawingScale() const
{
    const double scale = windowInfo.drawingScale;
    if (scale != 1.0)
        glScaled(scale, scale, scale);
}
