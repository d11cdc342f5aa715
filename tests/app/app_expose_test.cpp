// A view shown again: when only the window's content was lost (something covered it, or the
// toolkit draws the window once more after showing it), the last picture is put back without
// drawing the scene; whatever changed the picture draws it anew.
#include "AppTestSupport.h"

#include "app/WxGLCanvasPort.h"

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <wx/utils.h>

using namespace apptest;

class ShownAgain : public ShownBracketTest
{
  protected:
    WxGLCanvasPort& Canvas() { return *view->GetCanvas(); }
    // Blacks the window out behind the view's back, as a window passing over it would leave
    // it, and asks the toolkit to draw it again; returns once the view has answered.
    void CoverAndExpose()
    {
        Display* display = wxGetX11Display();
        const auto window = static_cast<Window>(Canvas().GetXWindow());
        XFillRectangle(display, window, DefaultGC(display, DefaultScreen(display)), 0, 0,
                       static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
        // Nor does the frame behind it hold the picture any more.
        const int acquired = view->m_render.MakeCurrent(true);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (acquired)
            view->m_render.MakeCurrent(false);
        const long presented = view->GetPresentCount();
        Canvas().Refresh();
        ASSERT_TRUE(PumpUntil(
            [&] { return view->GetPresentCount() > presented && !view->IsFramePending(); }));
        PumpPending();
    }
    std::vector<unsigned char> Shown()
    {
        int w = 0, h = 0;
        std::vector<unsigned char> pixels = WindowPixels(Canvas(), &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        return pixels;
    }
};

TEST_F(ShownAgain, TheLastPictureComesBackWithoutDrawingTheScene)
{
    PumpPending();
    const long rendered = view->GetRenderCount();
    const std::vector<unsigned char> before = Shown();
    for (int round = 0; round < 2; ++round) {
        CoverAndExpose();
        EXPECT_EQ(Shown(), before) << "round " << round;
    }
    EXPECT_EQ(view->GetRenderCount(), rendered);
}

TEST_F(ShownAgain, WhatChangesThePictureDrawsItAnew)
{
    PumpPending();
    const std::vector<unsigned char> first = Shown();

    // A turn draws at once; an expose after it brings back the turned picture.
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetPosition(wxPoint(100, 100));
    click.SetEventObject(&Canvas());
    Canvas().GetEventHandler()->ProcessEvent(click);
    PumpPending();
    const std::vector<unsigned char> turned = Shown();
    ASSERT_NE(turned, first);
    long rendered = view->GetRenderCount();
    CoverAndExpose();
    EXPECT_EQ(Shown(), turned);
    EXPECT_EQ(view->GetRenderCount(), rendered);

    // A change asked for while an expose waits is drawn, not the kept picture.
    Canvas().Refresh();
    Canvas().Update();
    ASSERT_TRUE(view->IsFramePending()) << "the paint came first";
    view->m_render.viewInfo.zoom *= 0.5f;
    view->RequestFrame();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsFramePending(); }));
    PumpPending();
    EXPECT_EQ(view->GetRenderCount(), rendered + 1);
    EXPECT_NE(Shown(), turned);

    // A new size cannot use a picture of the old one.
    rendered = view->GetRenderCount();
    const wxSize size = Canvas().GetClientSize();
    Canvas().SetClientSize(size.GetWidth() - 40, size.GetHeight() - 30);
    ASSERT_TRUE(PumpUntil([&] { return view->GetRenderCount() > rendered; }));
}
