// The lines drawn over the model: a hole's edges seen through the model from the other side,
// a cube's creases as dark lines where they can be seen and nowhere else, the lines a coarse
// frame takes, and frames without the switches exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "render/COPGLImageData.h"
#include "render/EdgeOverlay.h"
#include "render_test_support.h"
#include "scene/COPGLFace.h"
#include "stl/zuMeshFigures.h"

using namespace rendertest;

namespace
{

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const Rgba kBackground = {255, 255, 255, 0};

// A cube of side 20 from the origin, every facet wound anticlockwise seen from outside; corner
// k at (k & 1, k & 2, k & 4) times the side. Seen as the renderer looks at it unturned, its
// z = 20 face is in front and its z = 0 face (the first two facets) at the back.
std::vector<int> CubeFacets()
{
    return {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 5, 0, 5, 4,
            2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
}

std::shared_ptr<const zuMesh> CubeMesh(std::vector<int> facets)
{
    std::vector<float> positions;
    for (int k = 0; k < 8; ++k)
        positions.insert(positions.end(),
                         {(k & 1) ? 20.0f : 0.0f, (k & 2) ? 20.0f : 0.0f, (k & 4) ? 20.0f : 0.0f});
    return MakeMesh(positions, facets);
}

// A renderer showing mesh, a matte blue that no line colour and no white comes near, with the
// lines of its edges.
struct Scene {
    explicit Scene(std::shared_ptr<const zuMesh> mesh)
    {
        ShowWithItsLines(render, mesh);
        render.floorAxis = 0;
        render.floorOn = 0;
        for (int i = 0; i < 3; ++i)
            render.backgroundTop[i] = render.backgroundBottom[i] = 1.0f;
    }
    std::unique_ptr<COPGLImageData> Shoot(bool flagged, bool creases)
    {
        render.edgeOverlay.showFlagged = flagged;
        render.edgeOverlay.showCreases = creases;
        return render.RenderOffscreen(kWidth, kHeight, 1.0);
    }
    COPGLRender render;
};

bool IsFlaggedColor(const Rgba& p)
{
    const unsigned char* c = EdgeOverlay::kFlaggedColor;
    return Near(p, {c[0], c[1], c[2], 0}, 8);
}

bool IsCreaseColor(const Rgba& p)
{
    const unsigned char* c = EdgeOverlay::kCreaseColor;
    return Near(p, {c[0], c[1], c[2], 0}, 8);
}

// The box of the pixels that are not background: the model's outline.
struct Box {
    int left = kWidth, bottom = kHeight, right = -1, top = -1;
};

Box ModelBox(const COPGLImageData& image)
{
    Box box;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!Near(PixelAt(image.pixels, kWidth, x, y), kBackground, 2)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
    return box;
}

// Calls visit(x, y) for the pixels at least inset inside box.
template <class Visit> void Inside(const Box& box, int inset, Visit visit)
{
    for (int y = box.bottom + inset; y <= box.top - inset; ++y)
        for (int x = box.left + inset; x <= box.right - inset; ++x)
            visit(x, y);
}

bool SamePixels(const COPGLImageData& a, const COPGLImageData& b)
{
    return a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels, b.pixels, static_cast<std::size_t>(a.width) * a.height * 4) == 0;
}

} // namespace

TEST(EdgeOverlay, AHoleAtTheBackShowsThroughTheFrontInItsColour)
{
    std::vector<int> facets = CubeFacets();
    facets.erase(facets.begin() + 3, facets.begin() + 6); // a facet of the back face
    Scene scene(CubeMesh(facets));
    const auto plain = scene.Shoot(false, false);
    const auto shown = scene.Shoot(true, false);
    ASSERT_TRUE(plain && shown);
    // The front face hides the back one: the cube looks closed.
    const Box box = ModelBox(*plain);
    ASSERT_GT(box.right - box.left, 40);
    int plainHits = 0, hits = 0;
    // Inside the front face's outline, away from the lines along it: the back face's edges lie
    // further away, so that they show smaller, well within it.
    Inside(box, 6, [&](int x, int y) {
        plainHits += IsFlaggedColor(PixelAt(plain->pixels, kWidth, x, y));
        hits += IsFlaggedColor(PixelAt(shown->pixels, kWidth, x, y));
    });
    EXPECT_EQ(plainHits, 0);
    EXPECT_GT(hits, 40);
    // The missing facet's diagonal crosses the back face's middle, straight behind the
    // picture's centre.
    bool centreLine = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            centreLine = centreLine || IsFlaggedColor(PixelAt(shown->pixels, kWidth,
                                                              kWidth / 2 + dx, kHeight / 2 + dy));
    EXPECT_TRUE(centreLine);
}

TEST(EdgeOverlay, ACubesCreasesAreDarkLinesWhereTheyCanBeSeenOnly)
{
    Scene scene(CubeMesh(CubeFacets()));
    const auto plain = scene.Shoot(false, false);
    const auto shown = scene.Shoot(false, true);
    ASSERT_TRUE(plain && shown);
    const Box box = ModelBox(*plain);
    ASSERT_GT(box.right - box.left, 40);
    // The front face's own sides make the outline dark.
    int outline = 0;
    for (int x = box.left; x <= box.right; ++x)
        outline += IsCreaseColor(PixelAt(shown->pixels, kWidth, x, box.top)) ||
                   IsCreaseColor(PixelAt(shown->pixels, kWidth, x, box.top - 1));
    EXPECT_GT(outline, (box.right - box.left) * 3 / 4);
    // Within it nothing changes: the back face's sides and the four along z are hidden by the
    // front face, and its diagonal is no crease.
    int changed = 0;
    Inside(box, 3, [&](int x, int y) {
        changed += PixelAt(plain->pixels, kWidth, x, y) != PixelAt(shown->pixels, kWidth, x, y);
    });
    EXPECT_EQ(changed, 0);
}

TEST(EdgeOverlay, FramesWithBothSwitchesOffAreThoseWithoutLines)
{
    std::vector<int> facets = CubeFacets();
    facets.erase(facets.begin(), facets.begin() + 3);
    Scene scene(CubeMesh(facets));
    scene.render.viewInfo.rotation[0] = 0.6;
    scene.render.viewInfo.rotation[2] = 0.8;
    scene.render.viewInfo.rotation[6] = -0.8;
    scene.render.viewInfo.rotation[8] = 0.6;
    scene.render.SetFloorCode(1);
    const auto withLines = scene.Shoot(false, false);
    scene.render.edgeOverlay.lines.clear();
    const auto withoutLines = scene.Shoot(true, true);
    ASSERT_TRUE(withLines && withoutLines);
    EXPECT_TRUE(SamePixels(*withLines, *withoutLines));
}

TEST(EdgeOverlay, TheLinesAFrameDrawsOfTheModelAndOfItsCoarseCopy)
{
    const auto model = CubeMesh(CubeFacets());
    const auto coarse = CubeMesh({0, 2, 1, 1, 2, 3});
    auto few = std::make_shared<zuMeshEdges>();
    few->flagged = {0, 1};
    few->creases = {0, 2};
    auto many = std::make_shared<zuMeshEdges>();
    many->flagged = {0, 1, 0, 2, 1, 2};
    auto own = std::make_shared<zuMeshEdges>(*few);
    EdgeOverlay overlay;
    overlay.showFlagged = overlay.showCreases = true;
    overlay.lines = {{model, few}, {coarse, own}};
    // The model whole: its own lines.
    EXPECT_EQ(overlay.Flagged(model.get(), model.get()), &overlay.lines[0]);
    EXPECT_EQ(overlay.Creases(model.get(), model.get()), &overlay.lines[0]);
    // Its coarse copy of two facets: the model's one flagged edge, the copy's own creases.
    EXPECT_EQ(overlay.Flagged(model.get(), coarse.get()), &overlay.lines[0]);
    EXPECT_EQ(overlay.Creases(model.get(), coarse.get()), &overlay.lines[1]);
    // Three flagged edges are more than the copy has facets: the copy's own.
    overlay.lines[0].edges = many;
    EXPECT_EQ(overlay.Flagged(model.get(), coarse.get()), &overlay.lines[1]);
    // Lines of another model are never drawn over this one.
    EXPECT_EQ(overlay.Flagged(coarse.get(), coarse.get()), nullptr);
    EXPECT_EQ(overlay.Creases(coarse.get(), coarse.get()), nullptr);
    // Beyond 65,536 flagged edges their outline is drawn, when there is one.
    zuMeshEdges lots;
    lots.flagged.assign(2 * 70000, 0);
    EXPECT_EQ(&EdgeOverlay::FlaggedDrawn(lots), &lots.flagged);
    lots.flaggedOutline = {0, 1};
    EXPECT_EQ(&EdgeOverlay::FlaggedDrawn(lots), &lots.flaggedOutline);
    lots.flagged.resize(2 * 65536);
    EXPECT_EQ(&EdgeOverlay::FlaggedDrawn(lots), &lots.flagged);
    overlay.showFlagged = overlay.showCreases = false;
    EXPECT_EQ(overlay.Flagged(model.get(), model.get()), nullptr);
    EXPECT_EQ(overlay.Creases(model.get(), model.get()), nullptr);
}
