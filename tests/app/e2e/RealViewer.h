// The real viewer driven from outside on a private Xvfb: started with a scratch store, its
// window found by title, looked at through screenshots, closed the way a window manager asks.
// Screenshots stay in the build tree as artefacts. Shared by the end-to-end test programs'
// files.
#pragma once

#include <gtest/gtest.h>

#include "PrivateXServer.h"
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e
{

using Rgb = std::array<int, 3>;
using namespace std::chrono_literals;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb At(int x, int y) const
    {
        const unsigned char* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    bool Empty() const { return rgb.empty(); }
};

inline Picture ReadPng(const std::string& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        picture = Picture{};
    return picture;
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// How many pixels of a region differ by more than a few levels.
inline int DifferentPixels(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(a.At(x, y), b.At(x, y), 8))
                ++count;
    return count;
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its standard output.
inline std::string Output(const std::string& command)
{
    std::string result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.append(buffer, n);
        ::pclose(pipe);
    }
    return result;
}

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest mapped window inside window (on screen, root coordinates): the GL view, the only
// child the toolkit gives an X window of its own.
inline Rect LargestInnerWindow(::Display* x, Window window, Window root)
{
    Rect largest;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count) == 0)
        return largest;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        Rect found{0, 0, attributes.width, attributes.height};
        Window ignored = 0;
        XTranslateCoordinates(x, children[i], root, 0, 0, &found.x, &found.y, &ignored);
        const Rect inner = LargestInnerWindow(x, children[i], root);
        for (const Rect& candidate : {found, inner})
            if (candidate.width * candidate.height > largest.width * largest.height)
                largest = candidate;
    }
    if (children != nullptr)
        XFree(children);
    return largest;
}

// The part of a view's rectangle that is not its background: the model with its shadow and
// mirror image. Each row's background is the colour at the rectangle's left edge (the
// gradient runs from top to bottom).
inline Rect ModelBox(const Picture& shot, const Rect& view)
{
    constexpr int kInset = 4;
    int left = view.x + view.width;
    int top = view.y + view.height;
    int right = view.x;
    int bottom = view.y;
    for (int y = view.y + kInset; y < view.y + view.height - kInset; ++y) {
        const Rgb background = shot.At(view.x + kInset, y);
        for (int x = view.x + kInset; x < view.x + view.width - kInset; ++x) {
            if (Near(shot.At(x, y), background, 12))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// The rows of the pane's group captions (first and last y): runs of one light, not white,
// colour for a row's height in both the label part and the value part. Menu bar, toolbar and
// description box make such runs too, but the captions' colour is the one that makes most.
inline std::vector<std::pair<int, int>> CaptionRows(const Picture& shot, int labelX, int valueX)
{
    constexpr int kMinimumHeight = 10;
    std::map<Rgb, std::vector<std::pair<int, int>>> runs;
    int start = -1;
    for (int y = 0; y <= shot.height; ++y) {
        bool same = false;
        if (y < shot.height) {
            const Rgb label = shot.At(labelX, y);
            same = label == shot.At(valueX, y) && label[0] > 200 && label[0] < 250 &&
                   (start < 0 || label == shot.At(labelX, start));
        }
        if (same && start < 0)
            start = y;
        if (!same && start >= 0) {
            if (y - start >= kMinimumHeight)
                runs[shot.At(labelX, start)].push_back({start, y - 1});
            start = -1;
        }
    }
    std::vector<std::pair<int, int>> rows;
    for (const auto& [colour, found] : runs)
        if (found.size() > rows.size())
            rows = found;
    return rows;
}

// The pane's columns of labels and of values, where the tests look and click.
constexpr int kPaneLabelX = 150;
constexpr int kPaneValueX = 300;

// Where the first row under the pane's group caption `group` (counted from 0) lies in shot: its
// middle's y and its height, as tall as a caption; {0, 0} when the pane has no such group.
inline std::pair<int, int> FirstRowOfGroup(const Picture& shot, size_t group)
{
    const auto captions = CaptionRows(shot, kPaneLabelX, kPaneValueX);
    if (group >= captions.size())
        return {0, 0};
    const auto [top, bottom] = captions[group];
    const int height = bottom - top + 1;
    return {bottom + height / 2 + 1, height};
}

class RealViewer : public ::testing::Test
{
  protected:
    RealViewer(int screenWidth = 1280, int screenHeight = 1024) : server(screenWidth, screenHeight)
    {
    }

    void SetUp() override
    {
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        display = std::make_unique<ScopedEnv>("DISPLAY", server.Display().c_str());
        config = std::make_unique<ScopedEnv>("TRIGLANCE_CONFIG", dir.File("store.conf").c_str());
        // xdotool reads a Japanese window name only in a UTF-8 locale; the viewer speaks
        // Japanese, as it does under a Japanese locale.
        locale = std::make_unique<ScopedEnv>("LC_ALL", "C.UTF-8");
        language = std::make_unique<ScopedEnv>("LANGUAGE", "ja");
        artefacts = std::string(TRIGLANCE_E2E_ARTEFACTS) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(artefacts);
    }
    void TearDown() override
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // An environment value for the viewer alone; a null value unsets it.
    using Setting = std::pair<const char*, const char*>;

    void Launch(const std::vector<std::string>& args, const std::vector<Setting>& settings = {})
    {
        pid = ::fork();
        if (pid == 0) {
            const int log = ::open(dir.File("viewer.log").c_str(), O_WRONLY | O_CREAT, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::setenv("NO_AT_BRIDGE", "1", 1);
            for (const auto& [name, value] : settings) {
                if (value != nullptr)
                    ::setenv(name, value, 1);
                else
                    ::unsetenv(name);
            }
            std::vector<const char*> argv = {TRIGLANCE_BINARY};
            for (const std::string& arg : args)
                argv.push_back(arg.c_str());
            argv.push_back(nullptr);
            ::execv(TRIGLANCE_BINARY, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
    }

    // The window's title as the toolkit publishes it (UTF-8).
    std::string Title(const std::string& window)
    {
        std::string line = Output("xprop -id " + window + " _NET_WM_NAME 2>/dev/null");
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1)
                                                         : std::string();
    }

    // The id of the viewer's visible window once it carries this title; empty when it never
    // did. (xdotool's name search misses titles that only have a UTF-8 form.)
    std::string WaitForWindow(const std::string& title)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            std::string id =
                Output("xdotool search --onlyvisible --class triglance 2>/dev/null | head -n 1");
            if (!id.empty() && id.back() == '\n')
                id.pop_back();
            if (!id.empty() && Title(id) == title)
                return id;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    Picture Shot(const std::string& name)
    {
        const std::string path = artefacts + "/" + name + ".png";
        std::system(("import -window root " + Quote(path) + " 2>/dev/null").c_str());
        return ReadPng(path);
    }

    // Screenshots until one differs from `from` in the view and the next agrees with it.
    Picture ShotAfterChange(const std::string& name, const Picture& from)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        Picture last = Shot(name);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(150ms);
            Picture next = Shot(name);
            if (DifferentPixels(next, from, kViewX0, kViewY0, kViewX1, kViewY1) > 500 &&
                DifferentPixels(next, last, kViewX0, kViewY0, kViewX1, kViewY1) == 0)
                return next;
            last = next;
        }
        return last;
    }

    // Screenshots until the rectangle (x0, y0)-(x1, y1) differs from `from`: a window or popup
    // that was asked for has come. Returns whether it did before the deadline.
    bool WaitForChangeIn(const Picture& from, int x0, int y0, int x1, int y1)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            if (DifferentPixels(Shot("waiting"), from, x0, y0, x1, y1) > 0)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The picture the viewer offers on the clipboard as PNG, kept as name.png; empty when
    // none came before the deadline.
    Picture CopiedPicture(const std::string& name)
    {
        std::string targets;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (targets.find("image/png") == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            targets = Output("xclip -selection clipboard -t TARGETS -o 2>/dev/null");
        }
        if (targets.find("image/png") == std::string::npos)
            return {};
        const std::string pasted = artefacts + "/" + name + ".png";
        std::system(("xclip -selection clipboard -t image/png -o > " + Quote(pasted)).c_str());
        return ReadPng(pasted);
    }

    static std::string ExamplePath(const std::string& example)
    {
        return std::string(TRIGLANCE_SOURCE_DIR) + "/examples/" + example;
    }

    // Starts the viewer on an example model and waits for its window and the first settled
    // picture of the model; the window's id, "" when it never came.
    std::string OpenExample(const std::string& example, Picture* first,
                            const std::vector<Setting>& settings = {})
    {
        Launch({ExamplePath(example)}, settings);
        const std::string window = WaitForWindow(example + " - Triglance");
        if (!window.empty()) {
            const Picture black{1280, 1024, std::vector<unsigned char>(1280 * 1024 * 3, 0)};
            *first = ShotAfterChange("1-opened", black);
        }
        return window;
    }

    // The view's rectangle on the screen: the largest X window inside the viewer's window.
    Rect ViewRect(const std::string& window)
    {
        Rect view;
        if (::Display* x = XOpenDisplay(server.Display().c_str())) {
            view = LargestInnerWindow(x, std::stoul(window), DefaultRootWindow(x));
            XCloseDisplay(x);
        }
        return view;
    }

    void Xdotool(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    // Asks the window to close as a window manager does, and waits for the exit status.
    int CloseAndWait(const std::string& window)
    {
        Display* x = XOpenDisplay(server.Display().c_str());
        if (x == nullptr)
            return -1;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(window);
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
        XFlush(x);
        XCloseDisplay(x);
        return WaitForExit();
    }

    int WaitForExit()
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Without a window manager the frame sits at the origin: the pane fills x < 430, the view
    // the rest below the menu bar. These bounds lie well inside the view at any theme.
    static constexpr int kViewX0 = 500;
    static constexpr int kViewY0 = 60;
    static constexpr int kViewX1 = 1000;
    static constexpr int kViewY1 = 740;

    PrivateXServer server;
    TempDir dir{"triglance-e2e"};
    std::unique_ptr<ScopedEnv> display;
    std::unique_ptr<ScopedEnv> config;
    std::unique_ptr<ScopedEnv> locale;
    std::unique_ptr<ScopedEnv> language;
    std::string artefacts;
    pid_t pid = -1;
};

} // namespace e2e
