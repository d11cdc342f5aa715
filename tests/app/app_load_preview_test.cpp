// A big file's coarse picture before the weld: it stands in for the model while the file is
// welded, the whole model follows it, and Esc cancels the load with the model, title and
// orientation from before it back on show.
#include "AppTestSupport.h"

#include "app/ModelPrefetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

using namespace apptest;

namespace
{

class LoadPreview : public ViewerTest
{
  protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // 1,200,000 facets: big enough for a picture before the weld.
        big = WriteSphereStl(dir.File("big.stl"), 1200, 501);
        ASSERT_FALSE(big.empty());
        ASSERT_TRUE(Start({ExamplePath("bracket_binary.stl")}));
        ASSERT_TRUE(WaitForFirstFrame());
        std::copy(std::begin(view->m_render.viewInfo.rotation),
                  std::end(view->m_render.viewInfo.rotation), before);
    }

    std::string big;
    double before[9] = {};
};

} // namespace

TEST_F(LoadPreview, ACoarsePictureStandsInWhileTheFileIsWeldedAndTheModelFollows)
{
    const long previewFrames = view->GetPreviewFrameCount();
    EXPECT_TRUE(doc->OnOpenDocument(wxString::FromUTF8(big)));
    EXPECT_GT(view->GetPreviewFrameCount(), previewFrames) << "no coarse picture was drawn";
    EXPECT_FALSE(view->ShowsPreview());
    EXPECT_EQ(view->SceneFacets(), 2 * 1200 * 500);
}

TEST_F(LoadPreview, EscDuringTheLoadCancelsItAndTheModelBeforeComesBack)
{
    const int bracketFacets = view->SceneFacets();
    const wxString title = frame->GetTitle();
    // Esc pressed on the keyboard (through the X server), over and over from another thread
    // until the load gives up: the keys wait in the server's queue until the coarse picture's
    // wait looks at input.
    frame->Raise();
    const wxPoint inside = view->GetCanvas()->GetScreenRect().GetPosition() + wxPoint(40, 40);
    const std::string move =
        "xdotool mousemove --sync " + std::to_string(inside.x) + " " + std::to_string(inside.y);
    ASSERT_EQ(std::system(move.c_str()), 0);
    PumpPending();
    std::atomic<bool> loading{true};
    const long previewFrames = view->GetPreviewFrameCount();
    // The keys start once the coarse picture is on show: before it, a progress dialog on a
    // busy machine would take them.
    std::thread keyboard([this, &loading, previewFrames] {
        while (loading && view->GetPreviewFrameCount() == previewFrames)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (loading) {
            if (std::system("xdotool key Escape") != 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // However busy the machine, the weld cannot end before a key came through.
    ModelPrefetch::HoldWeldAfterPreview(true);
    const bool opened = doc->OnOpenDocument(wxString::FromUTF8(big));
    ModelPrefetch::HoldWeldAfterPreview(false);
    loading = false;
    keyboard.join();
    EXPECT_FALSE(opened);
    EXPECT_GT(view->GetPreviewFrameCount(), previewFrames) << "no coarse picture was drawn";
    EXPECT_FALSE(view->ShowsPreview());
    EXPECT_EQ(view->SceneFacets(), bracketFacets);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before),
                           std::begin(view->m_render.viewInfo.rotation)));
    EXPECT_EQ(frame->GetTitle(), title);
    EXPECT_TRUE(prompts.messages.empty());
}
