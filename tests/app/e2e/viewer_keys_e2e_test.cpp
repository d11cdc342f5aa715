// The standard keys, a scaled (HiDPI) screen and the user's language, as a user meets them in
// the real viewer: F5 reads the file again, Ctrl+Q ends the program as closing does, the view
// fills its window at the toolkit's scale factor 2 as at 1, and the window speaks English or
// Japanese by the locale.
#include "RealViewer.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace
{

// Whether the pixel is the view's background gradient: lavender at the top to white below.
bool IsGradient(const Rgb& c)
{
    return c[2] >= 230 && c[0] >= 180 && c[0] <= c[2] && std::abs(c[0] - c[1]) <= 12;
}

} // namespace

TEST_F(RealViewer, F5AfterTheFileChangedWithFollowingOffShowsTheNewModel)
{
    // Following the file is off: only the key reads it again.
    std::ofstream(dir.File("store.conf")) << "[ETC]\nAUTORELOAD=0\n";
    const std::string model = dir.File("model.stl");
    std::filesystem::copy_file(ExamplePath("bracket_binary.stl"), model);
    Launch({model});
    const std::string window = WaitForWindow("model.stl - Triglance");
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    const Picture black{1280, 1024, std::vector<unsigned char>(1280 * 1024 * 3, 0)};
    const Picture bracket = ShotAfterChange("1-bracket", black);

    std::filesystem::copy_file(ExamplePath("gear_binary.stl"), model,
                               std::filesystem::copy_options::overwrite_existing);
    Xdotool("windowfocus --sync " + window);
    Xdotool("key F5");
    const Picture gear = ShotAfterChange("2-after-f5", bracket);
    EXPECT_GT(DifferentPixels(gear, bracket, kViewX0, kViewY0, kViewX1, kViewY1), 5000);
    EXPECT_EQ(CloseAndWait(window), 0);
}

TEST_F(RealViewer, CtrlQEndsTheProgramWithStatusZeroAndTheStoreWritten)
{
    Picture first;
    const std::string window = OpenExample("gear_binary.stl", &first);
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    Xdotool("windowfocus --sync " + window);
    Xdotool("key ctrl+q");
    EXPECT_EQ(WaitForExit(), 0);
    const std::string store = Output("cat " + Quote(dir.File("store.conf")));
    EXPECT_NE(store.find("[Workspace]"), std::string::npos) << store;
    EXPECT_NE(store.find("Width="), std::string::npos) << store;
    EXPECT_NE(store.find("File1=" + ExamplePath("gear_binary.stl")), std::string::npos) << store;
}

TEST_F(RealViewer, TheSaveDialogStartsBesideTheModelWithItsName)
{
    // Ctrl+B for the BMP output, as the customization would store it.
    std::ofstream(dir.File("store.conf")) << "[Keys]\nViewBmpOutput=2:66\n";
    const std::string model = dir.File("part.stl");
    std::filesystem::copy_file(ExamplePath("bracket_binary.stl"), model);
    Launch({model});
    const std::string window = WaitForWindow("part.stl - Triglance");
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    Xdotool("windowfocus --sync " + window);
    Xdotool("key ctrl+b");
    // The dialog is the viewer's second window; Return takes the name it offers.
    const auto shown = std::chrono::steady_clock::now() + 20s;
    while (Output("xdotool search --onlyvisible --class triglance | wc -l").rfind("1", 0) == 0 &&
           std::chrono::steady_clock::now() < shown)
        std::this_thread::sleep_for(50ms);
    Shot("save-dialog");
    Xdotool("key Return");
    const std::string saved = dir.File("part.bmp");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(saved) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(saved));
    // Written as a BMP file.
    const std::string bmp = Output("head -c 2 " + Quote(saved));
    EXPECT_EQ(bmp, "BM");
    EXPECT_EQ(CloseAndWait(window), 0);
}

namespace
{

// A screen large enough for the window at twice its size.
class ScaledScreen : public RealViewer
{
  protected:
    ScaledScreen() : RealViewer(2300, 1700) {}

    // The view's rectangle and a screenshot of it, the model on show, at the given scale.
    void ShowAt(const char* scale, Rect* view, Picture* shot)
    {
        Picture first;
        const std::string window =
            OpenExample("bracket_binary.stl", &first, {{"GDK_SCALE", scale}});
        ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
        *view = ViewRect(window);
        ASSERT_GT(view->width, 0);
        this->window = window;
        // Settled once the model stands in the same place in two shots in a row.
        Rect last;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            *shot = Shot(std::string("scale-") + scale);
            const Rect model = ModelBox(*shot, *view);
            if (model.width > 50 && model.x == last.x && model.y == last.y &&
                model.width == last.width && model.height == last.height)
                return;
            last = model;
            std::this_thread::sleep_for(150ms);
        }
    }

    std::string window;
};

} // namespace

TEST_F(ScaledScreen, AtScaleTwoTheModelFillsTheViewAsAtScaleOne)
{
    Rect view1;
    Picture shot1;
    ShowAt("1", &view1, &shot1);
    ASSERT_GT(view1.width, 300);
    EXPECT_EQ(CloseAndWait(window), 0);
    // The first start stored its size; the second starts at the default again.
    std::filesystem::remove(dir.File("store.conf"));

    Rect view2;
    Picture shot2;
    ShowAt("2", &view2, &shot2);
    // The toolkit's units are twice as large: the view has twice the pixels each way.
    EXPECT_NEAR(view2.width, 2 * view1.width, 8);
    EXPECT_NEAR(view2.height, 2 * view1.height, 8);

    // Drawn all over (not a quarter of it): every corner shows the background.
    for (const auto& [r, shot] : {std::pair{view1, &shot1}, std::pair{view2, &shot2}}) {
        for (auto [x, y] : {std::pair{r.x + 6, r.y + 6}, std::pair{r.x + r.width - 7, r.y + 6},
                            std::pair{r.x + 6, r.y + r.height - 7},
                            std::pair{r.x + r.width - 7, r.y + r.height - 7}}) {
            const Rgb c = shot->At(x, y);
            EXPECT_TRUE(IsGradient(c))
                << x << "," << y << ": " << c[0] << " " << c[1] << " " << c[2];
        }
    }
    // The model takes the same share of the view, at the same place.
    const Rect model1 = ModelBox(shot1, view1);
    const Rect model2 = ModelBox(shot2, view2);
    ASSERT_GT(model1.width, 50);
    const auto share = [](int part, int whole) { return static_cast<double>(part) / whole; };
    // Tolerance: a few pixels of anti-aliasing and rounding at either size.
    EXPECT_NEAR(share(model2.width, view2.width), share(model1.width, view1.width), 0.02);
    EXPECT_NEAR(share(model2.height, view2.height), share(model1.height, view1.height), 0.02);
    EXPECT_NEAR(share(model2.x - view2.x, view2.width), share(model1.x - view1.x, view1.width),
                0.02);
    EXPECT_NEAR(share(model2.y - view2.y, view2.height), share(model1.y - view1.y, view1.height),
                0.02);

    // The copied picture has the view's pixels.
    Xdotool("windowfocus --sync " + window);
    Xdotool("key ctrl+c");
    const Picture clip = CopiedPicture("clipboard-at-scale-2");
    ASSERT_FALSE(clip.Empty());
    EXPECT_EQ(clip.width, view2.width / 4 * 4);
    EXPECT_EQ(clip.height, view2.height);
    EXPECT_EQ(CloseAndWait(window), 0);
}

TEST_F(RealViewer, TheWindowSpeaksTheLanguageOfTheLocale)
{
    struct Case {
        const char* lang;
        const char* title;
    };
    const Case cases[] = {
        {"C.UTF-8", "Untitled - Triglance"},
        {"ja_JP.UTF-8", "\xE7\x84\xA1\xE9\xA1\x8C - Triglance"}, // 無題
    };
    for (const Case& c : cases) {
        // The locale made for the tests (the system need not have it).
        Launch({}, {{"LC_ALL", nullptr},
                    {"LANGUAGE", nullptr},
                    {"LANG", c.lang},
                    {"LOCPATH", TRIGLANCE_TEST_LOCALES}});
        const std::string window = WaitForWindow(c.title);
        ASSERT_FALSE(window.empty()) << c.lang << Output("cat " + Quote(dir.File("viewer.log")));
        Shot(std::string("untitled-") + c.lang);
        EXPECT_EQ(CloseAndWait(window), 0);
    }
}
