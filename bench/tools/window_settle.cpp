// Times a viewer from launch to its picture on screen, from outside, by polling the X
// server's pixels; or counts the frames a running viewer shows per second.
//
//   window_settle launch [--quiet-ms N] [--timeout-ms N] [--region X,Y,W,H] [--share S]
//                        [--keep-still FILE] [--still FILE] -- COMMAND ARGS...
//       Starts COMMAND, polls the screen every few milliseconds and prints
//       "first_change_ms=A shown_ms=B settled_ms=C": when the screen first changed; when at
//       least the share S (default 0.25) of the region's pixels first differed from a still
//       picture of the region without the model (a loading dialog covers less, a model more):
//       the one --still names, kept by --keep-still from a run of the viewer without a model
//       once it settled (and then at least 40 % of the region must still match it: the
//       background around the model; a window not yet painted matches nowhere), or else the
//       region's first still picture in this run (which may be a window not yet painted
//       whole: its first paint is then taken for the model); and when
//       it last changed before both the screen and COMMAND's processes stayed still for
//       --quiet-ms (default 2000): a viewer still busy reading behind a loading window has not
//       settled. Then asks every window to close (WM_DELETE_WINDOW, as a window manager does)
//       and waits for COMMAND.
//   window_settle idle --group PGID [--quiet-ms N] [--timeout-ms N]
//       Waits until the screen and the processes of the process group PGID stayed still for
//       --quiet-ms; prints "idle_ms=A".
//   window_settle frames --seconds S [--region X,Y,W,H]
//       Counts the distinct pictures the region shows for S seconds and prints "frames=N
//       fps=F". A picture counts once, and only when it stayed on the screen for two looks in
//       a row: a half-drawn picture caught between two frames is not one the eye saw.
// Uses $DISPLAY; meant for a private Xvfb without a window manager.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

// The region's pixels through shared memory when the server offers it (else through the
// socket): copying a picture through the socket at every look takes more of a two-core
// machine than the viewer being measured.
class RegionGrab
{
  public:
    ~RegionGrab() { Release(); }

    // The region's pixels, valid until the next Take; nullptr when they cannot be had.
    const XImage* Take(Display* display, const ScreenRegion& region)
    {
        if (socketImage != nullptr) {
            XDestroyImage(socketImage);
            socketImage = nullptr;
        }
        if (Shared(display, region) && XShmGetImage(display, DefaultRootWindow(display), shared,
                                                    region.x, region.y, AllPlanes))
            return shared;
        socketImage = XGetImage(display, DefaultRootWindow(display), region.x, region.y,
                                static_cast<unsigned>(region.width),
                                static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
        return socketImage;
    }

  private:
    bool Shared(Display* display, const ScreenRegion& region)
    {
        if (shared != nullptr && shared->width == region.width && shared->height == region.height)
            return true;
        Release();
        if (failed || !XShmQueryExtension(display))
            return false;
        const int screen = DefaultScreen(display);
        shared = XShmCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                 nullptr, &segment, static_cast<unsigned>(region.width),
                                 static_cast<unsigned>(region.height));
        if (shared != nullptr) {
            segment.shmid =
                shmget(IPC_PRIVATE, static_cast<size_t>(shared->bytes_per_line) * shared->height,
                       IPC_CREAT | 0600);
            void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : nullptr;
            if (address != reinterpret_cast<void*>(-1) && address != nullptr) {
                segment.shmaddr = shared->data = static_cast<char*>(address);
                segment.readOnly = False;
                if (XShmAttach(display, &segment)) {
                    XSync(display, False);
                    attached = display;
                }
            }
            // Gone once both sides let it go (or at once, when it could not be shared).
            if (segment.shmid >= 0)
                shmctl(segment.shmid, IPC_RMID, nullptr);
            if (attached != nullptr)
                return true;
        }
        failed = true;
        Release();
        return false;
    }

    void Release()
    {
        if (attached != nullptr)
            XShmDetach(attached, &segment);
        attached = nullptr;
        if (segment.shmaddr != nullptr)
            shmdt(segment.shmaddr);
        segment = XShmSegmentInfo{0, -1, nullptr, False};
        if (shared != nullptr) {
            shared->data = nullptr;
            XDestroyImage(shared);
        }
        shared = nullptr;
        if (socketImage != nullptr)
            XDestroyImage(socketImage);
        socketImage = nullptr;
    }

    XShmSegmentInfo segment{0, -1, nullptr, False};
    XImage* shared = nullptr;
    XImage* socketImage = nullptr;
    Display* attached = nullptr;
    bool failed = false;
};

// A cheap fingerprint of the region's pixels.
unsigned long long Fingerprint(Display* display, const ScreenRegion& region)
{
    static RegionGrab grab;
    const XImage* image = grab.Take(display, region);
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
    return hash;
}

// The region's pixels, four bytes each.
std::vector<unsigned int> Pixels(Display* display, const ScreenRegion& region)
{
    std::vector<unsigned int> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), region.x, region.y,
                              static_cast<unsigned>(region.width),
                              static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<size_t>(region.width) * region.height);
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            pixels.push_back(static_cast<unsigned int>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

// The share of pixels where a and b differ by more than tolerance in a colour channel.
double DifferingShare(const std::vector<unsigned int>& a, const std::vector<unsigned int>& b,
                      int tolerance = 0)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool differs = false;
        for (int shift = 0; shift < 24; shift += 8) {
            const int x = static_cast<int>((a[i] >> shift) & 0xFF);
            const int y = static_cast<int>((b[i] >> shift) & 0xFF);
            differs = differs || std::abs(x - y) > tolerance;
        }
        differing += differs;
    }
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

// The processor time (clock ticks) of every process in the process group group.
long long GroupTicks(pid_t group)
{
    long long ticks = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The command name in parentheses may hold spaces: fields count from after it.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        long long value[13] = {};
        // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
        for (long long& v : value) {
            if (!(fields >> field))
                break;
            v = field.size() == 1 && !std::isdigit(static_cast<unsigned char>(field[0]))
                    ? 0
                    : std::atoll(field.c_str());
        }
        if (value[2] == group)
            ticks += value[11] + value[12];
    }
    return ticks;
}

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Whether the processes of group took more than a twentieth of a core since the last look.
class GroupActivity
{
  public:
    explicit GroupActivity(pid_t group) : m_group(group), m_ticks(GroupTicks(group)) {}
    bool Busy()
    {
        const Clock::time_point now = Clock::now();
        const long long ticks = GroupTicks(m_group);
        const double ms = (ticks - m_ticks) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
        const bool busy = ms > 0.05 * Ms(m_looked, now);
        m_ticks = ticks;
        m_looked = now;
        return busy;
    }

  private:
    pid_t m_group;
    long long m_ticks;
    Clock::time_point m_looked = Clock::now();
};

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

// The share of the region a given picture without the model must still match where the model
// is shown: the background around it.
constexpr double kBackground = 0.4;
// How far a colour channel of a given picture may be from the screen's and count as the same.
constexpr int kSameColour = 16;

// The region's pixels kept in or read from a file (raw, four bytes each); empty when unread.
void KeepPixels(const std::string& path, const std::vector<unsigned int>& pixels)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(pixels.data(), sizeof(unsigned int), pixels.size(), file);
        std::fclose(file);
    }
}

std::vector<unsigned int> ReadPixels(const std::string& path, const ScreenRegion& region)
{
    std::vector<unsigned int> pixels(static_cast<size_t>(region.width) * region.height);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    const size_t read = std::fread(pixels.data(), sizeof(unsigned int), pixels.size(), file);
    std::fclose(file);
    if (read != pixels.size())
        pixels.clear();
    return pixels;
}

int Launch(Display* display, const ScreenRegion& region, int quietMs, int timeoutMs, double share,
           const std::string& keepStill, const std::string& stillFile, char** command)
{
    const ScreenRegion screen{0, 0, DisplayWidth(display, DefaultScreen(display)),
                              DisplayHeight(display, DefaultScreen(display))};
    const unsigned long long before = Fingerprint(display, screen);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execvp(command[0], command);
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    Clock::time_point first{};
    Clock::time_point last{};
    Clock::time_point shown{};
    unsigned long long previous = before;
    bool changed = false;
    // The picture without the model: given, or the region's first still picture.
    std::vector<unsigned int> still;
    if (!stillFile.empty()) {
        still = ReadPixels(stillFile, region);
        if (still.empty()) {
            std::fprintf(stderr, "window_settle: no still picture in %s\n", stillFile.c_str());
            return 2;
        }
    }
    GroupActivity activity(pid);
    Clock::time_point busy = start; // the last time the processes took processor time
    Clock::time_point ticksLooked = start;
    while (Ms(start, Clock::now()) < timeoutMs) {
        const unsigned long long now = Fingerprint(display, screen);
        const Clock::time_point when = Clock::now();
        if (Ms(ticksLooked, when) >= 100) {
            if (activity.Busy())
                busy = when;
            ticksLooked = when;
        }
        if (now != previous) {
            if (!changed)
                first = when;
            changed = true;
            last = when;
            previous = now;
            if (!still.empty() && shown == Clock::time_point{}) {
                // With a given picture, the model's shows the background around it too: a
                // window not yet painted differs everywhere. The background as drawn with a
                // model may differ from the empty view's by a level or two.
                const double differing = DifferingShare(Pixels(display, region), still,
                                                        stillFile.empty() ? 0 : kSameColour);
                if (differing >= share && (stillFile.empty() || differing <= 1.0 - kBackground))
                    shown = when;
            }
        } else if (changed && still.empty() && Ms(last, when) >= 200) {
            still = Pixels(display, region);
        } else if (changed && Ms(last, when) >= quietMs && Ms(busy, when) >= quietMs) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    if (!keepStill.empty())
        KeepPixels(keepStill, Pixels(display, region));
    std::printf(
        "first_change_ms=%.0f shown_ms=%.0f settled_ms=%.0f\n", changed ? Ms(start, first) : -1.0,
        shown != Clock::time_point{} ? Ms(start, shown) : -1.0, changed ? Ms(start, last) : -1.0);
    std::fflush(stdout);
    CloseAllWindows(display);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return changed ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 1;
}

int Idle(Display* display, const ScreenRegion& screen, pid_t group, int quietMs, int timeoutMs)
{
    GroupActivity activity(group);
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    unsigned long long previous = Fingerprint(display, screen);
    while (Ms(start, Clock::now()) < timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const unsigned long long now = Fingerprint(display, screen);
        if (activity.Busy() || now != previous)
            last = Clock::now();
        previous = now;
        if (Ms(last, Clock::now()) >= quietMs)
            break;
    }
    std::printf("idle_ms=%.0f\n", Ms(start, last));
    return 0;
}

int Frames(Display* display, const ScreenRegion& region, double seconds)
{
    std::set<unsigned long long> seen;
    unsigned long long previous = Fingerprint(display, region);
    seen.insert(previous); // the picture on show at the start is not one of those counted
    const Clock::time_point start = Clock::now();
    int frames = 0;
    while (Ms(start, Clock::now()) < seconds * 1000.0) {
        const unsigned long long now = Fingerprint(display, region);
        if (now == previous && seen.insert(now).second)
            ++frames;
        previous = now;
        // Often enough to see a picture shown for 1/60 s twice; each look copies the region
        // from the server, which takes the viewer's cores.
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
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
    double share = 0.25;
    pid_t group = 0;
    int timeoutMs = 60000;
    double seconds = 5.0;
    std::string keepStill, stillFile;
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
        else if (arg == "--group")
            group = static_cast<pid_t>(std::atol(argv[++i]));
        else if (arg == "--share")
            share = std::atof(argv[++i]);
        else if (arg == "--keep-still")
            keepStill = argv[++i];
        else if (arg == "--still")
            stillFile = argv[++i];
        else if (arg == "--seconds")
            seconds = std::atof(argv[++i]);
        else if (arg == "--region")
            std::sscanf(argv[++i], "%d,%d,%d,%d", &region.x, &region.y, &region.width,
                        &region.height);
    }
    if (mode == "launch" && i < argc)
        return Launch(display, region, quietMs, timeoutMs, share, keepStill, stillFile, argv + i);
    if (mode == "idle" && group > 0)
        return Idle(display, region, group, quietMs, timeoutMs);
    if (mode == "frames")
        return Frames(display, region, seconds);
    std::fputs("window_settle: bad arguments\n", stderr);
    return 2;
}
