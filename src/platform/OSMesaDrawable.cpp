/*
 * Holds the pixel format shared by OSMesa surfaces; CreateContext and Bind fail until
 * SetPixelFormat accepts a format.
 */
#include "platform/OSMesaDrawable.h"

#include "platform/OSMesaGLContext.h"

bool OSMesaDrawable::SetPixelFormat(const GLPixelFormat& requested)
{
    if (!OSMesaSupportsFormat(requested, forWindow))
        return false;
    format = requested;
    hasFormat = true;
    return true;
}

std::unique_ptr<GLContext> OSMesaDrawable::CreateContext()
{
    if (!hasFormat)
        return nullptr;
    return OSMesaGLContext::Create(format);
}

bool OSMesaDrawable::Bind(GLContext* context)
{
    // A context of any other kind fails this cast, so Bind returns false.
    auto* osmesa = dynamic_cast<OSMesaGLContext*>(context);
    return hasFormat && osmesa != nullptr && osmesa->BindTo(Buffer(), Width(), Height());
}

void OSMesaDrawable::Unbind()
{
    OSMesaGLContext::UnbindAll();
}
