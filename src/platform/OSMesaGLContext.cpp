#include "platform/OSMesaGLContext.h"

#include <GL/osmesa.h>

std::unique_ptr<OSMesaGLContext> OSMesaGLContext::Create(const GLPixelFormat& format)
{
    // OSMesa gives 24 depth bits at most; asking for 32 still gets the best it has.
    OSMesaContext context =
        OSMesaCreateContextExt(OSMESA_RGBA, format.depthBits, format.stencilBits, 0, nullptr);
    if (context == nullptr)
        return nullptr;
    return std::unique_ptr<OSMesaGLContext>(new OSMesaGLContext(context));
}

OSMesaGLContext::~OSMesaGLContext()
{
    // A context must not stay current after it is gone.
    if (GLGetCurrentContext() == this)
        GLMakeCurrent(nullptr, nullptr);
    OSMesaDestroyContext(static_cast<OSMesaContext>(handle));
}

bool OSMesaGLContext::BindTo(unsigned char* rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return false;
    return OSMesaMakeCurrent(static_cast<OSMesaContext>(handle), rgba, GL_UNSIGNED_BYTE, width,
                             height) != 0;
}

void OSMesaGLContext::UnbindAll()
{
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

bool OSMesaSupportsFormat(const GLPixelFormat& format, bool window)
{
    if (format.drawToWindow != window)
        return false;
    // A bitmap has one buffer only.
    if (!window && format.doubleBuffer)
        return false;
    return format.colorBits <= 32 && format.depthBits <= 32 && format.stencilBits <= 8;
}
