// A headless window for OpenGL over OSMesa: a drawing buffer that frames are
// rendered into and a separate presented picture that only a buffer swap
// updates, as on a double-buffered window. The port owns both buffers and
// its drawable; contexts made on it belong to whoever created them.
#pragma once

#include "platform/GLWindowPort.h"

#include <memory>
#include <vector>

class OSMesaWindowPort : public GLWindowPort
{
  public:
    OSMesaWindowPort(int width, int height);
    ~OSMesaWindowPort() override;

    GLDrawable* GetDrawable() override;
    void ReleaseDrawable(GLDrawable* drawable) override;
    int ClientWidth() const override { return width; }
    int ClientHeight() const override { return height; }

    // Resizes the window; both buffers start black again.
    void SetClientSize(int newWidth, int newHeight);
    // Refuses the next `count` GetDrawable calls, as a window without a DC.
    void FailNextGetDrawable(int count) { failGets = count; }
    // The number of drawables handed out and not yet given back.
    int OutstandingDrawables() const { return outstanding; }

    // RGBA rows, bottom first: what the last swap showed.
    const std::vector<unsigned char>& PresentedPixels() const { return presented; }
    // RGBA rows, bottom first: what frames draw into (the back buffer).
    const std::vector<unsigned char>& DrawingPixels() const { return drawing; }

  private:
    class Drawable;
    friend class Drawable;

    int width;
    int height;
    int failGets = 0;
    int outstanding = 0;
    std::vector<unsigned char> drawing;
    std::vector<unsigned char> presented;
    std::unique_ptr<Drawable> drawable;
};
