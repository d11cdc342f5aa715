// A memory bitmap for offscreen pictures over OSMesa: one RGBA buffer with a
// single-buffered drawable. The bitmap owns its pixels; contexts created on its
// drawable belong to whoever created them and must be deleted before it.
#pragma once

#include "platform/GLWindowPort.h"

#include <memory>
#include <vector>

class OSMesaBitmapContext : public GLBitmapSurface
{
  public:
    // nullptr when the size is not positive, too large or cannot be allocated.
    static std::unique_ptr<OSMesaBitmapContext> Create(int width, int height);
    ~OSMesaBitmapContext() override;

    GLDrawable* Drawable() override;
    const std::vector<unsigned char>& Pixels() const { return pixels; }

  private:
    class BitmapDrawable;
    OSMesaBitmapContext(int width, int height);

    int width;
    int height;
    std::vector<unsigned char> pixels;
    std::unique_ptr<BitmapDrawable> drawable;
};
