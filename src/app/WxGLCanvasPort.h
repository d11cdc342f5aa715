// The view's window on screen: a wxGLCanvas that is also the renderer's GL window port. Its
// drawable binds GLX contexts to the canvas; a GLX context is always made none-current before
// anything else becomes current, since window frames and OSMesa offscreen renders alternate in
// one process. The canvas is a child window owned by its parent; contexts made on it belong to
// whoever created them (the renderer).
#pragma once

#include "platform/GLWindowPort.h"

#include <wx/glcanvas.h>

#include <memory>

class WxGLCanvasPort : public wxGLCanvas, public GLWindowPort
{
  public:
    explicit WxGLCanvasPort(wxWindow* parent);
    ~WxGLCanvasPort() override;

    // The drawable exists only while the canvas has its X window on screen.
    GLDrawable* GetDrawable() override;
    void ReleaseDrawable(GLDrawable* drawable) override;
    // The client area in the window's pixels (the toolkit's units times its scale factor).
    int ClientWidth() const override;
    int ClientHeight() const override;

    // The format the canvas's visual was chosen with (the closest to the window format).
    const GLPixelFormat& ChosenFormat() const { return chosen; }
    // How many buffer swaps were made (frames that reached the screen).
    long SwapCount() const { return swaps; }

  private:
    class Drawable;
    friend class Drawable;
    struct VisualChoice;

    WxGLCanvasPort(wxWindow* parent, const VisualChoice& visual);
    static VisualChoice ChooseVisual();

    GLPixelFormat chosen;
    long swaps = 0;
    int outstanding = 0;
    std::unique_ptr<Drawable> drawable;
};
