#include "platform/OSMesaWindowPort.h"

#include "platform/OSMesaGLContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

class OSMesaWindowPort::Drawable : public GLDrawable
{
  public:
    explicit Drawable(OSMesaWindowPort& owner) : port(owner) {}

    bool SetPixelFormat(const GLPixelFormat& requested) override
    {
        if (!OSMesaSupportsFormat(requested, true))
            return false;
        format = requested;
        hasFormat = true;
        return true;
    }
    std::unique_ptr<GLContext> CreateContext() override
    {
        if (!hasFormat)
            return nullptr;
        return OSMesaGLContext::Create(format);
    }
    bool SwapBuffers() override
    {
        if (!hasFormat || !format.doubleBuffer)
            return false;
        // OSMesa has one buffer; the presented picture stands in for the front one.
        if (GLGetCurrentDrawable() == this)
            glFinish();
        port.presented = port.drawing;
        return true;
    }
    int Width() const override { return port.width; }
    int Height() const override { return port.height; }

  protected:
    bool Bind(GLContext* context) override
    {
        auto* osmesa = dynamic_cast<OSMesaGLContext*>(context);
        return hasFormat && osmesa != nullptr &&
               osmesa->BindTo(port.drawing.data(), port.width, port.height);
    }
    void Unbind() override { OSMesaGLContext::UnbindAll(); }

  private:
    OSMesaWindowPort& port;
    GLPixelFormat format;
    bool hasFormat = false;
};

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
    if (failGets > 0) {
        --failGets;
        return nullptr;
    }
    ++outstanding;
    return drawable.get();
}

void OSMesaWindowPort::ReleaseDrawable(GLDrawable* given)
{
    if (given == drawable.get() && outstanding > 0)
        --outstanding;
}

void OSMesaWindowPort::SetClientSize(int newWidth, int newHeight)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // OSMesa needs a buffer even for an empty window; keep one pixel's worth.
    drawing.assign(std::max<std::size_t>(bytes, 4), 0);
    presented.assign(bytes, 0);
}
