#include "render/COPGLRender.h"

#include "platform/sys/AddressSpace.h"
#include "render/COPGLImageData.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace
{

void ReadInto(COPGLImageData& image)
{
    if (image.HasPixels())
        glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
}

// What the driver may take while it draws one frame of the given size, beyond what is already
// allocated: the compiled state of each pass, the vertices of one part of the model on their way
// through the pipeline, and the reflection's copy of the picture. Generous: too little ends
// the program, too much only refuses a frame that was close to the limit anyway.
std::size_t FrameRoom(int width, int height)
{
    constexpr std::size_t kDriver = std::size_t{96} << 20;
    return kDriver +
           std::size_t{16} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::string PictureName(int width, int height)
{
    return "a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
}

// Whether the GL ran out of memory since the last check (it then leaves parts undrawn);
// takes every pending error off the GL.
bool GLRanOutOfMemory()
{
    bool outOfMemory = false;
    for (int i = 0; i < 32; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    }
    return outOfMemory;
}

// A frame drawn without one of its passes, or with parts the GL could not draw, is not the
// picture that was asked for.
bool FrameIsWhole(const COPGLRender& render, const std::string& picture, Failure* failure)
{
    if (render.frameShortage)
        return FailOutOfMemory(failure, "render", picture, render.frameShortage);
    if (GLRanOutOfMemory())
        return FailOutOfMemory(failure, "render", picture, "drawing");
    return true;
}

std::unique_ptr<COPGLImageData> NewPicture(int width, int height, const std::string& picture,
                                           Failure* failure)
{
    auto image = std::unique_ptr<COPGLImageData>(new (std::nothrow) COPGLImageData);
    if (!image || !image->Allocate(width, height, 1)) {
        FailOutOfMemory(failure, "render", picture, "the picture");
        return nullptr;
    }
    return image;
}

} // namespace

std::unique_ptr<COPGLImageData> COPGLRender::CaptureImage(int width, int height, Failure* failure)
{
    const int acquired = MakeCurrent(true);
    // Without our context current nothing would be drawn or read, and a black
    // picture would pass for a capture.
    if (!hGLRC || GLGetCurrentContext() != hGLRC.get()) {
        if (acquired)
            MakeCurrent(false);
        Fail(failure, "capture", "the view", "its GL context cannot be made current");
        return nullptr;
    }
    int w = width > 0 ? width : windowInfo.viewportWidth;
    int h = height > 0 ? height : windowInfo.viewportHeight;
    w = std::min(w, windowInfo.viewportWidth);
    h = std::min(h, windowInfo.viewportHeight);
    const std::string picture = PictureName(w, h);

    const int savedWidth = windowInfo.viewportWidth;
    const int savedHeight = windowInfo.viewportHeight;
    windowInfo.viewportWidth = w;
    windowInfo.viewportHeight = h;

    std::unique_ptr<COPGLImageData> image =
        NewPicture(std::max(w, 0), std::max(h, 0), picture, failure);
    if (image) {
        // Errors of earlier work are not this frame's.
        GLRanOutOfMemory();
        RenderFrame();
        glReadBuffer(GL_BACK);
        ReadInto(*image);
        if (!FrameIsWhole(*this, picture, failure))
            image.reset();
    }

    windowInfo.viewportWidth = savedWidth;
    windowInfo.viewportHeight = savedHeight;
    if (acquired)
        MakeCurrent(false);
    return image;
}

std::unique_ptr<COPGLImageData> COPGLRender::RenderOffscreen(int width, int height,
                                                             double displayScale, Failure* failure)
{
    const std::string picture = PictureName(width, height);
    if (hDC != nullptr) {
        Fail(failure, "render", picture, "the view is drawing a frame");
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        Fail(failure, "render", picture,
             "sides must be 1 to " + std::to_string(kMaxBitmapSide) + " pixels");
        return nullptr;
    }
    std::unique_ptr<GLBitmapSurface> bitmap = CreateGLBitmapSurface(width, height);
    if (!bitmap) {
        FailOutOfMemory(failure, "render", picture, "the drawing surface");
        return nullptr;
    }
    GLDrawable* drawable = bitmap->Drawable();
    std::unique_ptr<GLContext> context;
    if (drawable->SetPixelFormat(kBitmapPixelFormat))
        context = drawable->CreateContext();
    if (!context || !GLMakeCurrent(drawable, context.get())) {
        Fail(failure, "render", picture, "no GL context for offscreen drawing");
        return nullptr;
    }

    InitGLState(false);
    const int savedWidth = windowInfo.viewportWidth;
    const int savedHeight = windowInfo.viewportHeight;
    windowInfo.viewportWidth = width;
    windowInfo.viewportHeight = height;

    std::unique_ptr<COPGLImageData> image = NewPicture(width, height, picture, failure);
    if (image && !AddressSpaceAvailable(FrameRoom(width, height))) {
        FailOutOfMemory(failure, "render", picture, "drawing the picture");
        image.reset();
    }
    if (image) {
        // Errors of earlier work are not this frame's.
        GLRanOutOfMemory();
        if (displayScale > 0.0)
            FitAndDraw(displayScale, false);
        else
            RenderFrame();
        ReadInto(*image);
        if (!FrameIsWhole(*this, picture, failure))
            image.reset();
    }

    windowInfo.viewportWidth = savedWidth;
    windowInfo.viewportHeight = savedHeight;
    GLMakeCurrent(nullptr, nullptr);
    context.reset();
    bitmap.reset();
    drawState.currentTexture = 0;
    return image;
}
