#include "app/WxGLCanvasPort.h"

#include <GL/glx.h>

#include <wx/utils.h>

#include <array>

namespace
{

// A wx context wrapped as the port's context.
class WxGLContextHandle : public GLContext
{
  public:
    explicit WxGLContextHandle(std::unique_ptr<wxGLContext> context) : context(std::move(context))
    {
    }
    ~WxGLContextHandle() override
    {
        if (GLGetCurrentContext() == this)
            GLMakeCurrent(nullptr, nullptr);
    }
    wxGLContext& Context() { return *context; }

  private:
    std::unique_ptr<wxGLContext> context;
};

wxGLAttributes AttributesFor(const GLPixelFormat& format)
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 0).Depth(format.depthBits);
    if (format.stencilBits > 0)
        attributes.Stencil(format.stencilBits);
    if (format.doubleBuffer)
        attributes.DoubleBuffer();
    attributes.EndList();
    return attributes;
}

} // namespace

struct WxGLCanvasPort::VisualChoice {
    wxGLAttributes attributes;
    GLPixelFormat format;
};

// GLX takes depth and stencil sizes as minimums, while a pixel-format choice takes the closest:
// walk down from the window format until the display offers one.
WxGLCanvasPort::VisualChoice WxGLCanvasPort::ChooseVisual()
{
    const std::array<int, 3> depths = {kWindowPixelFormat.depthBits, 24, 16};
    const std::array<int, 2> stencils = {kWindowPixelFormat.stencilBits, 0};
    for (int stencil : stencils) {
        for (int depth : depths) {
            GLPixelFormat format = kWindowPixelFormat;
            format.depthBits = depth;
            format.stencilBits = stencil;
            wxGLAttributes attributes = AttributesFor(format);
            if (wxGLCanvas::IsDisplaySupported(attributes))
                return {attributes, format};
        }
    }
    // Nothing fits: the canvas is still made, and its contexts will fail to bind.
    return {AttributesFor(kWindowPixelFormat), kWindowPixelFormat};
}

class WxGLCanvasPort::Drawable : public GLDrawable
{
  public:
    explicit Drawable(WxGLCanvasPort& owner) : canvas(owner) {}

    bool SetPixelFormat(const GLPixelFormat& format) override
    {
        // The visual was fixed when the canvas was made; a window request gets the closest.
        return format.drawToWindow;
    }
    std::unique_ptr<GLContext> CreateContext() override
    {
        wxGLContextAttrs attributes;
        attributes.PlatformDefaults().CompatibilityProfile().EndList();
        auto context = std::make_unique<wxGLContext>(&canvas, nullptr, &attributes);
        if (!context->IsOK())
            return nullptr;
        return std::make_unique<WxGLContextHandle>(std::move(context));
    }
    bool SwapBuffers() override
    {
        if (!canvas.SwapBuffers())
            return false;
        ++canvas.swaps;
        return true;
    }
    int Width() const override { return canvas.ClientWidth(); }
    int Height() const override { return canvas.ClientHeight(); }

  protected:
    bool Bind(GLContext* context) override
    {
        auto* handle = dynamic_cast<WxGLContextHandle*>(context);
        if (handle == nullptr)
            return false;
        return handle->Context().SetCurrent(canvas);
    }
    void Unbind() override { glXMakeCurrent(wxGetX11Display(), None, nullptr); }

  private:
    WxGLCanvasPort& canvas;
};

WxGLCanvasPort::WxGLCanvasPort(wxWindow* parent) : WxGLCanvasPort(parent, ChooseVisual()) {}

WxGLCanvasPort::WxGLCanvasPort(wxWindow* parent, const VisualChoice& visual)
    : wxGLCanvas(parent, visual.attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      chosen(visual.format), drawable(std::make_unique<Drawable>(*this))
{
    // Every pixel is drawn by OpenGL; nothing should be erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

WxGLCanvasPort::~WxGLCanvasPort()
{
    if (GLGetCurrentDrawable() == drawable.get())
        GLMakeCurrent(nullptr, nullptr);
}

GLDrawable* WxGLCanvasPort::GetDrawable()
{
    // Before the canvas is realized there is no X window to bind to.
    if (!IsShownOnScreen())
        return nullptr;
    ++outstanding;
    return drawable.get();
}

void WxGLCanvasPort::ReleaseDrawable(GLDrawable* given)
{
    if (given == drawable.get() && outstanding > 0)
        --outstanding;
}

int WxGLCanvasPort::ClientWidth() const
{
    return ToPhys(GetClientSize()).GetWidth();
}

int WxGLCanvasPort::ClientHeight() const
{
    return ToPhys(GetClientSize()).GetHeight();
}
