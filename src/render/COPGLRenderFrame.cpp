#include "render/COPGLRender.h"

#include "platform/Types.h"
#include "render/COPGLImageData.h"
#include "render/ElementDrawing.h"
#include "render/PixelSpace.h"
#include "render/ShadowPicture.h"
#include "render/TriangleBatch.h"

#include <GL/gl.h>

#include <memory>
#include <new>
#include <vector>

float g_lightPosition[4] = {0.35f, 0.4f, 1.0f, 0.0f};
float g_backgroundTop[4] = {0.85f, 0.85f, 1.0f, 1.0f};
float g_backgroundBottom[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace
{

void SetClearToBackgroundTop()
{
    glClearColor(g_backgroundTop[0], g_backgroundTop[1], g_backgroundTop[2], 1.0f);
}

} // namespace

void COPGLRender::Present(KeptPicture* keep)
{
    const int acquired = MakeCurrent(true);
    // With nothing current the frame could only fail: GLU's mipmap builder reads the
    // extension string, which is null then, and crashes.
    if (GLGetCurrentContext() == nullptr)
        return;
    RenderFrame();
    if (keep != nullptr)
        KeepBackBuffer(*keep);
    if (GLDrawable* current = GLGetCurrentDrawable())
        current->SwapBuffers();
    if (acquired)
        MakeCurrent(false);
}

void COPGLRender::KeepBackBuffer(KeptPicture& keep) const
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    keep.width = keep.height = 0;
    if (w <= 0 || h <= 0) {
        keep.pixels.clear();
        return;
    }
    try {
        keep.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    } catch (const std::bad_alloc&) {
        std::vector<unsigned char>().swap(keep.pixels);
        return;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, keep.pixels.data());
    glPopClientAttrib();
    keep.width = w;
    keep.height = h;
}

bool COPGLRender::PresentKept(const KeptPicture& picture)
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    if (w <= 0 || h <= 0 || picture.width != w || picture.height != h ||
        picture.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
        return false;
    const int acquired = MakeCurrent(true);
    if (GLGetCurrentContext() == nullptr)
        return false;
    // The pixels go to the window as they were read: nothing between them and the buffer.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, w, h);
    for (GLenum capability : {GL_DEPTH_TEST, GL_BLEND, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG,
                              GL_ALPHA_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_DITHER})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    PushPixelSpace(w, h);
    glRasterPos3i(0, 0, 0);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
    PopPixelSpace();
    glPopClientAttrib();
    glPopAttrib();
    if (GLDrawable* current = GLGetCurrentDrawable())
        current->SwapBuffers();
    if (acquired)
        MakeCurrent(false);
    return true;
}

void COPGLRender::RenderFrame()
{
    const int w = windowInfo.viewportWidth;
    const int h = windowInfo.viewportHeight;
    frameShortage = nullptr;
    ReleaseRetiredBatchBuffers();

    glDisable(GL_LINE_STIPPLE);
    glDrawBuffer(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushAttrib(GL_ALL_ATTRIB_BITS);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, g_lightPosition);
    glEnable(GL_LIGHT0);

    double m[16];
    ApplyProjection();
    ApplyModelView(m);
    const double depthMatrix[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};

    SetClearToBackgroundTop();
    StartShadowPicture();
    std::unique_ptr<COPGLImageData> reflection(RenderReflection());
    if (reflection) {
        if (!DrawFloorShadow()) {
            SetClearToBackgroundTop();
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

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, g_lightPosition);
    glEnable(GL_LIGHTING);
    glLoadMatrixd(m);
    std::vector<COPGLFace*> transparent;
    bool ordered = DrawOpaqueFaces(faceList, transparent);

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    lineList.DrawLines();

    ordered = DrawTransparentFaces(transparent, depthMatrix) && ordered;
    if (!ordered)
        NoteShortage("the transparent faces");

    currentTexture = 0;
    glPopAttrib();
    glFlush();
    // The worker reads the faces until its picture is taken.
    FinishShadowPicture();
}

void COPGLRender::DrawBackground()
{
    DrawGradientBackground(windowInfo.viewportWidth, windowInfo.viewportHeight, g_backgroundTop,
                           g_backgroundBottom);
}
