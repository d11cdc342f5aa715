// Times a viewer from launch to its picture on screen, from outside, by polling the X
// server's pixels; or counts the frames a running viewer shows per second.
//
//   window_settle launch [--quiet-ms N] [--timeout-ms N] -- COMMAND ARGS...
//       Starts COMMAND, polls the screen every few milliseconds and prints
//       "first_change_ms=A settled_ms=B": when the screen first changed and when it last
//       changed before it stayed still for --quiet-ms (default 2000). Then asks every window
//       to close (WM_DELETE_WINDOW, as a window manager does) and waits for COMMAND.
//   window_settle frames --seconds S [--region X,Y,W,H]
//       Counts changes of the region (default: the whole screen) for S seconds and prints
//       "frames=N fps=F".
// Uses $DISPLAY; meant for a private Xvfb without a window manager.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

struct ScreenRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A cheap fingerprint of the region's pixels.
unsigned long long Fingerprint(Display* display, const ScreenRegion& region)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), region.x, region.y,
                              static_cast<unsigned>(region.width),
                              static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    unsigned long long hash = 1469598103934665603ull;
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
    const auto* data = reinterpret_cast<const unsigned char*>(image->data);
    for (size_t i = 0; i < bytes; i += 8) {
        unsigned long long word = 0;
        std::memcpy(&word, data + i, bytes - i >= 8 ? 8 : bytes - i);
        hash = (hash ^ word) * 1099511628211ull;
    }
    XDestroyImage(image);
    return hash;
}

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void CloseAllWindows(Display* display)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, children[i], False, NoEventMask, &event);
    }
    XFree(children);
    XFlush(display);
}

int Launch(Display* display, const ScreenRegion& region, int quietMs, int timeoutMs, char** command)
{
    const unsigned long long before = Fingerprint(display, region);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(command[0], command);
        ::_exit(127);
    }
    Clock::time_point first{};
    Clock::time_point last{};
    unsigned long long previous = before;
    bool changed = false;
    while (Ms(start, Clock::now()) < timeoutMs) {
        const unsigned long long now = Fingerprint(display, region);
        const Clock::time_point when = Clock::now();
        if (now != previous) {
            if (!changed)
                first = when;
            changed = true;
            last = when;
            previous = now;
        } else if (changed && Ms(last, when) >= quietMs) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    std::printf("first_change_ms=%.0f settled_ms=%.0f\n", changed ? Ms(start, first) : -1.0,
                changed ? Ms(start, last) : -1.0);
    std::fflush(stdout);
    CloseAllWindows(display);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return changed ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 1;
}

int Frames(Display* display, const ScreenRegion& region, double seconds)
{
    unsigned long long previous = Fingerprint(display, region);
    const Clock::time_point start = Clock::now();
    int frames = 0;
    while (Ms(start, Clock::now()) < seconds * 1000.0) {
        const unsigned long long now = Fingerprint(display, region);
        if (now != previous) {
            ++frames;
            previous = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("frames=%d fps=%.2f\n", frames, frames / seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: window_settle launch|frames ... (see the source's head)\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("window_settle: no display\n", stderr);
        return 2;
    }
    ScreenRegion region{0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display))};
    int quietMs = 2000;
    int timeoutMs = 60000;
    double seconds = 5.0;
    const std::string mode = argv[1];
    int i = 2;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            break;
        if (arg == "--quiet-ms")
            quietMs = std::atoi(argv[++i]);
        else if (arg == "--timeout-ms")
            timeoutMs = std::atoi(argv[++i]);
        else if (arg == "--seconds")
            seconds = std::atof(argv[++i]);
        else if (arg == "--region")
            std::sscanf(argv[++i], "%d,%d,%d,%d", &region.x, &region.y, &region.width,
                        &region.height);
    }
    if (mode == "launch" && i < argc)
        return Launch(display, region, quietMs, timeoutMs, argv + i);
    if (mode == "frames")
        return Frames(display, region, seconds);
    std::fputs("window_settle: bad arguments\n", stderr);
    return 2;
}
