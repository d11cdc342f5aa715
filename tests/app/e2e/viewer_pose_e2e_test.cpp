// The view's own pose as a user gives it in the real viewer: the wheel zooms around the cursor,
// a middle-button drag moves the model, a double-click and Home give both up, and a new
// material after a turn leaves the model turned as it was.
#include "RealViewer.h"

#include <cmath>
#include <string>
#include <thread>

using namespace e2e;
using namespace std::chrono_literals;

namespace
{

// A flat background and no floor: what is not the background is the model.
constexpr const char* kFlatStore = "[COLOR]\nGRAD=0\nFLOOR=0\nBACK=%d\n";

void WriteStore(const std::string& path, int background)
{
    char text[64];
    std::snprintf(text, sizeof text, kFlatStore, background);
    std::ofstream(path) << text;
}

std::string At(int x, int y)
{
    return std::to_string(x) + " " + std::to_string(y);
}

// Whether each pixel of the view is the model's (not the flat background's).
std::vector<bool> Silhouette(const Picture& shot, const Rect& view, const Rgb& background)
{
    std::vector<bool> mask;
    for (int y = view.y; y < view.y + view.height; ++y)
        for (int x = view.x; x < view.x + view.width; ++x)
            mask.push_back(!Near(shot.At(x, y), background, 30));
    return mask;
}

int Mismatches(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

} // namespace

class ViewerPose : public RealViewer
{
  protected:
    // Opens the bracket on a flat background; the view's rectangle and first picture.
    void Open(int background)
    {
        WriteStore(dir.File("store.conf"), background);
        window = OpenExample("bracket_binary.stl", &opened);
        ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
        view = ViewRect(window);
        ASSERT_GT(view.width, 300);
        ASSERT_GT(view.height, 300);
    }
    // The model's box once the picture has changed from `from` and settled.
    Rect BoxAfterChange(const std::string& name, const Picture& from, Picture* shot)
    {
        *shot = ShotAfterChange(name, from);
        return ModelBox(*shot, view);
    }

    std::string window;
    Picture opened;
    Rect view;
};

TEST_F(ViewerPose, TheWheelZoomsAroundTheCursorAMiddleDragMovesAndADoubleClickResetsBoth)
{
    Open(0xFFFFFF);
    const Rect fitted = ModelBox(opened, view);
    ASSERT_GT(fitted.width, 100);

    // The preset a double-click gives from the opened view, and Home back to the opened view.
    Xdotool("mousemove --sync " + At(view.x + 40, view.y + 40) + " click --repeat 2 --delay 60 1");
    const Picture preset = ShotAfterChange("2-preset", opened);
    Xdotool("windowfocus --sync " + window);
    Xdotool("key Home");
    const Picture home = ShotAfterChange("3-home", preset);
    EXPECT_LE(
        DifferentPixels(home, opened, view.x, view.y, view.x + view.width, view.y + view.height),
        20);

    // Two notches up, the cursor left of and above the model's middle: the model grows, and
    // grows away from the cursor, which stays over the same point of it.
    const int cx = fitted.x + fitted.width / 3;
    const int cy = fitted.y + fitted.height / 3;
    Xdotool("mousemove --sync " + At(cx, cy) + " click --repeat 2 --delay 100 4");
    Picture zoomed;
    const Rect in = BoxAfterChange("4-zoomed-in", home, &zoomed);
    const double g = 1.1 * 1.1;
    // A few pixels for the edges' cover and the settling of the screenshot.
    EXPECT_NEAR(in.x, cx + g * (fitted.x - cx), 4.0);
    EXPECT_NEAR(in.y, cy + g * (fitted.y - cy), 4.0);
    EXPECT_NEAR(in.width, g * fitted.width, 4.0);
    EXPECT_NEAR(in.height, g * fitted.height, 4.0);

    // Two notches down and the model is as it was; one more makes it smaller.
    Xdotool("click --repeat 2 --delay 100 5");
    Picture back;
    const Rect out = BoxAfterChange("5-zoomed-back", zoomed, &back);
    EXPECT_NEAR(out.x, fitted.x, 2.0);
    EXPECT_NEAR(out.width, fitted.width, 2.0);
    Xdotool("click 5");
    Picture smaller;
    const Rect small = BoxAfterChange("6-smaller", back, &smaller);
    EXPECT_NEAR(small.width, fitted.width / 1.1, 4.0);
    EXPECT_NEAR(small.x, cx + (fitted.x - cx) / 1.1, 4.0);

    // A middle-button drag carries the model with the mouse.
    const int fromX = view.x + view.width / 2;
    const int fromY = view.y + view.height / 2;
    Xdotool("mousemove --sync " + At(fromX, fromY));
    std::this_thread::sleep_for(50ms);
    Xdotool("mousedown 2");
    for (int step = 1; step <= 6; ++step) {
        Xdotool("mousemove --sync " + At(fromX + 15 * step, fromY + 8 * step));
        std::this_thread::sleep_for(30ms);
    }
    Xdotool("mouseup 2");
    Picture moved;
    const Rect carried = BoxAfterChange("7-moved", smaller, &moved);
    EXPECT_NEAR(carried.x + carried.width / 2.0, small.x + small.width / 2.0 + 90, 2.0);
    EXPECT_NEAR(carried.y + carried.height / 2.0, small.y + small.height / 2.0 + 48, 2.0);
    EXPECT_NEAR(carried.width, small.width, 2.0);

    // A double-click gives up zoom and pan: the preset as from the opened view.
    Xdotool("mousemove --sync " + At(view.x + 40, view.y + 40) + " click --repeat 2 --delay 60 1");
    const Picture reset = ShotAfterChange("8-double-clicked", moved);
    EXPECT_LE(
        DifferentPixels(reset, preset, view.x, view.y, view.x + view.width, view.y + view.height),
        20);
    EXPECT_EQ(CloseAndWait(window), 0);
}

TEST_F(ViewerPose, AMaterialChangeAfterATurnKeepsTheTurn)
{
    // A green background: neither the grey nor the highlights of the model are green.
    Open(0x00FF00);
    const Rgb green{0, 255, 0};
    Xdotool("mousemove --sync " + At(view.x + view.width / 2 - 80, view.y + view.height / 2));
    std::this_thread::sleep_for(50ms);
    Xdotool("mousedown 1");
    for (int step = 1; step <= 6; ++step) {
        Xdotool("mousemove --sync " +
                At(view.x + view.width / 2 - 80 + 25 * step, view.y + view.height / 2 - 8 * step));
        std::this_thread::sleep_for(30ms);
    }
    Xdotool("mouseup 1");
    const Picture turned = ShotAfterChange("2-turned", opened);
    const std::vector<bool> turnedShape = Silhouette(turned, view, green);
    // The turn shows: the outline is not the opened one's.
    ASSERT_GT(Mismatches(turnedShape, Silhouette(opened, view, green)), 2000);

    // The material row is the first of the second group; F4 opens its list, Down picks the
    // next material.
    const auto [materialY, rowHeight] = FirstRowOfGroup(turned, 1);
    ASSERT_GT(materialY, 0);
    Xdotool("windowfocus --sync " + window);
    Xdotool("mousemove --sync " + At(kPaneValueX, materialY) + " click 1");
    ASSERT_TRUE(WaitForChangeIn(turned, kPaneValueX - 100, materialY - rowHeight / 2, view.x - 10,
                                materialY + rowHeight / 2));
    const Picture editing = Shot("waiting");
    Xdotool("key F4");
    ASSERT_TRUE(WaitForChangeIn(editing, kPaneLabelX, materialY + rowHeight, view.x - 10,
                                materialY + 4 * rowHeight));
    Xdotool("key Down Return");
    const Picture metal = ShotAfterChange("3-new-material", turned);
    EXPECT_GT(
        DifferentPixels(metal, turned, view.x, view.y, view.x + view.width, view.y + view.height),
        500)
        << "the material changed";
    // The outline stays to a pixel here and there.
    EXPECT_LT(Mismatches(Silhouette(metal, view, green), turnedShape), 50);
    EXPECT_EQ(CloseAndWait(window), 0);
    const std::string store = Output("cat " + Quote(dir.File("store.conf")));
    EXPECT_NE(store.find("MATERIAL=3\n"), std::string::npos) << store;
}
