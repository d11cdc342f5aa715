/*
 * Implements the offscreen bitmap. Create checks the size and builds a zeroed RGBA buffer of width
 * × height × 4 bytes. It pairs the buffer with a BitmapDrawable that reads size and pixels from
 * its owner by reference.
 */
#include "platform/OSMesaBitmapContext.h"

#include "platform/OSMesaDrawable.h"

#include <cstddef>
#include <cstdint>
#include <new>

class OSMesaBitmapContext::BitmapDrawable : public OSMesaDrawable
{
  public:
    explicit BitmapDrawable(OSMesaBitmapContext& owner) : OSMesaDrawable(false), bitmap(owner) {}

    // A bitmap has no second buffer to present, so a swap always fails.
    bool SwapBuffers() override { return false; }
    int Width() const override { return bitmap.width; }
    int Height() const override { return bitmap.height; }

  protected:
    unsigned char* Buffer() override { return bitmap.pixels.data(); }

  private:
    OSMesaBitmapContext& bitmap;
};

std::unique_ptr<OSMesaBitmapContext> OSMesaBitmapContext::Create(int width, int height)
{
    // Refuse larger bitmaps than Mesa can draw before allocating them.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    try {
        return std::unique_ptr<OSMesaBitmapContext>(new OSMesaBitmapContext(width, height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The casts multiply in size_t rather than int; 100 × 50 gives 20000 bytes.
OSMesaBitmapContext::OSMesaBitmapContext(int w, int h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0),
      drawable(std::make_unique<BitmapDrawable>(*this))
{
}

OSMesaBitmapContext::~OSMesaBitmapContext()
{
    // Clearing the binding first means the current drawable never names a freed drawable.
    if (GLGetCurrentDrawable() == drawable.get())
        GLMakeCurrent(nullptr, nullptr);
}

GLDrawable* OSMesaBitmapContext::Drawable()
{
    return drawable.get();
}

std::unique_ptr<GLBitmapSurface> CreateGLBitmapSurface(int width, int height)
{
    return OSMesaBitmapContext::Create(width, height);
}
