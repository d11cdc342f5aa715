// A big file's coarse picture before the weld: it stands in for the model while the file is
// welded, the whole model follows it (standing as a new file does when the picture had no
// facets), and Esc cancels the load with the model, title and orientation from before it back
// on show.
#include "AppTestSupport.h"

#include "app/ModelPrefetch.h"
#include "render/FramePlanner.h"
#include "render/RotationMath.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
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

// Two tufts of 250 small separate facets each, 1,000 units apart: on the coarse picture's grid
// each tuft lies in one cell, so the picture has no facet.
constexpr int kTuftFacets = 500;

void WriteTufts(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    const char header[80] = "two tufts";
    out.write(header, sizeof header);
    const std::uint32_t count = kTuftFacets;
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (int f = 0; f < kTuftFacets; ++f) {
        const float base = f < kTuftFacets / 2 ? 0.0f : 1000.0f;
        const float z = base + 0.002f * static_cast<float>(f % (kTuftFacets / 2));
        const float record[12] = {0,    0, 1,    base,         base, z, base + 0.01f,
                                  base, z, base, base + 0.01f, z};
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        out.write("\0\0", 2);
    }
}

} // namespace

TEST_F(LoadPreview, ACoarsePictureStandsInWhileTheFileIsWeldedAndTheModelFollows)
{
    const long previewFrames = view->GetPreviewFrameCount();
    EXPECT_TRUE(doc->OnOpenDocument(wxString::FromUTF8(big)));
    EXPECT_GT(view->GetPreviewFrameCount(), previewFrames) << "no coarse picture was drawn";
    EXPECT_FALSE(view->ShowsPreview());
    EXPECT_EQ(view->SceneFacets(), 2 * 1200 * 500);
}

TEST(LoadPreviewCopy, IsTheCopyTheModelFirstTurnsWith)
{
    // The picture before the weld is drawn as fast as a frame of the model turning: it is the
    // copy those frames start from (the finest one the first guess of a frame's cost allows),
    // and one of the copies the welded model turns with.
    TempDir dir{"triglance-preview"};
    const std::string big = WriteSphereStl(dir.File("big.stl"), 1200, 501);
    ASSERT_FALSE(big.empty());
    ModelPrefetch::Start(big);
    std::shared_ptr<const LoadedModel> preview;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(preview = ModelPrefetch::TakePreview()) && std::chrono::steady_clock::now() < deadline)
        ModelPrefetch::WaitFor(std::chrono::milliseconds(10));
    ASSERT_NE(preview, nullptr);
    ModelPrefetch::PreviewShown();
    const ModelPrefetch::Model model = ModelPrefetch::Take(big);
    ASSERT_NE(model.model, nullptr);
    const auto& copies = model.model->coarse;
    FramePlanner planner([](std::uint64_t) {});
    planner.SetModel(copies, model.model->FacetCount(), model.model->mesh.get());
    ASSERT_GE(planner.CoarseLevel(), 0);
    EXPECT_EQ(preview->mesh.get(), copies[static_cast<std::size_t>(planner.CoarseLevel())].get());
    EXPECT_LE(preview->mesh->FacetCount(), FramePlanner::FirstCoarseFacets());
}

TEST(LoadPreviewCopy, AWaitForTheReadEndsAsSoonAsThePictureIsThere)
{
    // The window waits for the read in short steps; a coarse picture wakes the wait at once
    // rather than at the step's end. The weld is held back (half a minute) until the load is
    // cancelled, so only the picture can end this wait of a minute.
    TempDir dir{"triglance-preview"};
    const std::string big = WriteSphereStl(dir.File("big.stl"), 1200, 501);
    ASSERT_FALSE(big.empty());
    ModelPrefetch::HoldWeldAfterPreview(true);
    ModelPrefetch::Start(big);
    const auto start = std::chrono::steady_clock::now();
    const bool ended = ModelPrefetch::WaitFor(std::chrono::minutes(1));
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::shared_ptr<const LoadedModel> preview = ModelPrefetch::TakePreview();
    ModelPrefetch::Cancel();
    ModelPrefetch::HoldWeldAfterPreview(false);
    ModelPrefetch::Discard();
    EXPECT_FALSE(ended);
    EXPECT_NE(preview, nullptr);
    EXPECT_LT(waited, std::chrono::seconds(25));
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

TEST_F(LoadPreview, AfterACoarsePictureWithoutFacetsTheModelStandsAsANewFileDoes)
{
    const std::string tufts = dir.File("tufts.stl");
    WriteTufts(tufts);
    // The bracket turned away from how a file stands at first.
    double turn[9];
    RotationZ(1.0, turn);
    MultiplyMatrix3(view->m_render.viewInfo.rotation, turn, view->m_render.viewInfo.rotation);
    const long long previewFrom = ModelPrefetch::SetPreviewFrom(1);
    const long previewFrames = view->GetPreviewFrameCount();
    EXPECT_TRUE(doc->OnOpenDocument(wxString::FromUTF8(tufts)));
    ModelPrefetch::SetPreviewFrom(previewFrom);
    EXPECT_GT(view->GetPreviewFrameCount(), previewFrames) << "no coarse picture was drawn";
    EXPECT_EQ(view->SceneFacets(), kTuftFacets);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(view->m_render.viewInfo.rotation[i], before[i], 1e-12) << i;
}
