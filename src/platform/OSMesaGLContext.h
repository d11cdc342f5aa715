// An OSMesa rendering context and the shared binding of contexts to RGBA
// buffers, used by the headless window and the offscreen bitmap. The context
// is owned by whoever created it; the buffers by their window or bitmap.
#pragma once

#include "platform/GLWindowPort.h"

#include <memory>

class OSMesaGLContext : public GLContext
{
  public:
    // A context with the depth and stencil of format; nullptr on failure.
    static std::unique_ptr<OSMesaGLContext> Create(const GLPixelFormat& format);
    ~OSMesaGLContext() override;

    // Binds to width x height RGBA pixels, bottom row first.
    bool BindTo(unsigned char* rgba, int width, int height);
    // Leaves no OSMesa context current.
    static void UnbindAll();

  private:
    explicit OSMesaGLContext(void* context) : handle(context) {}
    void* handle; // OSMesaContext
};

// True when the format is one an OSMesa buffer can provide for the given
// kind of surface (window or bitmap).
bool OSMesaSupportsFormat(const GLPixelFormat& format, bool window);
