// What the viewer tells of its model: the pane's group "モデル情報" for a cube of side 20 while
// its figures are worked out and after, and for cubes with something wrong; and the View menu's
// two switches of the lines over the model's edges, off at first, kept in the store, and drawn
// in the window and the copy while on.
#include "AppTestSupport.h"
#include "MeshSupport.h"

#include "app/LoadedModel.h"
#include "app/ModelFindings.h"
#include "app/Resource.h"
#include "app/pane/CMFCPropertyGridCtrl2.h"
#include "app/pane/CPropertiesWnd.h"
#include "render/COPGLImageData.h"
#include "render/EdgeOverlay.h"
#include "stl/StlTestFiles.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sched.h>

#include <wx/propgrid/propgrid.h>

using namespace apptest;

namespace
{

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

// A cube of side 20 from the origin as binary STL facets, wound anticlockwise seen from
// outside, each with the normal of its winding; corner k at (k & 1, k & 2, k & 4) times 20.
std::vector<stltest::Triangle> Cube(float x = 0, float y = 0)
{
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::vector<stltest::Triangle> triangles;
    for (const auto& f : faces) {
        stltest::Triangle t{};
        for (int c = 0; c < 3; ++c) {
            t.corners[c][0] = x + ((f[c] & 1) ? 20.0f : 0.0f);
            t.corners[c][1] = y + ((f[c] & 2) ? 20.0f : 0.0f);
            t.corners[c][2] = (f[c] & 4) ? 20.0f : 0.0f;
        }
        const float* a = t.corners[0];
        const float* b = t.corners[1];
        const float* d = t.corners[2];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                            u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k)
            t.normal[k] = n[k] / 400.0f;
        triangles.push_back(t);
    }
    return triangles;
}

// The cube with its second facet (half of its z = 0 face) left out.
std::vector<stltest::Triangle> CubeWithAHole()
{
    std::vector<stltest::Triangle> cube = Cube();
    cube.erase(cube.begin() + 1);
    return cube;
}

int FlaggedPixels(const COPGLImageData& image)
{
    const unsigned char* c = EdgeOverlay::kFlaggedColor;
    int count = 0;
    for (int i = 0; i < image.width * image.height; ++i) {
        const unsigned char* p = image.pixels + 4 * static_cast<std::size_t>(i);
        count +=
            std::abs(p[0] - c[0]) <= 8 && std::abs(p[1] - c[1]) <= 8 && std::abs(p[2] - c[2]) <= 8;
    }
    return count;
}

} // namespace

class ModelInfoPane : public ViewerTest
{
  protected:
    std::string Write(const std::string& name, const std::vector<stltest::Triangle>& facets)
    {
        const std::string path = dir.File(name);
        const std::string bytes = stltest::BinaryImage(facets);
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void Open(const std::string& path)
    {
        ASSERT_TRUE(manager->OpenDocumentFile(wxString::FromUTF8(path)));
    }
    CPropertiesWnd& Pane() { return *dynamic_cast<CPropertiesWnd*>(frame->GetParameterPane()); }
    std::vector<wxString> Rows() { return Pane().GetModelInfoGroup().Texts(); }
    // Waits until the pane shows the figures worked out for the file of this name.
    bool WaitForFigures(const wxString& name)
    {
        return PumpUntil([this, &name] {
            const std::vector<wxString> rows = Rows();
            return rows.size() == 16 && rows[0] == name && !rows[7].empty() &&
                   rows[7] != U("計算中...");
        });
    }
};

TEST_F(ModelInfoPane, ShowsTheCubesFiguresOnceTheyAreWorkedOut)
{
    ASSERT_TRUE(Start());
    const std::vector<wxString> labels = Pane().GetModelInfoGroup().Labels();
    const std::vector<wxString> expectedLabels = {U("ファイル名"),
                                                  U("形式"),
                                                  U("サイズ (X, Y, Z)"),
                                                  U("最小の角 (X, Y, Z)"),
                                                  U("最大の角 (X, Y, Z)"),
                                                  U("面数"),
                                                  U("頂点数"),
                                                  U("シェル数"),
                                                  U("表面積"),
                                                  U("体積"),
                                                  U("閉じている"),
                                                  U("開いた縁"),
                                                  U("非多様体の縁"),
                                                  U("向きが不整合な縁"),
                                                  U("縮退した面"),
                                                  U("法線が逆の面")};
    EXPECT_EQ(labels, expectedLabels);
    // Nothing open: nothing to tell.
    EXPECT_EQ(Rows(), std::vector<wxString>(16));

    Open(Write("cube.stl", Cube()));
    // What the read gives is there at once; the figures, worked out afterwards, are not yet:
    // their answer comes through the event loop, which has not run since the open.
    Pane().UpdateModelInfo();
    const wxString computing = U("計算中...");
    const std::vector<wxString> atOnce = {"cube.stl",   U("バイナリ"), "20, 20, 20", "0, 0, 0",
                                          "20, 20, 20", "12",          "8",          computing,
                                          computing,    computing,     computing,    computing,
                                          computing,    computing,     computing,    computing};
    EXPECT_EQ(Rows(), atOnce);

    ASSERT_TRUE(WaitForFigures("cube.stl"));
    // Side 20: 6 faces of 400, 8000 inside; one shell, closed, nothing wrong.
    const std::vector<wxString> figures = {
        "cube.stl", U("バイナリ"), "20, 20, 20", "0, 0, 0", "20, 20, 20", "12", "8", "1",
        "2400",     "8000",        U("はい"),    "0",       "0",          "0",  "0", "0"};
    EXPECT_EQ(Rows(), figures);
    // Each row has its description.
    wxPropertyGrid* grid = Pane().GetPropertyGrid()->GetGrid();
    wxPGProperty* closed = grid->GetPropertyByLabel(U("閉じている"));
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->GetHelpString().empty());
    EXPECT_TRUE(closed->HasFlag(wxPG_PROP_READONLY));
}

TEST_F(ModelInfoPane, AModelThatIsNotClosedSaysWhatIsWrong)
{
    std::vector<stltest::Triangle> turned = Cube();
    std::swap(turned[0].corners[1], turned[0].corners[2]);
    for (float& n : turned[0].normal)
        n = -n;
    std::vector<stltest::Triangle> touching = Cube();
    for (const stltest::Triangle& t : Cube(20, 20))
        touching.push_back(t);
    struct Case {
        const char* name;
        std::vector<stltest::Triangle> facets;
        const char* volume;
        const char* closed;
        const char* counts[3]; // open, non-manifold, inconsistent
    };
    const Case cases[] = {
        {"hole.stl", CubeWithAHole(), "未定義 (開いた縁)", "いいえ: 開いた縁 3", {"3", "0", "0"}},
        {"turned.stl",
         turned,
         "未定義 (向きが不整合な縁)",
         "いいえ: 向きが不整合な縁 3",
         {"0", "0", "3"}},
        {"touching.stl",
         touching,
         "未定義 (非多様体の縁)",
         "いいえ: 非多様体の縁 1",
         {"0", "1", "0"}},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Write(c.name, c.facets));
        ASSERT_TRUE(WaitForFigures(c.name));
        const std::vector<wxString> rows = Rows();
        EXPECT_EQ(rows[0], c.name);
        EXPECT_EQ(rows[9], U(c.volume));
        EXPECT_EQ(rows[10], U(c.closed));
        EXPECT_EQ(rows[11], c.counts[0]);
        EXPECT_EQ(rows[12], c.counts[1]);
        EXPECT_EQ(rows[13], c.counts[2]);
    }
}

class EdgeSwitches : public ModelInfoPane
{
  protected:
    int FlaggedInCopy()
    {
        const std::unique_ptr<COPGLImageData> image = view->CaptureImage();
        return image ? FlaggedPixels(*image) : -1;
    }
};

TEST_F(EdgeSwitches, AreOffAtFirstAndKeptInTheStore)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Checked(ID_VIEW_OPEN_EDGES));
    EXPECT_FALSE(Checked(ID_VIEW_EDGES));
    EXPECT_FALSE(view->m_render.edgeOverlay.showFlagged);
    EXPECT_FALSE(view->m_render.edgeOverlay.showCreases);
    Command(ID_VIEW_OPEN_EDGES);
    Command(ID_VIEW_EDGES);
    EXPECT_TRUE(Checked(ID_VIEW_OPEN_EDGES));
    EXPECT_TRUE(Checked(ID_VIEW_EDGES));
    EXPECT_EQ(StoreValue("ETC", "OPENEDGES"), "1");
    EXPECT_EQ(StoreValue("ETC", "EDGES"), "1");
    Stop();

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Checked(ID_VIEW_OPEN_EDGES));
    EXPECT_TRUE(Checked(ID_VIEW_EDGES));
    Open(Write("cube.stl", Cube()));
    EXPECT_TRUE(view->m_render.edgeOverlay.showFlagged);
    EXPECT_TRUE(view->m_render.edgeOverlay.showCreases);
    Command(ID_VIEW_EDGES);
    EXPECT_FALSE(Checked(ID_VIEW_EDGES));
    EXPECT_FALSE(view->m_render.edgeOverlay.showCreases);
    EXPECT_EQ(StoreValue("ETC", "EDGES"), "0");
}

TEST_F(EdgeSwitches, TheOpenEdgesAreDrawnInTheWindowAndTheCopyWhileOn)
{
    ASSERT_TRUE(Start({Write("hole.stl", CubeWithAHole())}));
    ASSERT_TRUE(WaitForFirstFrame());
    ASSERT_TRUE(WaitForFigures("hole.stl"));
    EXPECT_EQ(FlaggedInCopy(), 0);

    Command(ID_VIEW_OPEN_EDGES);
    EXPECT_GT(FlaggedInCopy(), 20);
    // The window follows once its frame is drawn.
    EXPECT_TRUE(PumpUntil([this] {
        int w = 0, h = 0;
        const std::vector<unsigned char> rgb = WindowPixels(*view->GetCanvas(), &w, &h);
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (Near({rgb[i], rgb[i + 1], rgb[i + 2]}, {255, 0, 255}, 8))
                return true;
        return false;
    }));

    Command(ID_VIEW_OPEN_EDGES);
    EXPECT_EQ(FlaggedInCopy(), 0);
}

TEST(ModelExaminer, WorksOnlyWhereTheViewerLeavesAProcessorIdle)
{
    // The figures never take processor time from the frames or the whole picture: the
    // examiner's thread, and the threads it starts, are of the idle scheduling class.
    auto model = std::make_shared<LoadedModel>();
    model->mesh =
        MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    std::promise<std::pair<int, bool>> told;
    ModelExaminer examiner(
        [&told](std::shared_ptr<const LoadedModel>, std::shared_ptr<const ModelFindings> findings) {
            told.set_value({sched_getscheduler(0), findings && findings->figures.closed});
        });
    examiner.Start(model);
    std::future<std::pair<int, bool>> result = told.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto [policy, closed] = result.get();
    EXPECT_EQ(policy, SCHED_IDLE);
    EXPECT_TRUE(closed); // a closed tetrahedron, worked out all the same
}
