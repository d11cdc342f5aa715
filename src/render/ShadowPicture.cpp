#include "render/ShadowPicture.h"

#include "render/PixelSpace.h"
#include "scene/COPGLFace.h"

#include <GL/gl.h>

#include <cstddef>
#include <memory>
#include <new>

void DrawGradientBackground(int width, int height, const float top[3], const float bottom[3])
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Its own colours only: see-through faces drawn last leave their material's texture on.
    glDisable(GL_TEXTURE_2D);
    glViewport(0, 0, width, height);
    PushPixelSpace(width, height);
    glBegin(GL_QUADS);
    glColor3f(bottom[0], bottom[1], bottom[2]);
    glVertex3i(0, 0, 0);
    glVertex3i(width, 0, 0);
    glColor3f(top[0], top[1], top[2]);
    glVertex3i(width, height, 0);
    glVertex3i(0, height, 0);
    glEnd();
    PopPixelSpace();
    glEnable(GL_DEPTH_TEST);
}

bool RenderShadowPicture(const ShadowJob& job, const ShadowFaceDrawer& draw, ReducedPicture& out)
{
    const int w = job.width;
    const int h = job.height;
    if (w <= 0 || h <= 0)
        return false;
    // The background, kept to half-tone the shadow in the reduction instead of with a polygon
    // stipple, and the shadow picture. Both are read back whole, so they need no zeroing.
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    const std::unique_ptr<unsigned char[]> background(new (std::nothrow) unsigned char[bytes]);
    const std::unique_ptr<unsigned char[]> picture(new (std::nothrow) unsigned char[bytes]);
    if (!background || !picture)
        return false;

    glClearColor(job.backgroundTop[0], job.backgroundTop[1], job.backgroundTop[2], 1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawGradientBackground(w, h, job.backgroundTop, job.backgroundBottom);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, background.get());

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The shadow has the shadow colour only, whatever texture a material left bound.
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(job.shadowMatrix);
    glColor4fv(kShadowColor);
    for (const COPGLFace* face : job.casters) {
        // A see-through model casts a lighter shadow.
        const bool blend = ((face->color >> 24) & 0xFFu) > 5;
        if (blend)
            glEnable(GL_BLEND);
        draw(*face);
        if (blend)
            glDisable(GL_BLEND);
    }
    glPopMatrix();

    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.get());
    try {
        // Averaging with the background gives each block what a checkerboard stipple would let
        // through: half shadow, half background.
        ReducedPicture reduced = ReduceShadowPicture(w, h, picture.get(), background.get());
        out.pixels = GaussianBlur5x5(reduced.width, reduced.height, reduced.pixels.data());
        out.width = reduced.width;
        out.height = reduced.height;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
