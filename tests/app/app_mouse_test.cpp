// Turning the model with the mouse, on the rotation matrix: drags by the formula, the
// double-click's standard orientations, clicks that do nothing, the context menu, and one
// frame for a burst of drag events.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "app/ViewRotation.h"

#include <algorithm>
#include <array>

using namespace apptest;

namespace
{

using Rows = std::array<double, 9>;

// Compares all nine entries one by one and names the failing index; a tolerance of 0 asks for
// exact values.
void ExpectRows(const double* actual, const Rows& expected, double tolerance)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

// Each drag case starts from this matrix, so the expected matrix depends only on the drag.
const Rows kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Standard orientations at an axis angle of 240 degrees, to four decimals.
const Rows kZUp240 = {-0.5, -0.366, 0.7849, 0.866, -0.2113, 0.4532, 0, 0.9063, 0.4226};
// Holds the rows of kZUp240 in another order: its second row first, then its third, then its
// first.
const Rows kYUp240 = {0.866, -0.2113, 0.4532, 0, 0.9063, 0.4226, -0.5, -0.366, 0.7849};
// The rows of kZUp240 in the other rotated order: its third row, then its first, then its second.
const Rows kXUp240 = {0, 0.9063, 0.4226, -0.5, -0.366, 0.7849, 0.866, -0.2113, 0.4532};

} // namespace

// A window of 800 pixels: the half side, 400, turns 90 degrees about the axis across the drag, and
// a drag of 0 leaves the identity exactly.
TEST(ViewRotation, DragsInAnEightHundredPixelWindowTurnByTheFormula)
{
    struct Case {
        int dx;
        int dy;
        Rows expected;
    };
    // Half the larger side turns a quarter turn about the screen axis across the drag.
    const Case cases[] = {
        {400, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {0, 400, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    // A fresh identity for each case, so no turn carries over into the next case.
    for (const Case& c : cases) {
        double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // 800 is passed as the window's larger side, the length that the drag is scaled by.
        ApplyDragToRotation(m, c.dx, c.dy, 800);
        ExpectRows(m, c.expected, 1e-12);
    }
}

TEST(ViewRotation, ReorthonormalisingKeepsRowsUnitAndAtRightAngles)
{
    double m[9] = {2, 0.1, 0, 0, 3, 0.2, 0, 0, 7};
    Reorthonormalize(m);
    ExpectRows(m, {0.99875, 0.04994, 0, -0.04981, 0.99651, 0.06652, 0.00332, -0.06644, 0.99778},
               1e-4);
    // A zero first row turns every entry to exactly 0, including the intact rows below it.
    double zero[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
    Reorthonormalize(zero);
    ExpectRows(zero, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0);
}

// The floor codes go 1, 2, 3 and back to 0, and any code above 3 (7 here) also goes back to 0.
// PresetRotation refuses code 0.
TEST(ViewRotation, DoubleClickCodesCycleAndGiveTheStandardOrientations)
{
    EXPECT_EQ(NextFloorCode(0), 1);
    EXPECT_EQ(NextFloorCode(1), 2);
    EXPECT_EQ(NextFloorCode(2), 3);
    EXPECT_EQ(NextFloorCode(3), 0);
    EXPECT_EQ(NextFloorCode(7), 0);
    // Left unset; each successful PresetRotation fills all nine entries, because every entry is
    // then checked.
    double m[9];
    ASSERT_TRUE(PresetRotation(1, 0, m));
    ExpectRows(m, {1, 0, 0, 0, 0.4226, -0.9063, 0, 0.9063, 0.4226}, 5e-5);
    ASSERT_TRUE(PresetRotation(1, 240, m));
    ExpectRows(m, kZUp240, 5e-5);
    ASSERT_TRUE(PresetRotation(2, 240, m));
    ExpectRows(m, kYUp240, 5e-5);
    ASSERT_TRUE(PresetRotation(3, 240, m));
    ExpectRows(m, kXUp240, 5e-5);
    EXPECT_FALSE(PresetRotation(0, 240, m));
}

// Sends hand-built mouse events straight to the canvas's handler and reads the view's rotation
// matrix in place.
class Mouse : public ViewerTest
{
  protected:
    // The canvas is looked up only after the first frame has been drawn.
    void StartOn(bool withFile)
    {
        if (withFile)
            ASSERT_TRUE(Start({ExamplePath("bracket_binary.stl")}));
        else
            ASSERT_TRUE(Start());
        ASSERT_TRUE(WaitForFirstFrame());
        canvas = view->GetCanvas();
    }
    // ProcessEvent runs the handler before Send returns, so every check can follow its event at
    // once. leftDown tells the handler that the button is held.
    void Send(wxEventType type, int x, int y, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = leftDown;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    // Writes into the view's own matrix, bypassing any command.
    void SetRotation(const Rows& rows) { std::copy(rows.begin(), rows.end(), Rotation()); }
    double* Rotation() { return view->m_render.viewInfo.rotation; }
    Rows Current()
    {
        Rows rows;
        std::copy(Rotation(), Rotation() + 9, rows.begin());
        return rows;
    }
    // The drag is scaled by this length: half of it is a quarter turn.
    int LargerSide()
    {
        const wxSize size = canvas->GetSize();
        return std::max(size.GetWidth(), size.GetHeight());
    }

    // Null until StartOn has run.
    WxGLCanvasPort* canvas = nullptr;
};

TEST_F(Mouse, ADragAcrossHalfTheWindowTurnsAQuarterTurn)
{
    StartOn(true);
    // Integer halving: a side of 801 gives 400, short of the half by half a pixel.
    const int half = LargerSide() / 2;
    // A truncated half side turns short of a quarter by at most half a pixel's angle.
    const double tolerance = 3.1416 / LargerSide();
    struct Case {
        int dx;
        int dy;
        Rows expected;
    };
    // An upward drag (negative dy) is expected to give the matrix that the formula test gives for
    // dy = 400.
    for (const Case& c : {Case{half, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
                          Case{0, -half, {1, 0, 0, 0, 0, -1, 0, 1, 0}}}) {
        // Reset for each case, so the second drag does not start from the first drag's turn.
        SetRotation(kIdentity);
        // A move first, so the drag is measured from (50, 300).
        Send(wxEVT_MOTION, 50, 300);
        Send(wxEVT_LEFT_DOWN, 50, 300, true);
        // State 1 and mouse capture while the left button is held; the release must clear both.
        EXPECT_EQ(view->m_nDragState, 1);
        EXPECT_TRUE(canvas->HasCapture());
        Send(wxEVT_MOTION, 50 + c.dx, 300 + c.dy, true);
        Send(wxEVT_LEFT_UP, 50 + c.dx, 300 + c.dy);
        EXPECT_EQ(view->m_nDragState, 0);
        EXPECT_FALSE(canvas->HasCapture());
        ExpectRows(Rotation(), c.expected, tolerance);
    }
}

// Only the last position changes, and the next drag is measured from it.
TEST_F(Mouse, MovingWithoutTheButtonOnlyRemembersThePosition)
{
    StartOn(true);
    const Rows before = Current();
    Send(wxEVT_MOTION, 10, 20);
    Send(wxEVT_MOTION, 300, 200);
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(view->m_ptLast, wxPoint(300, 200));
}

TEST_F(Mouse, ABurstOfDragEventsDrawsOneFrameWithTheLatestRotation)
{
    StartOn(true);
    // Lets the frames queued at startup finish, so both counters start from rest.
    PumpPending();
    SetRotation(kIdentity);
    const long presented = view->GetPresentCount();
    const long swaps = canvas->SwapCount();
    const int half = LargerSide() / 2;
    // Each step moves half/40 further; the integer product puts the last step exactly on 10 +
    // half.
    constexpr int kSteps = 40;
    Send(wxEVT_MOTION, 10, 300);
    Send(wxEVT_LEFT_DOWN, 10, 300, true);
    // Forty queued movements (a mouse faster than the renderer) reach the view at once.
    for (int i = 1; i <= kSteps; ++i)
        Send(wxEVT_MOTION, 10 + half * i / kSteps, 300, true);
    // Processing a motion only marks a frame as pending; the frame is drawn once the event loop
    // runs.
    EXPECT_EQ(view->GetPresentCount(), presented) << "no frame while events are queued";
    EXPECT_TRUE(view->IsFramePending());
    ASSERT_TRUE(PumpUntil([this] { return !view->IsFramePending(); }));
    PumpPending();
    // Exactly one frame and one swap for all forty movements.
    EXPECT_EQ(view->GetPresentCount(), presented + 1);
    EXPECT_EQ(canvas->SwapCount(), swaps + 1);
    // Turns about one axis add up: the frame shows the whole quarter turn.
    ExpectRows(Rotation(), {0, 0, -1, 0, 1, 0, 1, 0, 0}, 3.1416 / LargerSide() + 1e-9);
    // The release comes after the frame, and the pump afterwards must add no frame.
    Send(wxEVT_LEFT_UP, 10 + half, 300);
    PumpPending();
    EXPECT_EQ(view->GetPresentCount(), presented + 1) << "nothing left to draw after the stop";
}

// Starts at angle 240 and floor code 1; each double-click takes the next code: 2, 3, 0, 1.
TEST_F(Mouse, DoubleClicksStepThroughTheOrientationsAndTheFloor)
{
    StartOn(true);
    EXPECT_EQ(view->m_nAxisAngle, 240);
    EXPECT_EQ(view->m_render.floorAxis, 1);
    const long presented = view->GetPresentCount();
    struct Step {
        int code;
        const Rows* rows;
    };
    for (const Step& step :
         {Step{2, &kYUp240}, Step{3, &kXUp240}, Step{0, &kXUp240}, Step{1, &kZUp240}}) {
        Send(wxEVT_LEFT_DCLICK, 100, 100);
        EXPECT_EQ(view->m_render.floorAxis, step.code);
        EXPECT_EQ(view->m_render.floorOn, step.code != 0 ? 1 : 0);
        ExpectRows(Rotation(), *step.rows, 5e-5);
    }
    // Counted without pumping: each double-click presents its frame before Send returns.
    EXPECT_EQ(view->GetPresentCount(), presented + 4) << "each double-click draws at once";
}

// Floor 0 advances to code 1, and angle 0 gives the matrix that PresetRotation(1, 0) gives.
TEST_F(Mouse, DoubleClickWithAxisAngleZeroStandsTheModelOnZ)
{
    StartOn(true);
    view->m_nAxisAngle = 0;
    view->m_render.floorAxis = 0;
    Send(wxEVT_LEFT_DCLICK, 100, 100);
    ExpectRows(Rotation(), {1, 0, 0, 0, 0.4226, -0.9063, 0, 0.9063, 0.4226}, 5e-5);
}

TEST_F(Mouse, RightClicksStillMiddleClicksAndAStillWheelLeaveTheViewAsItWas)
{
    StartOn(true);
    const Rows before = Current();
    const int floor = view->m_render.floorAxis;
    // A wheel event without rotation (as a horizontal or tilting wheel may send) zooms nothing.
    for (wxEventType type :
         {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOUSEWHEEL}) {
        // Each event is sent at (120, 80) with no button held.
        Send(type, 120, 80);
    }
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(view->m_render.floorAxis, floor);
    EXPECT_EQ(view->m_render.viewInfo.zoomFactor, 1.0);
    EXPECT_EQ(view->m_render.viewInfo.pan[0], 0.0);
    EXPECT_EQ(view->m_render.viewInfo.pan[1], 0.0);
    // No press here starts a drag.
    EXPECT_EQ(view->m_nDragState, 0);
}

// One popup for the press and release together, placed at the click point in canvas coordinates.
TEST_F(Mouse, TheRightButtonShowsTheEditMenuOnce)
{
    StartOn(true);
    Send(wxEVT_RIGHT_DOWN, 120, 80);
    Send(wxEVT_RIGHT_UP, 120, 80);
    ASSERT_EQ(prompts.popups.size(), 1u);
    EXPECT_EQ(prompts.popupPoints[0], wxPoint(120, 80));
    ASSERT_EQ(prompts.popups[0].size(), 1u);
    EXPECT_EQ(prompts.popups[0][0].label, wxString::FromUTF8("コピー(&C)\tCtrl+C"));
    EXPECT_EQ(prompts.popups[0][0].id, ID_EDIT_COPY);
    EXPECT_TRUE(prompts.popups[0][0].enabled);
}

// Only the release is sent, so the popup comes from the release alone.
TEST_F(Mouse, TheContextMenusCopyIsGreyWithoutAFile)
{
    StartOn(false);
    Send(wxEVT_RIGHT_UP, 30, 40);
    ASSERT_EQ(prompts.popups.size(), 1u);
    ASSERT_EQ(prompts.popups[0].size(), 1u);
    EXPECT_FALSE(prompts.popups[0][0].enabled);
}
