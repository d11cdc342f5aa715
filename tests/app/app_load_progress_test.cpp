// A long load shows its progress and can be cancelled: cancelled in the middle, the document,
// the title, the recent files and the picture stay exactly as they were.
#include "AppTestSupport.h"

#include "app/ModelLoadProgress.h"
#include "app/ModelPrefetch.h"
#include "app/Resource.h"
#include "platform/sys/LittleEndian.h"
#include "scene/COPGLFace.h"

#include <wx/progdlg.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace apptest;

namespace
{

// Far more than half a second of reading and welding: a strip of triangles whose neighbours
// share corners.
constexpr int kBigFacets = 3000000;

void WriteBigStrip(const std::string& path)
{
    std::string bytes(84 + 50 * static_cast<size_t>(kBigFacets), '\0');
    const uint32_t count = kBigFacets;
    std::memcpy(&bytes[80], &count, 4); // the test machines are little-endian like the format
    for (int i = 0; i < kBigFacets; ++i) {
        const float x = static_cast<float>(i);
        const float record[12] = {0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 1, 0};
        std::memcpy(&bytes[84 + 50 * static_cast<size_t>(i)], record, sizeof record);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// Presses the dialog's cancel button as a click does.
void PressCancel(wxDialog& dialog)
{
    wxWindow* button = dialog.FindWindow(wxID_CANCEL);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), wxString::FromUTF8("キャンセル"));
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

} // namespace

class LoadProgress : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // The dialog is what these tests look at: no coarse picture takes its place.
        previewFrom = ModelPrefetch::SetPreviewFrom(std::numeric_limits<long long>::max());
    }

    void TearDown() override
    {
        ViewerTest::TearDown();
        ModelPrefetch::SetPreviewFrom(previewFrom);
    }

    void StartOnBracket()
    {
        bracket = CopyExample(dir, "bracket_binary.stl", "bracket.stl");
        big = dir.File("big.stl");
        WriteBigStrip(big);
        ASSERT_TRUE(Start({bracket}));
        ASSERT_TRUE(WaitForFirstFrame());
        view->m_render.faceList.elements[0]->tag = kMarker;
        title = frame->GetTitle();
        PumpPending();
        shown = WindowPixels(*view->GetCanvas(), &width, &height);
    }

    static constexpr int kMarker = 4711;
    long long previewFrom = 0;
    std::string bracket;
    std::string big;
    wxString title;
    std::vector<unsigned char> shown;
    int width = 0;
    int height = 0;
};

TEST_F(LoadProgress, CancelInTheMiddleLeavesEverythingAsItWas)
{
    StartOnBracket();
    struct Case {
        const char* how;
        int way; // 0 open, 1 preview
    };
    for (const Case& c : {Case{"open", 0}, Case{"preview", 1}}) {
        SCOPED_TRACE(c.how);
        int pressed = -1;
        prompts.progressStages.clear();
        prompts.onProgress = [&](wxDialog& dialog, int stage) {
            if (pressed < 0) {
                pressed = stage;
                PressCancel(dialog);
            }
        };
        if (c.way == 0) {
            prompts.openAnswers.push_back(wxString::FromUTF8(big));
            Command(ID_FILE_OPEN);
        } else {
            // The file on show became big on disk; the preview reads it (not followed here,
            // so that only the preview reads it).
            Command(ID_VIEW_AUTO_RELOAD);
            std::filesystem::copy_file(big, bracket,
                                       std::filesystem::copy_options::overwrite_existing);
            Command(ID_VIEW_PREVIEW);
        }
        ASSERT_GE(pressed, 0) << "the dialog showed";
        EXPECT_LT(pressed, 2) << "cancelled before the scene";
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(manager->GetHistoryFile(0), wxString::FromUTF8(bracket));
        EXPECT_TRUE(prompts.messages.empty());
        ASSERT_EQ(view->m_render.faceList.count(), 1);
        EXPECT_EQ(view->m_render.faceList.elements[0]->tag, kMarker) << "the same scene";
        // The window repaints once the dialog over it has gone.
        int w = 0;
        int h = 0;
        EXPECT_TRUE(PumpUntil([&] { return WindowPixels(*view->GetCanvas(), &w, &h) == shown; },
                              std::chrono::seconds(5)))
            << "the same picture";
    }
}

TEST_F(LoadProgress, AReadBegunBeforeTheOpenCountsItsTimeFromItsStart)
{
    // The file named on the command line is read while the window is made: by the time the
    // document waits for it, the load may long have run past the moment its dialog is due, and
    // the dialog then comes at once rather than half a second later. The read is held before
    // its weld, so that it cannot end first.
    StartOnBracket();
    ModelPrefetch::HoldWeldAfterPreview(true);
    ModelPrefetch::Start(big);
    ASSERT_TRUE(PumpUntil([] {
        return std::chrono::steady_clock::now() >=
               ModelPrefetch::StartedAt() + CModelLoadProgress::kShowAfter;
    }));
    std::chrono::steady_clock::time_point shownAt{};
    prompts.onProgress = [&shownAt](wxDialog& dialog, int) {
        if (shownAt == std::chrono::steady_clock::time_point{}) {
            shownAt = std::chrono::steady_clock::now();
            PressCancel(dialog);
        }
    };
    const auto openedAt = std::chrono::steady_clock::now();
    const bool opened = doc->OnOpenDocument(wxString::FromUTF8(big));
    ModelPrefetch::HoldWeldAfterPreview(false);
    EXPECT_FALSE(opened);
    ASSERT_NE(shownAt, std::chrono::steady_clock::time_point{}) << "the dialog showed";
    EXPECT_LT(shownAt - openedAt, CModelLoadProgress::kShowAfter * 4 / 5);
    EXPECT_EQ(frame->GetTitle(), title);
}

TEST_F(LoadProgress, ALongLoadShowsItsStagesAndEndsWithTheModel)
{
    StartOnBracket();
    prompts.openAnswers.push_back(wxString::FromUTF8(big));
    Command(ID_FILE_OPEN);
    ASSERT_FALSE(prompts.progressStages.empty()) << "the dialog showed";
    EXPECT_TRUE(std::is_sorted(prompts.progressStages.begin(), prompts.progressStages.end()));
    EXPECT_EQ(prompts.progressStages.back(), 2) << "the scene comes last";
    EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(big));
    EXPECT_EQ(frame->GetTitle(), "big.stl - Triglance");
    ASSERT_EQ(view->m_render.faceList.count(), 1);
    EXPECT_EQ(
        static_cast<COPGLFace*>(view->m_render.faceList.elements[0].get())->mesh->FacetCount(),
        kBigFacets);
    // The dialog is gone with the load.
    EXPECT_TRUE(PumpUntil([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxGenericProgressDialog*>(window) != nullptr && window->IsShown())
                return false;
        return true;
    }));
}

namespace
{

// The top-level X window the view's window sits in (no window manager reparents it here).
Window TopLevelOf(Window window)
{
    Display* display = wxGetX11Display();
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

// Asks the window to close as a window manager does.
void SendClose(Window window)
{
    Display* display = wxGetX11Display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

TEST_F(LoadProgress, AWindowCloseDuringALoadCancelsItAndCloses)
{
    StartOnBracket();
    const Window top = TopLevelOf(static_cast<Window>(view->GetCanvas()->GetXWindow()));
    ASSERT_NE(top, 0u);
    bool sent = false;
    prompts.onProgress = [&](wxDialog&, int) {
        if (!sent) {
            sent = true;
            SendClose(top);
        }
    };
    prompts.openAnswers.push_back(wxString::FromUTF8(big));
    Command(ID_FILE_OPEN);
    ASSERT_TRUE(sent) << "the dialog showed";
    // Cancelled: the model and the path as they were, until the frame closes.
    if (!wxTopLevelWindows.empty()) {
        EXPECT_EQ(doc->m_strFilePath, wxString::FromUTF8(bracket));
        EXPECT_EQ(view->m_render.faceList.elements[0]->tag, kMarker);
    }
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
    running = false;
    App().ExitInstance();
    // Closed the usual way: the workspace was kept.
    EXPECT_EQ(StoreValue("Recent File List", "File1"), bracket);
}

TEST_F(LoadProgress, TheViewShowsItsPictureWhileALoadRuns)
{
    StartOnBracket();
    const Window window = static_cast<Window>(view->GetCanvas()->GetXWindow());
    Display* display = wxGetX11Display();
    int calls = 0;
    bool restored = false;
    prompts.onProgress = [&](wxDialog& dialog, int) {
        ++calls;
        if (calls == 1) {
            // What a dialog closing over the view leaves behind, and the expose it brings.
            XSetForeground(display, DefaultGC(display, DefaultScreen(display)),
                           BlackPixel(display, DefaultScreen(display)));
            XFillRectangle(display, window, DefaultGC(display, DefaultScreen(display)), 0, 0,
                           static_cast<unsigned>(width), static_cast<unsigned>(height));
            XClearArea(display, window, 0, 0, 0, 0, True);
            XFlush(display);
            return;
        }
        if (restored)
            return;
        // The dialog lies over part of the view: only the rest is compared.
        const wxRect canvas = view->GetCanvas()->GetScreenRect();
        const wxRect over = dialog.GetScreenRect();
        int w = 0;
        int h = 0;
        const auto now = WindowPixels(*view->GetCanvas(), &w, &h);
        if (w != width || h != height)
            return;
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!over.Contains(canvas.GetLeftTop() + wxPoint(x, y)) &&
                    PixelAt(now, w, x, y) != PixelAt(shown, w, x, y))
                    ++differing;
        restored = differing == 0;
    };
    prompts.openAnswers.push_back(wxString::FromUTF8(big));
    Command(ID_FILE_OPEN);
    ASSERT_GT(calls, 1) << "the dialog showed";
    EXPECT_TRUE(restored) << "the picture came back while the model was read";
}
