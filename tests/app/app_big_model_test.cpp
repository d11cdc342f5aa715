// A model too big to draw at the pace of the mouse: the view shows a coarse copy at once and the
// whole model once it stands still, drawn on another thread. The picture at rest is the one the
// view's own context draws, byte for byte; input while the whole picture is drawn is handled at
// once, and a drag gives that picture up.
#include "AppTestSupport.h"

#include "platform/sys/LittleEndian.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

using namespace apptest;

namespace
{

// A binary STL of a UV sphere with 2 * slices * (stacks - 1) facets.
std::string WriteSphere(const TempDir& dir, int slices, int stacks)
{
    const std::string path = dir.File("big.stl");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    const std::uint32_t facets = 2u * slices * (stacks - 1);
    unsigned char header[84] = {};
    WriteLittleEndianUInt32(header + 80, facets);
    std::fwrite(header, 1, sizeof header, file);
    const auto point = [&](int i, int j, float out[3]) {
        const double theta = M_PI * i / stacks, phi = 2 * M_PI * (j % slices) / slices;
        out[0] = static_cast<float>(100 * std::sin(theta) * std::cos(phi));
        out[1] = static_cast<float>(100 * std::sin(theta) * std::sin(phi));
        out[2] = static_cast<float>(100 * std::cos(theta));
    };
    const auto facet = [&](const float* a, const float* b, const float* c) {
        unsigned char record[50] = {};
        const float* corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
            for (int axis = 0; axis < 3; ++axis)
                WriteLittleEndianUInt32(record + 12 + 12 * k + 4 * axis,
                                        std::bit_cast<std::uint32_t>(corners[k][axis]));
        std::fwrite(record, 1, sizeof record, file);
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            float a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i + 1, j, b);
            point(i, j + 1, c);
            point(i + 1, j + 1, d);
            if (i > 0)
                facet(a, b, c);
            if (i < stacks - 1)
                facet(c, b, d);
        }
    std::fclose(file);
    return path;
}

class BigModel : public ViewerTest
{
  protected:
    void StartOnBigSphere()
    {
        // 400,000 facets: well beyond what a frame can draw in a twentieth of a second here.
        const std::string path = WriteSphere(dir, 500, 401);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(Start({path}));
        ASSERT_TRUE(WaitForFirstFrame());
        canvas = view->GetCanvas();
        ASSERT_GE(view->GetFramePlanner().CoarseLevel(), 0) << "the model has coarse copies";
    }
    const FramePlanner& Planner() { return view->GetFramePlanner(); }
    bool WaitForTheWholePicture(long before)
    {
        return PumpUntil(
            [&] { return Planner().WholePictures() > before && !Planner().CoarseShown(); },
            std::chrono::seconds(120));
    }
    std::vector<unsigned char> Shown()
    {
        int width = 0, height = 0;
        return WindowPixels(*canvas, &width, &height);
    }
    // The frame the view's own context draws of the whole model, as every view did before.
    std::vector<unsigned char> DrawnWholeHere()
    {
        view->m_render.Present();
        return Shown();
    }
    void Send(wxEventType type, int x, int y, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = leftDown;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    void Drag(int fromX, int toX, int y)
    {
        Send(wxEVT_MOTION, fromX, y);
        Send(wxEVT_LEFT_DOWN, fromX, y, true);
        for (int x = fromX; x != toX; x += toX > fromX ? 10 : -10) {
            Send(wxEVT_MOTION, x, y, true);
            PumpPending();
        }
    }

    WxGLCanvasPort* canvas = nullptr;
};

} // namespace

TEST_F(BigModel, AtRestTheWholeModelIsShownPixelForPixel)
{
    StartOnBigSphere();
    ASSERT_TRUE(WaitForTheWholePicture(0));
    const auto atRest = Shown();
    ASSERT_FALSE(atRest.empty());
    EXPECT_EQ(atRest, DrawnWholeHere());
}

TEST_F(BigModel, ATurnShowsTheCoarseCopyAndTheWholeModelComesBackAfterIt)
{
    StartOnBigSphere();
    ASSERT_TRUE(WaitForTheWholePicture(0));
    const long wholeBefore = Planner().WholePictures();
    const auto first = Shown();

    Drag(200, 260, 300);
    EXPECT_TRUE(Planner().CoarseShown());
    EXPECT_FALSE(Planner().WholePictureAwaited()) << "nothing whole is drawn while it turns";
    const auto turning = Shown();
    EXPECT_NE(turning, first);

    Send(wxEVT_LEFT_UP, 260, 300);
    EXPECT_TRUE(Planner().WholePictureAwaited());
    ASSERT_TRUE(WaitForTheWholePicture(wholeBefore));
    const auto atRest = Shown();
    EXPECT_NE(atRest, turning);
    EXPECT_EQ(atRest, DrawnWholeHere());
}

TEST_F(BigModel, InputWhileTheWholePictureIsDrawnIsHandledAtOnceAndADragGivesItUp)
{
    StartOnBigSphere();
    ASSERT_TRUE(WaitForTheWholePicture(0));
    Drag(200, 240, 300);
    Send(wxEVT_LEFT_UP, 240, 300);
    ASSERT_TRUE(Planner().WholePictureAwaited());
    const long wholeBefore = Planner().WholePictures();

    // The next drag is drawn while the worker still draws: the window does not wait for it.
    const long presentsBefore = view->GetPresentCount();
    Drag(240, 300, 300);
    EXPECT_GT(view->GetPresentCount(), presentsBefore);
    EXPECT_FALSE(Planner().WholePictureAwaited()) << "the drag gave the whole picture up";
    // What was given up never comes to the window: the worker stops without showing it.
    ASSERT_TRUE(PumpUntil([&] { return !Planner().WorkerBusy(); }, std::chrono::seconds(60)));
    PumpPending();
    EXPECT_EQ(Planner().WholePictures(), wholeBefore);
    EXPECT_TRUE(Planner().CoarseShown());

    Send(wxEVT_LEFT_UP, 300, 300);
    ASSERT_TRUE(WaitForTheWholePicture(wholeBefore));
    EXPECT_EQ(Shown(), DrawnWholeHere());
}
