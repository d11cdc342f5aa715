// The real viewer as a user meets it: started on an example model in a private Xvfb,
// looked at through screenshots, turned with the mouse, copied with Ctrl+C, closed the way a
// window manager asks. Screenshots stay in the build tree as artefacts.
#include "MiniClipboardManager.h"
#include "RealViewer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;
using namespace std::chrono_literals;
TEST_F(RealViewer, ShowsTurnsCopiesAndClosesWithItsPlacementStored)
{
    const std::string model = ExamplePath("bracket_binary.stl");
    Picture first;
    const std::string window = OpenExample("bracket_binary.stl", &first);
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    ASSERT_FALSE(first.Empty());
    // The gradient: lavender (204, 204, 255) near the top of the view, whiter further down.
    EXPECT_TRUE(Near(first.At(kViewX1 - 10, kViewY0), {204, 204, 255}, 10));
    EXPECT_GT(first.At(kViewX1 - 10, kViewY1 - 100)[0], 230);
    // The model: grey in the middle of the view, unlike the sky around it.
    const Rgb middle = first.At((kViewX0 + kViewX1) / 2, (kViewY0 + kViewY1) / 2);
    EXPECT_LT(std::abs(middle[0] - middle[2]), 15);
    EXPECT_LT(middle[0], 200);
    // The pane on the left: the toolkit's panel grey, neither gradient nor black.
    const Rgb pane = first.At(90, 400);
    EXPECT_LT(std::abs(pane[0] - pane[2]), 12);
    EXPECT_GT(pane[0], 150);

    Xdotool("mousemove --sync 650 400");
    Xdotool("mousedown 1");
    for (int x = 670; x <= 850; x += 30) {
        Xdotool("mousemove --sync " + std::to_string(x) + " 380");
        std::this_thread::sleep_for(30ms);
    }
    Xdotool("mouseup 1");
    const Picture dragged = ShotAfterChange("2-dragged", first);
    EXPECT_GT(DifferentPixels(dragged, first, kViewX0, kViewY0, kViewX1, kViewY1), 500);

    Xdotool("mousemove --sync 650 420 click --repeat 2 --delay 60 1");
    const Picture clicked = ShotAfterChange("3-double-clicked", dragged);
    EXPECT_GT(DifferentPixels(clicked, dragged, kViewX0, kViewY0, kViewX1, kViewY1), 500);

    Xdotool("windowfocus --sync " + window);
    Xdotool("key ctrl+c");
    const Picture clip = CopiedPicture("4-clipboard");
    ASSERT_FALSE(clip.Empty());
    EXPECT_EQ(clip.width % 4, 0);
    EXPECT_GT(clip.width, kViewX1 - kViewX0);
    EXPECT_GT(clip.height, kViewY1 - kViewY0);
    EXPECT_TRUE(Near(clip.At(clip.width - 10, 4), {204, 204, 255}, 10));
    const Rgb clipMiddle = clip.At(clip.width / 2, clip.height / 2);
    EXPECT_FALSE(Near(clipMiddle, clip.At(clip.width - 10, clip.height / 2), 20));

    EXPECT_EQ(CloseAndWait(window), 0);
    const std::string store = Output("cat " + Quote(dir.File("store.conf")));
    EXPECT_NE(store.find("[Workspace]"), std::string::npos) << store;
    EXPECT_NE(store.find("Width="), std::string::npos) << store;
    EXPECT_NE(store.find("File1=" + model), std::string::npos) << store;
    EXPECT_NE(store.find("PATH="), std::string::npos) << store;
    // Starting, turning, copying and closing gave the toolkit nothing to complain about.
    const std::string log = Output("cat " + Quote(dir.File("viewer.log")));
    EXPECT_EQ(log.find("CRITICAL"), std::string::npos) << log;
}

TEST_F(RealViewer, TheCopiedPictureOutlivesTheProgramWhereAClipboardManagerRuns)
{
    MiniClipboardManager keeper(server.Display());
    const auto ready = std::chrono::steady_clock::now() + 5s;
    while (!keeper.Running() && std::chrono::steady_clock::now() < ready)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(keeper.Running());

    Picture first;
    const std::string window = OpenExample("gear_binary.stl", &first);
    ASSERT_FALSE(window.empty());
    Xdotool("windowfocus --sync " + window);
    Xdotool("key ctrl+c");
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (!keeper.Stored() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(keeper.Stored()) << "the copy was not handed to the clipboard manager";
    EXPECT_EQ(CloseAndWait(window), 0);

    const std::string pasted = artefacts + "/2-after-exit.png";
    std::system(("xclip -selection clipboard -t image/png -o > " + Quote(pasted)).c_str());
    const Picture clip = ReadPng(pasted);
    ASSERT_FALSE(clip.Empty());
    EXPECT_EQ(clip.width % 4, 0);
    EXPECT_TRUE(Near(clip.At(clip.width - 10, 4), {204, 204, 255}, 10));
}

TEST_F(RealViewer, WithoutADisplayItPointsToTheHeadlessOutput)
{
    ScopedEnv noDisplay("DISPLAY", nullptr);
    Launch({ExamplePath("bracket_binary.stl")});
    EXPECT_EQ(WaitForExit(), 3);
    const std::string log = Output("cat " + Quote(dir.File("viewer.log")));
    EXPECT_NE(log.find("--output"), std::string::npos) << log;
}

TEST_F(RealViewer, WithoutAFileShowsTheUntitledWindow)
{
    Launch({});
    const std::string window = WaitForWindow("\xE7\x84\xA1\xE9\xA1\x8C - Triglance"); // 無題
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    Shot("untitled");
    EXPECT_EQ(CloseAndWait(window), 0);
}

TEST_F(RealViewer, NamesThatAreNotUtf8OrBeginWithADashOpenFromTheCommandLine)
{
    // "\xff" is no UTF-8 byte; the title shows it as U+FFFD.
    const std::string odd = dir.File("gear\xff.stl");
    std::filesystem::copy_file(ExamplePath("gear_binary.stl"), odd);
    Launch({odd});
    std::string window = WaitForWindow("gear\xEF\xBF\xBD.stl - Triglance");
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    EXPECT_EQ(CloseAndWait(window), 0);

    // After "--" a name that begins with '-' is the file, not an option.
    std::filesystem::copy_file(ExamplePath("gear_binary.stl"), dir.File("-part.stl"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    Launch({"--", "-part.stl"});
    std::filesystem::current_path(previous);
    window = WaitForWindow("-part.stl - Triglance");
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    EXPECT_EQ(CloseAndWait(window), 0);
}

TEST_F(RealViewer, ThePaneChangesBackgroundAndFloorAndTheStoreKeepsThem)
{
    Picture first;
    const std::string window = OpenExample("bracket_binary.stl", &first);
    ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
    ASSERT_FALSE(first.Empty());

    // The four groups; the background colour is the first row of the third, the floor the
    // only row of the fourth. Rows are as tall as captions.
    constexpr int kLabelX = 150;
    constexpr int kValueX = 300;
    const auto captions = CaptionRows(first, kLabelX, kValueX);
    ASSERT_EQ(captions.size(), 4u);
    const int rowHeight = captions[2].second - captions[2].first + 1;
    const int backY = captions[2].second + rowHeight / 2 + 1;
    const int floorY = captions[3].second + rowHeight / 2 + 1;

    // The background from the palette: its list opens at "その他..." (the stored colour is
    // none of the palette's), seven entries up is red.
    Xdotool("windowfocus --sync " + window);
    Xdotool("mousemove --sync " + std::to_string(kValueX) + " " + std::to_string(backY) +
            " click 1");
    // The row's editor takes the value cell; F4 opens its list below it.
    ASSERT_TRUE(WaitForChangeIn(first, kValueX - 100, backY - rowHeight / 2, kViewX0 - 10,
                                backY + rowHeight / 2));
    const Picture editing = Shot("waiting");
    Xdotool("key F4");
    ASSERT_TRUE(
        WaitForChangeIn(editing, kLabelX, backY + rowHeight, kViewX0 - 10, backY + 4 * rowHeight));
    Xdotool("key Up Up Up Up Up Up Up Return");
    const Picture red = ShotAfterChange("2-red-background", first);
    // Tolerance 16: at this height the gradient has taken a little of its white.
    EXPECT_TRUE(Near(red.At(kViewX1 - 10, kViewY0), {255, 0, 0}, 16));
    EXPECT_TRUE(Near(first.At(kViewX1 - 10, kViewY0), {204, 204, 255}, 10));

    // The floor switched off with a double-click: its shadow and mirror image below the model
    // go, the sky stays red.
    Xdotool("mousemove --sync " + std::to_string(kValueX) + " " + std::to_string(floorY) +
            " click --repeat 2 --delay 60 1");
    const Picture noFloor = ShotAfterChange("3-no-floor", red);
    EXPECT_GT(DifferentPixels(noFloor, red, kViewX0, (kViewY0 + kViewY1) / 2, kViewX1, kViewY1),
              500);
    EXPECT_TRUE(Near(noFloor.At(kViewX1 - 10, kViewY0), {255, 0, 0}, 16));

    EXPECT_EQ(CloseAndWait(window), 0);
    const std::string store = Output("cat " + Quote(dir.File("store.conf")));
    EXPECT_NE(store.find("BACK=255\n"), std::string::npos) << store;
    EXPECT_NE(store.find("FLOOR=0\n"), std::string::npos) << store;
}

namespace
{

// A light window manager on the test's display ($DISPLAY) for as long as the object lives.
class WindowManager
{
  public:
    WindowManager()
    {
        pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WindowManager()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether it has taken the screen: it names its own window on the root window.
    bool WaitUntilRunning()
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            if (Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

  private:
    pid_t pid = -1;
};

// A value of the store's [Workspace] section as written; empty when there is none.
std::string WorkspaceValue(const std::string& store, const std::string& entry)
{
    const size_t section = store.find("[Workspace]");
    const size_t at =
        section == std::string::npos ? section : store.find("\n" + entry + "=", section);
    if (at == std::string::npos)
        return {};
    const size_t start = at + entry.size() + 2;
    return store.substr(start, store.find('\n', start) - start);
}

} // namespace

// The frame's decorations come on top of the client area: the window must not grow by them
// from one start to the next.
TEST_F(RealViewer, UnderAWindowManagerTheWindowKeepsItsSizeFromStartToStart)
{
    WindowManager manager;
    ASSERT_TRUE(manager.WaitUntilRunning()) << "openbox did not start";
    std::vector<std::string> sizes;
    for (int start = 0; start < 3; ++start) {
        Launch({});
        const std::string window = WaitForWindow("\xE7\x84\xA1\xE9\xA1\x8C - Triglance"); // 無題
        ASSERT_FALSE(window.empty()) << Output("cat " + Quote(dir.File("viewer.log")));
        // Framed once the manager has said how wide the frame's edges are.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (Output("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null").find(" = ") ==
                   std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        ASSERT_EQ(CloseAndWait(window), 0);
        const std::string store = Output("cat " + Quote(dir.File("store.conf")));
        sizes.push_back(WorkspaceValue(store, "Width") + "x" + WorkspaceValue(store, "Height"));
    }
    EXPECT_NE(sizes[0], "x");
    EXPECT_EQ(sizes[1], sizes[0]);
    EXPECT_EQ(sizes[2], sizes[0]);
}
