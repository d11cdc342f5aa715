#include "render/COPGLRender.h"

#include "render/COPGLImageData.h"
#include "render/ElementDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

namespace
{

void ReadInto(COPGLImageData& image)
{
    if (image.HasPixels())
        glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
}

} // namespace

COPGLImageData* COPGLRender::CaptureImage(int width, int height)
{
    const int acquired = MakeCurrent(true);
    // Without our context current nothing would be drawn or read, and a black
    // picture would pass for a capture.
    if (!hGLRC || GLGetCurrentContext() != hGLRC.get()) {
        if (acquired)
            MakeCurrent(false);
        return nullptr;
    }
    int w = width > 0 ? width : windowInfo.viewportWidth;
    int h = height > 0 ? height : windowInfo.viewportHeight;
    w = std::min(w, windowInfo.viewportWidth);
    h = std::min(h, windowInfo.viewportHeight);

    const int savedWidth = windowInfo.viewportWidth;
    const int savedHeight = windowInfo.viewportHeight;
    windowInfo.viewportWidth = w;
    windowInfo.viewportHeight = h;

    auto image = std::make_unique<COPGLImageData>();
    image->Allocate(std::max(w, 0), std::max(h, 0), 1);
    RenderFrame();
    glReadBuffer(GL_BACK);
    ReadInto(*image);

    windowInfo.viewportWidth = savedWidth;
    windowInfo.viewportHeight = savedHeight;
    if (acquired)
        MakeCurrent(false);
    return image.release();
}

COPGLImageData* COPGLRender::RenderOffscreen(int width, int height, double displayScale)
{
    if (hDC != nullptr)
        return nullptr;
    std::unique_ptr<GLBitmapSurface> bitmap = CreateGLBitmapSurface(width, height);
    if (!bitmap)
        return nullptr;
    GLDrawable* drawable = bitmap->Drawable();
    if (!drawable->SetPixelFormat(kBitmapPixelFormat))
        return nullptr;
    std::unique_ptr<GLContext> context = drawable->CreateContext();
    if (!context || !GLMakeCurrent(drawable, context.get()))
        return nullptr;

    InitGLState(false);
    const int savedWidth = windowInfo.viewportWidth;
    const int savedHeight = windowInfo.viewportHeight;
    windowInfo.viewportWidth = width;
    windowInfo.viewportHeight = height;

    auto image = std::make_unique<COPGLImageData>();
    if (image->Allocate(width, height, 1)) {
        if (displayScale > 0.0)
            FitAndDraw(displayScale, false);
        else
            RenderFrame();
        ReadInto(*image);
    } else {
        image.reset();
    }

    windowInfo.viewportWidth = savedWidth;
    windowInfo.viewportHeight = savedHeight;
    GLMakeCurrent(nullptr, nullptr);
    context.reset();
    bitmap.reset();
    currentTexture = 0;
    return image.release();
}
