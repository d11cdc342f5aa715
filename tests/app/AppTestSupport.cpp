/*
 * Implements the helpers for the viewer's in-process tests. Event pumping drives the wx loop until
 * a condition holds. X11 reads of a drawable turn the shown window, or a rectangle of the root
 * window, into RGB bytes. Synthetic mouse and wheel events go straight to the canvas's handler,
 * and example copies or a generated sphere STL give the viewer something to open.
 * ViewerTest::SetUp points the settings store at the scratch directory and installs the scripted
 * prompts; Start then caches the frame, manager, document and view, and Stop, which TearDown
 * always calls, ends the instance and clears them.
 */
#include "AppTestSupport.h"

#include "platform/ProfileStore.h"
#include "platform/sys/LittleEndian.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace apptest
{

void PumpPending()
{
    // Yield with true returns without complaint when already inside a yield, so helpers may pump
    // from within event handlers.
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is checked before any pumping, so one that already holds returns true at once;
    // otherwise each round pumps and then sleeps 2 ms until the deadline passes.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

namespace
{

// The pixels of a drawable's rectangle as RGB, top row first.
std::vector<unsigned char> GrabPixels(Drawable drawable, int x, int y, int width, int height)
{
    if (drawable == 0 || width <= 0 || height <= 0)
        return {};
    Display* display = wxGetX11Display();
    // The sync makes the server finish drawing requests already sent before the image is read.
    XSync(display, False);
    XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            unsigned char* p = rgb.data() + (static_cast<size_t>(row) * width + column) * 3;
            // Each channel is masked and shifted into one byte: red from bits 16 to 23, green from
            // bits 8 to 15, blue from bits 0 to 7.
            p[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            p[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            p[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    return rgb;
}

} // namespace

std::vector<unsigned char> WindowPixels(WxGLCanvasPort& canvas, int* width, int* height)
{
    const wxSize size = ShownWindowSize(canvas);
    *width = size.GetWidth();
    *height = size.GetHeight();
    // The size comes from the X window itself, so the read never asks for more than the window
    // holds.
    return GrabPixels(static_cast<Window>(canvas.GetXWindow()), 0, 0, *width, *height);
}

wxSize ShownWindowSize(WxGLCanvasPort& canvas)
{
    // The toolkit reports a new size before the X window has it; reading more than the
    // window holds is an X error that ends the program.
    const auto window = static_cast<Window>(canvas.GetXWindow());
    if (window == 0)
        return {0, 0};
    Display* display = wxGetX11Display();
    // Flushes pending requests so the attributes include resizes already sent.
    XSync(display, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {0, 0};
    return {attributes.width, attributes.height};
}

std::vector<unsigned char> ScreenPixels(const wxRect& rect)
{
    Display* display = wxGetX11Display();
    return GrabPixels(DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height);
}

Rgb PixelAt(const std::vector<unsigned char>& rgb, int width, int x, int y)
{
    // Bytes are row-major with three per pixel; for example, width 10, x 2, y 1 gives offset (1 *
    // 10 + 2) * 3 = 36.
    const unsigned char* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    // The tolerance is inclusive on each channel, so (10, 10, 10) and (13, 7, 10) are near at
    // tolerance 3.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

void SendMouse(WxGLCanvasPort& canvas, wxEventType type, wxPoint at, int held, bool shift)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    // Comparing with each button constant sets at most one of the two flags; held 0 sets neither.
    event.m_leftDown = held == wxMOUSE_BTN_LEFT;
    event.m_middleDown = held == wxMOUSE_BTN_MIDDLE;
    event.m_shiftDown = shift;
    event.SetEventObject(&canvas);
    // The event is handled synchronously by the canvas's own handler, so its effect is visible
    // when this returns.
    canvas.GetEventHandler()->ProcessEvent(event);
}

void SendWheel(WxGLCanvasPort& canvas, wxPoint at, int notches)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetPosition(at);
    // One notch is one wheel delta of 120, so -2 notches give a rotation of -240.
    event.m_wheelRotation = 120 * notches;
    event.m_wheelDelta = 120;
    event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    event.SetEventObject(&canvas);
    canvas.GetEventHandler()->ProcessEvent(event);
}

std::string ExamplePath(const std::string& example)
{
    return std::string(TRIGLANCE_SOURCE_DIR) + "/examples/" + example;
}

std::string CopyExample(const TempDir& dir, const std::string& example, const std::string& as)
{
    const std::string target = dir.File(as);
    std::filesystem::copy_file(ExamplePath(example), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string WriteSphereStl(const std::string& path, int slices, int stacks)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    // Rows at the poles give one facet per slice and the rest give two; with slices 4 and stacks 3
    // that is 4 + 8 + 4 = 16 = 2 * 4 * 2.
    const std::uint32_t facets = 2u * slices * (stacks - 1);
    // The 80-byte header stays zero and is followed by the little-endian facet count.
    unsigned char header[84] = {};
    WriteLittleEndianUInt32(header + 80, facets);
    std::fwrite(header, 1, sizeof header, file);
    const auto point = [&](int i, int j, float out[3]) {
        // theta runs from 0 at the top pole (z = 100) to pi at the bottom; j % slices closes the
        // seam, so j == slices gives the same point as j == 0.
        const double theta = M_PI * i / stacks, phi = 2 * M_PI * (j % slices) / slices;
        out[0] = static_cast<float>(100 * std::sin(theta) * std::cos(phi));
        out[1] = static_cast<float>(100 * std::sin(theta) * std::sin(phi));
        out[2] = static_cast<float>(100 * std::cos(theta));
    };
    const auto facet = [&](const float* a, const float* b, const float* c) {
        // Each 50-byte record leaves the normal (bytes 0 to 11) and the 2 attribute bytes zero;
        // the three corners go from byte 12 on.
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
            // At i == 0 both a and c are the top pole, and at i == stacks - 1 both b and d are the
            // bottom pole, so those triangles would be degenerate and are skipped.
            if (i > 0)
                facet(a, b, c);
            if (i < stacks - 1)
                facet(c, b, d);
        }
    std::fclose(file);
    return path;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ViewerTest::SetUp()
{
    ASSERT_FALSE(dir.path.empty());
    // The variable is set before Start so the viewer opens its settings in the scratch directory,
    // and ScopedEnv restores it when the fixture goes.
    config = std::make_unique<ScopedEnv>("TRIGLANCE_CONFIG", dir.File("store.conf").c_str());
    SetPrompts(&prompts);
}

void ViewerTest::TearDown()
{
    // Stopping runs while the scripted prompts are still installed, so anything asked during
    // shutdown is answered from the script.
    Stop();
    SetPrompts(nullptr);
}

bool ViewerTest::Start(const std::vector<std::string>& args)
{
    const bool started = App().InitInstance(args);
    if (!started) {
        // The frame was destroyed; let it go before the manager does.
        PumpUntil([] { return wxTopLevelWindows.empty(); });
        App().ExitInstance();
        return false;
    }
    // running is set only on success, so Stop does nothing after a failed start; true needs all
    // four objects found.
    running = true;
    manager = App().GetDocManager();
    frame = App().GetMainFrame();
    doc = manager->GetTriglanceDocument();
    view = doc != nullptr ? doc->GetRenderView() : nullptr;
    return frame != nullptr && doc != nullptr && view != nullptr;
}

bool ViewerTest::WaitForFirstFrame()
{
    return PumpUntil([this] {
        // Needs a successful Start, since view is used as is; waits until the canvas is on screen
        // and has swapped at least once.
        return view->GetCanvas()->IsShownOnScreen() && view->GetCanvas()->SwapCount() > 0;
    });
}

void ViewerTest::Stop()
{
    if (!running)
        return;
    // Cleared first so a second call, such as TearDown's after a test's own Stop, returns at once.
    running = false;
    // Close(true) forces the close, so no handler can veto it.
    frame->Close(true);
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    App().ExitInstance();
    frame = nullptr;
    manager = nullptr;
    doc = nullptr;
    view = nullptr;
}

void ViewerTest::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

bool ViewerTest::Checked(int id)
{
    wxUpdateUIEvent query(id);
    query.SetEventObject(frame);
    frame->ProcessWindowEvent(query);
    // True only when some handler set the check state and checked it; a command nobody handles
    // reads as unchecked.
    return query.GetSetChecked() && query.GetChecked();
}

std::string ViewerTest::StoreValue(const std::string& section, const std::string& entry)
{
    return ProfileStore().GetProfileString(section, entry, "<none>");
}

void ShownBracketTest::SetUp()
{
    ViewerTest::SetUp();
    // The example is copied into the scratch directory under a new name, so the test never touches
    // the file in the source tree.
    model = CopyExample(dir, "bracket_binary.stl", "bracket.stl");
    ASSERT_TRUE(Start({model}));
    ASSERT_TRUE(WaitForFirstFrame());
    shown = WindowPixels(*view->GetCanvas(), &width, &height);
    ASSERT_FALSE(shown.empty());
}

} // namespace apptest
