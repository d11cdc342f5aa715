#include "platform/GLWindowPort.h"

namespace
{

// The driver keeps a current context per thread (the window's on the interface thread, an
// offscreen one on a drawing thread), and so does this record of it.
thread_local GLDrawable* g_currentDrawable = nullptr;
thread_local GLContext* g_currentContext = nullptr;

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

