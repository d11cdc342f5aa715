// The part of a drawable common to every OSMesa surface: the pixel format it was
// given, contexts made for it, and binding them to the surface's RGBA buffer.
// Subclasses own nothing here; the buffer belongs to their window or bitmap.
#pragma once

#include "platform/GLWindowPort.h"

#include <memory>

class OSMesaDrawable : public GLDrawable
{
  public:
    bool SetPixelFormat(const GLPixelFormat& requested) override;
    std::unique_ptr<GLContext> CreateContext() override;

  protected:
    // window: whether the surface stands for a window or for a memory bitmap.
    explicit OSMesaDrawable(bool window) : forWindow(window) {}

    bool HasFormat() const { return hasFormat; }
    const GLPixelFormat& Format() const { return format; }

    // Binds to Buffer() at Width() x Height().
    bool Bind(GLContext* context) override;
    void Unbind() override;
    // The RGBA rows, bottom first, that contexts draw into.
    virtual unsigned char* Buffer() = 0;

  private:
    bool forWindow;
    GLPixelFormat format;
    bool hasFormat = false;
};
