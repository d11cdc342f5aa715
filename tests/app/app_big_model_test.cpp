// A model too big to draw at the pace of the mouse: the view shows a coarse copy at once and the
// whole model once it stands still (after a drag, a move or the wheel's last notch), drawn on
// another thread. The picture at rest is the one the
// view's own context draws, byte for byte; input while the whole picture is drawn is handled at
// once, and a drag gives that picture up.
#include "AppTestSupport.h"

#include "platform/sys/LittleEndian.h"

#include <bit>
#include <cstdio>
#include <string>

using namespace apptest;

namespace
{

// A binary STL of `large` copies of one triangle as large as the model, then `tiny` copies of
// one far smaller in its corner.
std::string WriteLargeAndTinyFacets(const std::string& path, int large, int tiny)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    unsigned char header[84] = {};
    WriteLittleEndianUInt32(header + 80, static_cast<std::uint32_t>(large + tiny));
    std::fwrite(header, 1, sizeof header, file);
    const auto facets = [file](int count, float side) {
        const float corners[9] = {0, 0, 0, side, 0, 0, 0, side, 0};
        unsigned char record[50] = {};
        WriteLittleEndianUInt32(record + 8, std::bit_cast<std::uint32_t>(1.0f));
        for (int i = 0; i < 9; ++i)
            WriteLittleEndianUInt32(record + 12 + 4 * i, std::bit_cast<std::uint32_t>(corners[i]));
        for (int f = 0; f < count; ++f)
            std::fwrite(record, 1, sizeof record, file);
    };
    facets(large, 100.0f);
    facets(tiny, 0.01f);
    return std::fclose(file) == 0 ? path : std::string();
}

class BigModel : public ViewerTest
{
  protected:
    void StartOnBigSphere()
    {
        // 400,000 facets: well beyond what a frame can draw in a twentieth of a second here.
        const std::string path = WriteSphereStl(dir.File("big.stl"), 500, 401);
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
        SendMouse(*canvas, type, {x, y}, leftDown ? wxMOUSE_BTN_LEFT : 0);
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

TEST_F(BigModel, TheWheelAndAMoveShowTheCoarseCopyUntilTheyStop)
{
    StartOnBigSphere();
    ASSERT_TRUE(WaitForTheWholePicture(0));
    long wholeBefore = Planner().WholePictures();
    const auto first = Shown();

    // The wheel rests only when the test says so: no clock decides what is checked here.
    view->SetWheelRest(std::chrono::hours(1));
    for (int i = 0; i < 3; ++i) {
        SendWheel(*canvas, {300, 250}, 1);
        ASSERT_TRUE(PumpUntil([&] { return !view->IsFramePending(); }));
        EXPECT_TRUE(Planner().CoarseShown());
        EXPECT_FALSE(Planner().WholePictureAwaited()) << "nothing whole while the wheel turns";
    }
    const auto zooming = Shown();
    EXPECT_NE(zooming, first);
    // The last notch, and then the wheel rests: the whole model, zoomed, comes in its time.
    view->SetWheelRest(std::chrono::milliseconds(1));
    SendWheel(*canvas, {300, 250}, 1);
    ASSERT_TRUE(WaitForTheWholePicture(wholeBefore));
    EXPECT_FALSE(view->IsMoving());
    EXPECT_EQ(Shown(), DrawnWholeHere());

    // A move with the middle button is drawn coarse too, and whole after the release.
    wholeBefore = Planner().WholePictures();
    Send(wxEVT_MOTION, 300, 250);
    Send(wxEVT_MIDDLE_DOWN, 300, 250);
    Send(wxEVT_MOTION, 340, 230);
    ASSERT_TRUE(PumpUntil([&] { return !view->IsFramePending(); }));
    EXPECT_TRUE(Planner().CoarseShown());
    EXPECT_FALSE(Planner().WholePictureAwaited());
    Send(wxEVT_MIDDLE_UP, 340, 230);
    EXPECT_TRUE(Planner().WholePictureAwaited());
    ASSERT_TRUE(WaitForTheWholePicture(wholeBefore));
    EXPECT_EQ(Shown(), DrawnWholeHere());
}

TEST_F(BigModel, AModelOfFewButLargeFacetsIsShownCoarseFirst)
{
    // 100,000 facets, few enough by their number to draw a frame in time; but a tenth of them
    // each cover half of the picture, and that frame drawn whole on the window would keep it
    // from answering for a while.
    const std::string path = WriteLargeAndTinyFacets(dir.File("layers.stl"), 10000, 90000);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(WaitForFirstFrame());
    canvas = view->GetCanvas();
    ASSERT_GE(Planner().CoarseLevel(), 0) << "the model has coarse copies";
    ASSERT_TRUE(Planner().CoarseShown()) << "the first frame was drawn whole";
    ASSERT_TRUE(WaitForTheWholePicture(0));
    EXPECT_EQ(Shown(), DrawnWholeHere());
}
