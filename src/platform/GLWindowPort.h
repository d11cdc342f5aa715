// What the renderer needs from the window system to draw with OpenGL: a window
// whose drawable is taken and given back around each frame, pixel formats,
// contexts, the current context of each thread and buffer swaps; plus a memory
// bitmap with its own single-buffered context for offscreen pictures.
// The window owns its drawables; whoever creates a context deletes it.
#pragma once

#include <memory>

// The pixel format a drawable is asked for.
struct GLPixelFormat {
    bool drawToWindow = true; // false: a memory bitmap
    bool doubleBuffer = false;
    int colorBits = 24;
    int depthBits = 32;
    int stencilBits = 0;
};

// The double-buffered window format of the view.
constexpr GLPixelFormat kWindowPixelFormat{true, true, 24, 32, 8};
// The single-buffered bitmap format of offscreen pictures.
constexpr GLPixelFormat kBitmapPixelFormat{false, false, 24, 32, 0};

class GLDrawable;

// A rendering context: created on a drawable, made current on one.
class GLContext
{
  public:
    virtual ~GLContext() = default;
};

// A surface to draw on (what a device context is to WGL). Owned by the window
// or bitmap it came from.
class GLDrawable
{
  public:
    virtual ~GLDrawable() = default;

    // Chooses the closest supported format and sets it; false when none fits.
    virtual bool SetPixelFormat(const GLPixelFormat& format) = 0;
    // A new context for this drawable's pixel format, owned by the caller;
    // nullptr when no format is set or creation failed.
    virtual std::unique_ptr<GLContext> CreateContext() = 0;
    // Presents what was drawn; false when the drawable has nothing to swap.
    virtual bool SwapBuffers() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

  protected:
    friend bool GLMakeCurrent(GLDrawable* drawable, GLContext* context);
    // Binds context to this drawable on the calling thread.
    virtual bool Bind(GLContext* context) = 0;
    // Unbinds whatever this drawable's kind of context has current.
    virtual void Unbind() = 0;
};

// A window that OpenGL draws into (what a window handle is to WGL).
class GLWindowPort
{
  public:
    virtual ~GLWindowPort() = default;

    // The window's drawable, or nullptr; give it back with ReleaseDrawable.
    virtual GLDrawable* GetDrawable() = 0;
    virtual void ReleaseDrawable(GLDrawable* drawable) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
};

// A memory bitmap of 24-bit pixels with a drawable of its own.
class GLBitmapSurface
{
  public:
    virtual ~GLBitmapSurface() = default;
    virtual GLDrawable* Drawable() = 0;
};

// The largest side of a bitmap: Mesa's software rasteriser draws at most this many pixels.
constexpr int kMaxBitmapSide = 16384;

// A new bitmap of width x height pixels, or nullptr when it cannot be made.
std::unique_ptr<GLBitmapSurface> CreateGLBitmapSurface(int width, int height);

// Makes context current on drawable for the calling thread; both nullptr makes nothing current.
// A context current on another drawable is made none-current first. Returns false when the
// binding fails (the drawable's own current context, if any, stays). Each thread has its own
// current context, as the driver keeps them.
bool GLMakeCurrent(GLDrawable* drawable, GLContext* context);
// The drawable of the calling thread's current context, or nullptr when none is current.
GLDrawable* GLGetCurrentDrawable();
GLContext* GLGetCurrentContext();
