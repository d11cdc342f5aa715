// The view's own zoom and pan, given with the mouse: the wheel magnifies toward the point under
// the cursor within its limits, a middle-button drag or a left one with Shift moves the model
// with the mouse, a double-click, opening a file and "視点を戻す" (Home) give them up, and the
// pictures that leave the view show what it shows.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "platform/ProfileStore.h"
#include "platform/sys/LittleEndian.h"
#include "render/BmpWriter.h"
#include "render/PngReader.h"
#include "render/SceneSetup.h"
#include "render/ViewFraming.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>

using namespace apptest;

namespace
{

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
};

// The pixels that are not the white background: the model, as the view shows it.
Box ModelBox(const std::vector<unsigned char>& rgb, int width, int height)
{
    Box box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!Near(PixelAt(rgb, width, x, y), {255, 255, 255}, 30))
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
    return box;
}

// How many pixels differ by more than tolerance on any channel.
int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
              int tolerance)
{
    int count = 0;
    for (size_t i = 0; i + 2 < std::min(a.size(), b.size()); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > tolerance) {
                ++count;
                break;
            }
    return count;
}

} // namespace

class ZoomAndPan : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // A flat white background and no floor: what is not white is the model.
        for (const auto& [entry, value] :
             {std::pair{"GRAD", 0}, std::pair{"BACK", 0xFFFFFF}, std::pair{"FLOOR", 0}})
            ASSERT_TRUE(ProfileStore().WriteProfileInt("COLOR", entry, value));
        model = CopyExample(dir, "bracket_binary.stl", "bracket.stl");
        ASSERT_TRUE(Start({model}));
        ASSERT_TRUE(WaitForFirstFrame());
        canvas = view->GetCanvas();
        opened = Shown();
        ASSERT_FALSE(opened.empty());
        fitted = ModelBox(opened, width, height);
        ASSERT_LT(fitted.left, fitted.right);
    }
    // The picture once the frame asked for is on screen.
    std::vector<unsigned char> Shown()
    {
        EXPECT_TRUE(PumpUntil([this] { return !view->IsFramePending(); }));
        return WindowPixels(*canvas, &width, &height);
    }
    Box ShownBox()
    {
        const auto pixels = Shown();
        return ModelBox(pixels, width, height);
    }
    void Send(wxEventType type, int x, int y, int button = 0, bool shift = false)
    {
        SendMouse(*canvas, type, {x, y}, button, shift);
    }
    void Wheel(int x, int y, int notches) { SendWheel(*canvas, {x, y}, notches); }
    // A drag from one point to another in a few steps, with button (and Shift) held.
    void Drag(wxPoint from, wxPoint to, int button, bool shift)
    {
        const wxEventType down = button == wxMOUSE_BTN_LEFT ? wxEVT_LEFT_DOWN : wxEVT_MIDDLE_DOWN;
        const wxEventType up = button == wxMOUSE_BTN_LEFT ? wxEVT_LEFT_UP : wxEVT_MIDDLE_UP;
        Send(wxEVT_MOTION, from.x, from.y);
        Send(down, from.x, from.y, button, shift);
        for (int i = 1; i <= 4; ++i)
            Send(wxEVT_MOTION, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4,
                 button, shift);
        Send(up, to.x, to.y, 0, shift);
    }
    // Zoomed and moved away from the fit.
    void ZoomAndMove()
    {
        Wheel(width / 3, height / 3, 2);
        Drag({200, 200}, {230, 180}, wxMOUSE_BTN_MIDDLE, false);
        ASSERT_NE(view->m_render.viewInfo.zoomFactor, 1.0);
        ASSERT_NE(view->m_render.viewInfo.pan[0], 0.0);
    }
    void ExpectFitted()
    {
        EXPECT_EQ(view->m_render.viewInfo.zoomFactor, 1.0);
        EXPECT_EQ(view->m_render.viewInfo.pan[0], 0.0);
        EXPECT_EQ(view->m_render.viewInfo.pan[1], 0.0);
    }

    std::string model;
    WxGLCanvasPort* canvas = nullptr;
    std::vector<unsigned char> opened;
    Box fitted;
    int width = 0;
    int height = 0;
};

TEST_F(ZoomAndPan, TheWheelMagnifiesTowardThePointUnderTheCursor)
{
    // Above and left of the model's middle, so that magnifying about the view's middle would
    // move every edge otherwise.
    const int cx = (fitted.left + fitted.right) / 2 - 40;
    const int cy = (fitted.top + fitted.bottom) / 2 - 30;
    Wheel(cx, cy, 3);
    const double g = 1.1 * 1.1 * 1.1;
    EXPECT_NEAR(view->m_render.viewInfo.zoomFactor, g, 1e-12);
    const Box zoomed = ShownBox();
    // Each edge lies g times as far from the cursor; a pixel either way for the edges' cover.
    const double x = cx + 0.5;
    const double y = cy + 0.5;
    EXPECT_NEAR(zoomed.left, x + g * (fitted.left - x), 2.0);
    EXPECT_NEAR(zoomed.right, x + g * (fitted.right - x), 2.0);
    EXPECT_NEAR(zoomed.top, y + g * (fitted.top - y), 2.0);
    EXPECT_NEAR(zoomed.bottom, y + g * (fitted.bottom - y), 2.0);

    // Back out by as many notches: the picture of the fit again.
    Wheel(cx, cy, -3);
    EXPECT_NEAR(view->m_render.viewInfo.zoomFactor, 1.0, 1e-12);
    const Box back = ShownBox();
    EXPECT_NEAR(back.left, fitted.left, 1.0);
    EXPECT_NEAR(back.right, fitted.right, 1.0);
    EXPECT_NEAR(back.top, fitted.top, 1.0);
    EXPECT_NEAR(back.bottom, fitted.bottom, 1.0);
}

TEST_F(ZoomAndPan, TheZoomStaysBetweenATenthAndTenTimesTheFit)
{
    const PicturePoint at = PicturePointOf(150, 120, view->m_nClientWidth, view->m_nClientHeight);
    for (int notches : {40, 1, -80, -1}) {
        SCOPED_TRACE(notches);
        // The point of the fitted picture under the cursor stays there, at the limits too.
        const COPGLViewInfo& info = view->m_render.viewInfo;
        const double underX = (at.x - info.pan[0]) / info.zoomFactor;
        const double underY = (at.y - info.pan[1]) / info.zoomFactor;
        Wheel(150, 120, notches);
        EXPECT_NEAR(info.zoomFactor, notches > 0 ? 10.0 : 0.1, 1e-12);
        EXPECT_NEAR(underX * info.zoomFactor + info.pan[0], at.x, 1e-9);
        EXPECT_NEAR(underY * info.zoomFactor + info.pan[1], at.y, 1e-9);
    }
    // A tenth of the fit: the model a tenth as wide.
    const Box small = ShownBox();
    EXPECT_NEAR(small.right - small.left, (fitted.right - fitted.left) / 10.0, 3.0);
}

TEST_F(ZoomAndPan, AMiddleOrShiftLeftDragMovesTheModelWithTheMouse)
{
    const double rotation0 = view->m_render.viewInfo.rotation[0];
    struct Case {
        int button;
        bool shift;
        wxPoint by;
    };
    wxPoint moved;
    for (const Case& c :
         {Case{wxMOUSE_BTN_MIDDLE, false, {50, -24}}, Case{wxMOUSE_BTN_LEFT, true, {-100, 48}}}) {
        SCOPED_TRACE(c.button);
        Drag({300, 200}, wxPoint(300, 200) + c.by, c.button, c.shift);
        moved += c.by;
        EXPECT_EQ(view->m_nDragState, 0);
        EXPECT_FALSE(canvas->HasCapture());
        const Box box = ShownBox();
        EXPECT_NEAR(box.left, fitted.left + moved.x, 1.0);
        EXPECT_NEAR(box.right, fitted.right + moved.x, 1.0);
        EXPECT_NEAR(box.top, fitted.top + moved.y, 1.0);
        EXPECT_NEAR(box.bottom, fitted.bottom + moved.y, 1.0);
    }
    // Moved, not turned; the parameters know nothing of it.
    EXPECT_EQ(view->m_render.viewInfo.rotation[0], rotation0);
    EXPECT_EQ(StoreValue("ETC", "ANGLE"), "<none>");
    EXPECT_EQ(StoreValue("ETC", "SCALE"), "<none>");
}

TEST_F(ZoomAndPan, OnlyTheButtonThatBeganAMoveEndsIt)
{
    Send(wxEVT_MIDDLE_DOWN, 100, 100, wxMOUSE_BTN_MIDDLE);
    EXPECT_EQ(view->m_nDragState, CTRIGLANCEView::kDragMove);
    // A left press and release while it moves neither turns the model nor ends the move.
    Send(wxEVT_LEFT_DOWN, 100, 100, wxMOUSE_BTN_LEFT);
    Send(wxEVT_LEFT_UP, 100, 100);
    EXPECT_EQ(view->m_nDragState, CTRIGLANCEView::kDragMove);
    Send(wxEVT_MIDDLE_UP, 100, 100);
    EXPECT_EQ(view->m_nDragState, 0);
    EXPECT_FALSE(canvas->HasCapture());
}

TEST_F(ZoomAndPan, ADoubleClickOpeningAFileAndResetViewGiveThemUp)
{
    ZoomAndMove();
    Send(wxEVT_LEFT_DCLICK, 100, 100);
    ExpectFitted();

    // The view as the file opened: the orientation and floor of the parameters, not zoomed.
    ZoomAndMove();
    Command(ID_VIEW_RESET);
    ExpectFitted();
    EXPECT_EQ(Shown(), opened);

    ZoomAndMove();
    ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(ExamplePath("gear_binary.stl"))));
    ExpectFitted();
}

TEST_F(ZoomAndPan, HomeResetsTheViewUnlessItIsTypedIntoAField)
{
    // A field of the frame, as the pane's editors are.
    auto* field = new wxTextCtrl(frame, wxID_ANY, "12345", wxPoint(0, 0), wxSize(80, 24));
    wxUIActionSimulator keyboard;
    frame->Raise();
    // Without a window manager the keyboard follows the pointer.
    keyboard.MouseMove(canvas->GetScreenRect().GetPosition() + wxPoint(40, 40));
    PumpPending();
    for (bool inField : {true, false}) {
        SCOPED_TRACE(inField);
        ZoomAndMove();
        if (inField) {
            field->SetFocus();
            field->SetInsertionPointEnd();
        } else {
            canvas->SetFocus();
        }
        ASSERT_TRUE(PumpUntil([&] {
            return wxWindow::FindFocus() == (inField ? static_cast<wxWindow*>(field) : canvas);
        }));
        keyboard.Char(WXK_HOME);
        if (inField) {
            ASSERT_TRUE(PumpUntil([&] { return field->GetInsertionPoint() == 0; }));
            EXPECT_NE(view->m_render.viewInfo.zoomFactor, 1.0);
        } else {
            EXPECT_TRUE(PumpUntil([&] { return view->m_render.viewInfo.zoomFactor == 1.0; }));
            ExpectFitted();
        }
    }
    field->Destroy();
}

TEST_F(ZoomAndPan, TheMenuOffersResetViewWithItsKey)
{
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_VIEW_RESET);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8("視点を戻す\tHome"));
    EXPECT_TRUE(Enabled(ID_VIEW_RESET));
    wxKeyEvent home(wxEVT_KEY_DOWN);
    home.m_keyCode = WXK_HOME;
    EXPECT_EQ(frame->GetAcceleratorTable()->GetCommand(home), ID_VIEW_RESET);
}

// Copy, BMP and PNG output and the printout show the model zoomed and moved as the view does.
TEST_F(ZoomAndPan, ThePicturesLeavingTheViewShowWhatItShows)
{
    // A width of a multiple of 4: the BMP pictures are then the view's whole picture.
    frame->SetClientSize(frame->GetClientSize() - wxSize(width % 4, 0));
    ASSERT_TRUE(PumpUntil([&] {
        PumpPending();
        return view->m_nClientWidth % 4 == 0 && ShownWindowSize(*canvas).GetWidth() % 4 == 0;
    }));
    view->OnDraw(nullptr);
    const auto unzoomed = Shown();
    ZoomAndMove();
    const auto shown = Shown();
    ASSERT_GT(Differing(shown, unzoomed, 40), width * height / 20) << "the view changed";

    // The copy: a packed BMP, rows bottom up in BGR.
    const PackedBmp copyBmp = view->CaptureForClipboard();
    ASSERT_TRUE(copyBmp);
    const unsigned char* copy = copyBmp.data();
    const int w = copyBmp.width;
    const int h = copyBmp.height;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    std::vector<unsigned char> copied(shown.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p =
                copy + kBmpHeaderSize + (static_cast<size_t>(h - 1 - y) * w + x) * 3;
            unsigned char* q = copied.data() + (static_cast<size_t>(y) * w + x) * 3;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    // The read-back and the window agree to a few levels.
    EXPECT_EQ(Differing(copied, shown, 4), 0);

    const std::string target = dir.File("view.png");
    prompts.saveAnswers.push_back(wxString::FromUTF8(target));
    prompts.saveTypes.push_back(1);
    Command(ID_VIEW_BMP_OUTPUT);
    PngPicture png;
    std::string reason;
    ASSERT_TRUE(ReadPngFile(target.c_str(), 10000, &png, &reason)) << reason;
    ASSERT_EQ(png.width, width);
    EXPECT_EQ(Differing(png.rgb, shown, 4), 0);

    // The printout: twice the size, each 2 x 2 block one pixel of the view.
    const PackedBmp printBmp = view->CaptureForPrint();
    ASSERT_TRUE(printBmp);
    const unsigned char* print = printBmp.data();
    ASSERT_EQ(printBmp.width, 2 * width);
    ASSERT_EQ(printBmp.height, 2 * height);
    std::vector<unsigned char> reduced(shown.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += print[kBmpHeaderSize +
                                     (static_cast<size_t>(printBmp.height - 1 - (2 * y + dy)) *
                                          printBmp.width +
                                      2 * x + dx) *
                                         3 +
                                     2 - c];
                reduced[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<unsigned char>(sum / 4);
            }
    // Finer edges and highlights drawn at twice the size differ here and there; the model in
    // another place or size would differ across a twentieth of the view, as above.
    EXPECT_LT(Differing(reduced, shown, 40), width * height / 200);
}
