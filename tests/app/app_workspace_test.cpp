// The workspace kept between runs: the window's place and size and the panes' layout, read
// back on the displays that exist, held to sizes that leave the view and the pane in sight,
// and of the same kind when stored and restored; and the pane's way back from floating.
#include "AppTestSupport.h"

#include "app/Resource.h"
#include "app/WindowPlacement.h"
#include "platform/ProfileStore.h"

#include <wx/display.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;

namespace
{

const wxRect kScreen(0, 0, 1280, 1024);

struct PlaceCase {
    const char* name;
    WindowPlacement stored;
    wxSize frameExtra;
    wxPoint position;
    wxSize clientSize;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceOnScreen : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceOnScreen, HoldsTheWindowToTheDisplay)
{
    const PlaceCase& c = GetParam();
    const PlacedWindow placed = PlaceOnDisplays(c.stored, c.frameExtra, {kScreen});
    EXPECT_EQ(placed.position, c.position);
    EXPECT_EQ(placed.clientSize, c.clientSize);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, PlaceOnScreen,
    ::testing::Values(
        PlaceCase{"AsStored", {true, 40, 30, 700, 500, false}, {0, 30}, {40, 30}, {700, 500}},
        // The frame's extra (a menu bar of 30) counts against the screen's height.
        PlaceCase{"LargestValues",
                  {true, INT_MAX, INT_MAX, INT_MAX, INT_MAX, false},
                  {0, 30},
                  {0, 0},
                  {1280, 994}},
        PlaceCase{"SmallestValues",
                  {true, INT_MIN, INT_MIN, 100, 100, false},
                  {0, 30},
                  {0, 0},
                  {100, 100}},
        // Beyond the right edge: brought back whole onto the screen.
        PlaceCase{"OffTheRight", {true, 5000, 20, 800, 600, false}, {0, 30}, {480, 20}, {800, 600}},
        PlaceCase{"HangingOverTheBottom",
                  {true, 100, 900, 800, 600, false},
                  {0, 30},
                  {100, 394},
                  {800, 600}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST(PlaceOnDisplays, FindsTheDisplayTheWindowWasOn)
{
    const wxRect left(0, 0, 1280, 1024);
    const wxRect right(1280, 0, 1920, 1080);
    const WindowPlacement stored{true, 1300, 10, 1800, 1000, false};
    const PlacedWindow placed = PlaceOnDisplays(stored, {0, 30}, {left, right});
    EXPECT_EQ(placed.position, wxPoint(1300, 10));
    EXPECT_EQ(placed.clientSize, wxSize(1800, 1000));
}

// A layout as the docking manager writes it for the frame's two panes.
std::string Layout(const std::string& paneFields, const std::string& dockSize = "302")
{
    return "layout2|name=Properties;caption=Rendering Parameter;state=2099196;dir=4;layer=1;"
           "row=0;pos=0;prop=100000;" +
           paneFields +
           "|name=View;caption=;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=20;"
           "besth=20;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
           "dock_size(5,0,0)=22|dock_size(4,1,0)=" +
           dockSize + "|";
}

const std::string kPaneFields = "bestw=300;besth=300;minw=100;minh=100;maxw=-1;maxh=-1;floatx=-1;"
                                "floaty=-1;floatw=-1;floath=-1";

TEST(PaneLayoutBounds, TakeOrdinaryLayoutsAndRefuseAbsurdOnes)
{
    EXPECT_TRUE(IsPaneLayoutWithinBounds(""));
    EXPECT_TRUE(IsPaneLayoutWithinBounds(Layout(kPaneFields)));
    EXPECT_FALSE(IsPaneLayoutWithinBounds(Layout(kPaneFields, "2147483647")));
    std::string huge = kPaneFields;
    huge.replace(huge.find("bestw=300"), 9, "bestw=2147483647");
    EXPECT_FALSE(IsPaneLayoutWithinBounds(Layout(huge)));
    std::string notANumber = kPaneFields;
    notANumber.replace(notANumber.find("minw=100"), 8, "minw=1e9");
    EXPECT_FALSE(IsPaneLayoutWithinBounds(Layout(notANumber)));
    // Megabytes of panes kept the docking manager busy for minutes.
    std::string many = "layout2|";
    for (int i = 0; i < 20; ++i)
        many += "name=P" + std::to_string(i) + ";" + kPaneFields + "|";
    EXPECT_FALSE(IsPaneLayoutWithinBounds(many));
    EXPECT_FALSE(IsPaneLayoutWithinBounds(Layout(kPaneFields + std::string(20000, ' '))));
}

} // namespace

class Workspace : public ViewerTest
{
  protected:
    void Store(const char* entry, const std::string& value)
    {
        ASSERT_TRUE(ProfileStore().WriteProfileString("Workspace", entry, value));
    }

    wxRect WorkArea() { return wxDisplay(0u).GetClientArea(); }

    // The view and the pane both in sight, the frame on the screen.
    void ExpectEverythingInSight()
    {
        EXPECT_TRUE(WorkArea().Contains(frame->GetRect()))
            << frame->GetRect().width << "x" << frame->GetRect().height;
        const wxSize viewSize = view->GetCanvas()->GetSize();
        EXPECT_GE(viewSize.x, 50);
        EXPECT_GE(viewSize.y, 50);
        const wxSize paneSize = frame->GetParameterPane()->GetSize();
        EXPECT_TRUE(frame->IsParameterPaneShown());
        EXPECT_GE(paneSize.x, 50);
        EXPECT_GE(paneSize.y, 50);
    }
};

TEST_F(Workspace, AbsurdPlacementValuesAreHeldToTheScreen)
{
    const std::string largest = std::to_string(INT_MAX);
    for (const char* entry : {"Left", "Top", "Width", "Height"})
        Store(entry, largest);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFirstFrame());
    ExpectEverythingInSight();
    Stop();
    // What is stored back fits the screen too.
    EXPECT_LE(std::stoll(StoreValue("Workspace", "Width")), WorkArea().width);
    EXPECT_LE(std::stoll(StoreValue("Workspace", "Height")), WorkArea().height);
}

TEST_F(Workspace, ALayoutThatWouldHideTheViewOrThePaneIsIgnored)
{
    // The layout the frame writes itself, changed one field at a time.
    ASSERT_TRUE(Start());
    const std::string own = frame->GetDockingManager().SavePerspective().utf8_string();
    Stop();
    // The pane's fields come first, so the first of each name is the pane's.
    const auto changed = [](std::string layout, const std::string& field,
                            const std::string& value) {
        const size_t at = layout.find(field + "=");
        EXPECT_NE(at, std::string::npos) << field << " in " << layout;
        if (at == std::string::npos)
            return layout;
        const size_t start = at + field.size() + 1;
        return layout.replace(start, layout.find_first_of(";|", start) - start, value);
    };
    const size_t state = own.find("state=") + 6;
    // The floating bit of the pane's state.
    const std::string floating =
        std::to_string(std::stoll(own.substr(state, own.find(';', state) - state)) | 1);
    const std::string layouts[] = {
        changed(own, "dock_size(4,1,0)", "30000"), changed(own, "minw", "30000"),
        changed(own, "dock_size(4,1,0)", std::to_string(INT_MAX)),
        // Floating far away from every display.
        changed(changed(changed(own, "state", floating), "floatx", "30000"), "floaty", "30000")};
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        Store("PaneLayout", layout);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(WaitForFirstFrame());
        ExpectEverythingInSight();
        EXPECT_TRUE(frame->GetDockingManager().GetPane("Properties").IsDocked());
        Stop();
    }
}

TEST_F(Workspace, TheClientSizeIsStoredAndComesBack)
{
    ASSERT_TRUE(Start());
    frame->SetClientSize(700, 500);
    frame->Move(40, 30);
    PumpPending();
    Stop();
    EXPECT_EQ(StoreValue("Workspace", "Width"), "700");
    EXPECT_EQ(StoreValue("Workspace", "Height"), "500");
    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->GetClientSize(), wxSize(700, 500));
    EXPECT_EQ(frame->GetPosition(), wxPoint(40, 30));
}

class Docking : public ViewerTest
{
  protected:
    wxAuiPaneInfo& PaneInfo() { return frame->GetDockingManager().GetPane("Properties"); }

    // Floats the pane and waits until its own frame is on the screen.
    wxWindow* FloatThePane()
    {
        PaneInfo().Float().FloatingPosition(600, 300);
        frame->GetDockingManager().Update();
        wxWindow* floating = PaneInfo().frame;
        EXPECT_NE(floating, nullptr);
        EXPECT_TRUE(PumpUntil([floating] { return floating->IsShownOnScreen(); }));
        return floating;
    }
};

TEST_F(Docking, ADoubleClickOnAFloatingPanesCaptionDocksItWhereItWas)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForFirstFrame());
    const int direction = PaneInfo().dock_direction;
    wxWindow* floating = FloatThePane();
    ASSERT_NE(floating, nullptr);
    // The caption is the strip across the top of the floating frame.
    const wxRect rect = floating->GetScreenRect();
    const std::string click = "xdotool mousemove --sync " + std::to_string(rect.x + 40) + " " +
                              std::to_string(rect.y + 8) + " click --repeat 2 --delay 60 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    EXPECT_TRUE(PumpUntil([this] { return PaneInfo().IsDocked(); }));
    EXPECT_EQ(PaneInfo().dock_direction, direction);
    EXPECT_EQ(wxGetTopLevelParent(frame->GetParameterPane()), frame);
    EXPECT_TRUE(frame->IsParameterPaneShown());
}

TEST_F(Docking, APaneClosedWhileFloatingComesBackDocked)
{
    ASSERT_TRUE(Start());
    FloatThePane();
    Command(ID_VIEW_PROPERTIESWND);
    EXPECT_FALSE(frame->IsParameterPaneShown());
    Command(ID_VIEW_PROPERTIESWND);
    EXPECT_TRUE(frame->IsParameterPaneShown());
    EXPECT_TRUE(PaneInfo().IsDocked());
    EXPECT_EQ(wxGetTopLevelParent(frame->GetParameterPane()), frame);

    // Also when it was closed floating in an earlier run.
    FloatThePane();
    Command(ID_VIEW_PROPERTIESWND);
    Stop();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(frame->IsParameterPaneShown());
    Command(ID_VIEW_PROPERTIESWND);
    EXPECT_TRUE(frame->IsParameterPaneShown());
    EXPECT_TRUE(PaneInfo().IsDocked());
}
