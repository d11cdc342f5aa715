/*
 * Draws one frame and puts it on the window. Present runs RenderFrame inside DrawOnWindow, which
 * makes the context current, swaps the buffers and releases the context. KeepBackBuffer and
 * PresentKept copy a finished frame out and show it again without redrawing. RenderFrame loads the
 * camera, starts the shadow worker, and draws the reflection, which overwrites the buffer. It then
 * lays the shadow or the gradient, blends the reflection on top, and draws the opaque faces,
 * lines, transparent faces and edge overlays. Last, it waits for the worker.
 */
#include "render/COPGLRender.h"

#include "platform/Types.h"
#include "render/COPGLImageData.h"
#include "render/ElementDrawing.h"
#include "render/PixelSpace.h"
#include "render/ShadowPicture.h"
#include "scene/COPGLFace.h"

#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace
{

void SetClearToBackgroundTop(const float top[4])
{
    // Alpha is always forced to 1, whatever the fourth component holds.
    glClearColor(top[0], top[1], top[2], 1.0f);
}

// The mesh of the list's first face, or null.
const zuMesh* FirstMesh(const COPGLElementList& list)
{
    for (const std::unique_ptr<COPGLElement>& element : list.elements)
        if (element != nullptr && element->GetElementType() == OPGL_TYPE_FACE)
            return static_cast<const COPGLFace*>(element.get())->mesh.get();
    return nullptr;
}

} // namespace

// Swaps whichever drawable is current after drawing, and releases the context only when this call
// was the one that made it current.
bool COPGLRender::DrawOnWindow(const std::function<void()>& draw)
{
    const int acquired = MakeCurrent(true);
    // With nothing current the frame could only fail: GLU's mipmap builder reads the
    // extension string, which is null then, and crashes.
    if (GLGetCurrentContext() == nullptr)
        return false;
    draw();
    if (GLDrawable* current = GLGetCurrentDrawable())
        current->SwapBuffers();
    if (acquired)
        MakeCurrent(false);
    return true;
}

void COPGLRender::Present(KeptPicture* keep)
{
    DrawOnWindow([this, keep] {
        RenderFrame();
        if (keep != nullptr)
            KeepBackBuffer(*keep);
    });
}

// Width and height are zeroed first, so a failed keep is recognisable. For 640 by 480 the buffer
// needs 1,228,800 bytes; if allocating it throws, the memory is released and the picture stays
// empty.
void COPGLRender::KeepBackBuffer(KeptPicture& keep) const
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    keep.width = keep.height = 0;
    try {
        keep.pixels.resize(static_cast<std::size_t>(std::max(w, 0)) *
                           static_cast<std::size_t>(std::max(h, 0)) * 4);
    } catch (const std::bad_alloc&) {
        std::vector<unsigned char>().swap(keep.pixels);
        return;
    }
    if (keep.pixels.empty())
        return;
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, keep.pixels.data());
    keep.width = w;
    keep.height = h;
}

bool COPGLRender::PresentKept(const KeptPicture& picture)
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    // The kept picture is used only at the viewport's present size; after a resize from 800 by 600
    // to 800 by 601 this returns false, and the caller must draw again.
    if (picture.pixels.empty() || picture.width != w || picture.height != h)
        return false;
    return DrawOnWindow([&picture, w, h] {
        // The pixels go to the window as they were read: nothing between them and the buffer.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glViewport(0, 0, w, h);
        PushPixelSpace(w, h);
        glRasterPos3i(0, 0, 0);
        glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
        PopPixelSpace();
        glPopAttrib();
    });
}

void COPGLRender::RenderFrame()
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    // Reset for each frame; NoteShortage sets it, and the capture paths check it afterwards.
    frameShortage = nullptr;
    drawState.positionScale = static_cast<float>(windowInfo.drawingScale);

    glDisable(GL_LINE_STIPPLE);
    glDrawBuffer(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushAttrib(GL_ALL_ATTRIB_BITS);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Loaded with an identity model-view, so the light's position is taken in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);

    double m[16];
    ApplyProjection();
    ApplyModelView(m);
    // The upper-left 3x3 of the model-view in column-major order, used by the transparent pass.
    const double depthMatrix[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};

    SetClearToBackgroundTop(backgroundTop);
    // Starting before the reflection lets the worker draw the shadow while this thread draws the
    // mirrored scene, and it captures the matrices loaded just above.
    StartShadowPicture();
    std::unique_ptr<COPGLImageData> reflection = RenderReflection();
    if (reflection) {
        // The reflection pass has overwritten the back buffer, so the shadow or the gradient must
        // replace it before the reflection is blended back on.
        if (!DrawFloorShadow()) {
            SetClearToBackgroundTop(backgroundTop);
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawBackground();
        }
        PushPixelSpace(w, h);
        glDisable(GL_DEPTH_TEST);
        glRasterPos3i(0, 0, 0);
        glEnable(GL_BLEND);
        if (reflection->HasPixels())
            glDrawPixels(reflection->width, reflection->height, GL_RGBA, GL_UNSIGNED_BYTE,
                         reflection->pixels);
        glDisable(GL_BLEND);
        PopPixelSpace();
        glEnable(GL_DEPTH_TEST);
        reflection.reset();
    } else if (!DrawFloorShadow()) {
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawBackground();
    }

    const zuMesh* model = FirstMesh(faceList);
    const zuMesh* drawn = FirstMesh(DrawnFaces());
    const MeshEdgeLines* creases = edgeOverlay.Creases(model, drawn);
    const MeshEdgeLines* flagged = edgeOverlay.Flagged(model, drawn);
    if (creases != nullptr) {
        // The faces a little further away, so that the lines along their edges win the depth test.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHTING);
    // The passes above changed the model-view, so this frame's camera matrix is loaded again.
    glLoadMatrixd(m);
    std::vector<COPGLFace*> transparent;
    bool ordered = DrawOpaqueFaces(drawState, DrawnFaces(), transparent);

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    // Lines are scaled through the matrix, while faces use drawState.positionScale.
    ApplyDrawingScale();
    lineList.DrawLines();
    glPopMatrix();

    ordered = DrawTransparentFaces(drawState, transparent, depthMatrix) && ordered;
    if (!ordered)
        NoteShortage("the transparent faces");

    glPushMatrix();
    ApplyDrawingScale();
    if (creases != nullptr) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        EdgeOverlay::DrawCreases(*creases, drawState.corners, drawState.abandon);
    }
    if (flagged != nullptr)
        EdgeOverlay::DrawFlagged(*flagged, drawState.corners, drawState.abandon);
    glPopMatrix();

    drawState.currentTexture = 0;
    glPopAttrib();
    glFlush();
    // The worker reads the faces until its picture is taken.
    FinishShadowPicture();
}

void COPGLRender::DrawBackground()
{
    DrawGradientBackground(windowInfo.viewportWidth, windowInfo.viewportHeight, backgroundTop,
                           backgroundBottom);
}
