/*
 * Implements the headless window. SetClientSize sizes a drawing buffer and a presented buffer, the
 * Drawable renders into the drawing one, and SwapBuffers copies it over the presented one.
 * GetDrawable and ReleaseDrawable count handed-out drawables, while FailNextGetDrawable makes the
 * next calls return nullptr.
 */
#include "platform/OSMesaWindowPort.h"

#include "platform/OSMesaDrawable.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

class OSMesaWindowPort::Drawable : public OSMesaDrawable
{
  public:
    explicit Drawable(OSMesaWindowPort& owner) : OSMesaDrawable(true), port(owner) {}

    bool SwapBuffers() override
    {
        // Only a double-buffered format has a presented picture to update.
        if (!HasFormat() || !Format().doubleBuffer)
            return false;
        // OSMesa has one buffer; the presented picture stands in for the front one.
        if (GLGetCurrentDrawable() == this)
            glFinish();
        // When this drawable is current, glFinish above lets pending drawing reach the buffer
        // before the copy.
        port.presented = port.drawing;
        return true;
    }
    int Width() const override { return port.width; }
    int Height() const override { return port.height; }

  protected:
    unsigned char* Buffer() override { return port.drawing.data(); }

  private:
    OSMesaWindowPort& port;
};

// The drawable exists before SetClientSize, which clamps the sizes and fills both buffers.
OSMesaWindowPort::OSMesaWindowPort(int width, int height)
    : width(0), height(0), drawable(std::make_unique<Drawable>(*this))
{
    SetClientSize(width, height);
}

OSMesaWindowPort::~OSMesaWindowPort()
{
    if (GLGetCurrentDrawable() == drawable.get())
        GLMakeCurrent(nullptr, nullptr);
}

GLDrawable* OSMesaWindowPort::GetDrawable()
{
    // Refused calls are not counted as outstanding.
    if (failGets > 0) {
        --failGets;
        return nullptr;
    }
    ++outstanding;
    return drawable.get();
}

void OSMesaWindowPort::ReleaseDrawable(GLDrawable* given)
{
    // A foreign pointer or an extra release leaves the count unchanged, so it never goes below
    // zero.
    if (given == drawable.get() && outstanding > 0)
        --outstanding;
}

void OSMesaWindowPort::SetClientSize(int newWidth, int newHeight)
{
    // Negative sizes become 0. For example, 0 × 0 leaves presented empty and drawing at 4 bytes,
    // while 640 × 480 gives 1228800 bytes each.
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // OSMesa needs a buffer even for an empty window; keep one pixel's worth.
    drawing.assign(std::max<std::size_t>(bytes, 4), 0);
    presented.assign(bytes, 0);
}
