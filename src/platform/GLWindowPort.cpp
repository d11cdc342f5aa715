#include "platform/GLWindowPort.h"

namespace
{

// One GUI thread draws; the record mirrors what the driver has current.
GLDrawable* g_currentDrawable = nullptr;
GLContext* g_currentContext = nullptr;

} // namespace

bool GLMakeCurrent(GLDrawable* drawable, GLContext* context)
{
    if (drawable == nullptr && context == nullptr) {
        if (g_currentDrawable != nullptr)
            g_currentDrawable->Unbind();
        g_currentDrawable = nullptr;
        g_currentContext = nullptr;
        return true;
    }
    if (drawable == nullptr || context == nullptr)
        return false;
    // Drivers of different kinds (GLX, OSMesa) share one dispatch: the one that is current
    // must let go before another binds, or the next switch back is skipped.
    if (g_currentDrawable != nullptr && g_currentDrawable != drawable) {
        g_currentDrawable->Unbind();
        g_currentDrawable = nullptr;
        g_currentContext = nullptr;
    }
    if (!drawable->Bind(context))
        return false;
    g_currentDrawable = drawable;
    g_currentContext = context;
    return true;
}

GLDrawable* GLGetCurrentDrawable()
{
    return g_currentDrawable;
}

GLContext* GLGetCurrentContext()
{
    return g_currentContext;
}

std::uint64_t GLCurrentContextSerial()
{
    return g_currentContext != nullptr ? g_currentContext->Serial() : 0;
}
