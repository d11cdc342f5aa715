// What the renderer needs from the window system to draw with OpenGL: a window
// whose drawable is taken and given back around each frame, pixel formats,
// contexts, the process-wide current context and buffer swaps; plus a memory
// bitmap with its own single-buffered context for offscreen pictures.
// The window owns its drawables; whoever creates a context deletes it.
#pragma once

#include <atomic>
#include <cstdint>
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
    // Never reused within a process, unlike the context's address: what a context
    // holds (buffer objects) is known by it.
    std::uint64_t Serial() const { return serial; }

  private:
    static std::uint64_t NextSerial()
    {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    const std::uint64_t serial = NextSerial();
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

// Makes context current on drawable; both nullptr makes nothing current.
// A context current on another drawable is made none-current first. Returns false when the
// binding fails (the drawable's own current context, if any, stays).
bool GLMakeCurrent(GLDrawable* drawable, GLContext* context);
// The drawable of the current context, or nullptr when none is current.
GLDrawable* GLGetCurrentDrawable();
GLContext* GLGetCurrentContext();
// The serial of the context current on this thread through GLMakeCurrent, 0 when none.
std::uint64_t GLCurrentContextSerial();
