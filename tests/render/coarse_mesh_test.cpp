// The coarse copy of a model drawn while it turns keeps the model's outline: on a table of
// shapes (round, thin, a ring, a plate with a hole), the coarse picture's silhouette lies within
// a few pixels of the full model's at 800 x 600, while it has far fewer facets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "MeshSupport.h"
#include "render/COPGLImageData.h"
#include "render/RotationMath.h"
#include "render_test_support.h"
#include "stl/zuCoarseMesh.h"

using namespace rendertest;

namespace
{

constexpr int kWidth = 800, kHeight = 600;

// A surface given by a point for each (u, v) in [0, 1]^2, as a grid of rows x columns quads,
// with flat normals; wrapU closes it around u.
std::shared_ptr<zuMesh> Surface(int rows, int columns,
                                const std::function<std::array<float, 3>(double, double)>& at)
{
    std::vector<float> points;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const auto p = at(double(c) / columns, double(r) / rows);
            points.insert(points.end(), p.begin(), p.end());
        }
    std::vector<int> corners;
    std::vector<float> normals;
    const auto add = [&](int a, int b, int d) {
        const float* p[3] = {&points[3 * a], &points[3 * b], &points[3 * d]};
        const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                      u[0] * w[1] - u[1] * w[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0))
            return;
        corners.insert(corners.end(), {a, b, d});
        normals.insert(normals.end(), {n[0] / length, n[1] / length, n[2] / length});
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c, b = a + columns + 1;
            add(a, a + 1, b + 1);
            add(a, b + 1, b);
        }
    return MakeMesh(points, corners, normals);
}

std::shared_ptr<zuMesh> Sphere()
{
    return Surface(400, 800, [](double u, double v) {
        const double phi = 2 * M_PI * u, theta = M_PI * v;
        return std::array<float, 3>{float(std::sin(theta) * std::cos(phi)),
                                    float(std::sin(theta) * std::sin(phi)), float(std::cos(theta))};
    });
}

std::shared_ptr<zuMesh> Ring()
{
    return Surface(120, 1200, [](double u, double v) {
        const double phi = 2 * M_PI * u, theta = 2 * M_PI * v;
        const double r = 1.0 + 0.15 * std::cos(theta);
        return std::array<float, 3>{float(r * std::cos(phi)), float(r * std::sin(phi)),
                                    float(0.15 * std::sin(theta))};
    });
}

// A square plate 2 wide and 0.01 thick: its two sides and rim fall into the same cells.
std::shared_ptr<zuMesh> ThinPlate(bool withHole)
{
    std::vector<float> points;
    std::vector<int> corners;
    std::vector<float> normals;
    constexpr int n = 240;
    const auto inHole = [withHole](int i, int j) {
        return withHole && i >= 80 && i < 160 && j >= 80 && j < 160;
    };
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? 0.005f : -0.005f;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                if (inHole(i, j))
                    continue;
                const int base = static_cast<int>(points.size() / 3);
                const float x0 = -1 + 2.0f * i / n, x1 = -1 + 2.0f * (i + 1) / n;
                const float y0 = -1 + 2.0f * j / n, y1 = -1 + 2.0f * (j + 1) / n;
                points.insert(points.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z});
                if (side == 0)
                    corners.insert(corners.end(),
                                   {base, base + 1, base + 2, base, base + 2, base + 3});
                else
                    corners.insert(corners.end(),
                                   {base, base + 2, base + 1, base, base + 3, base + 2});
                for (int k = 0; k < 2; ++k)
                    normals.insert(normals.end(), {0.0f, 0.0f, side == 0 ? 1.0f : -1.0f});
            }
    }
    return MakeMesh(points, corners, normals);
}

// Which pixels show the model, over a flat black background without a floor, the model seen
// from a tilted angle so that its depth shows in the outline too.
std::vector<bool> Silhouette(const std::shared_ptr<const zuMesh>& shown,
                             const std::shared_ptr<const zuMesh>& fitTo)
{
    COPGLRender render;
    COPGLFace face;
    face.mesh = fitTo;
    render.faceList.AddFaces(1, &face);
    double a[9], b[9];
    RotationX(-1.0, a);
    RotationY(0.6, b);
    MultiplyMatrix3(a, b, render.viewInfo.rotation);
    for (int k = 0; k < 3; ++k)
        render.backgroundTop[k] = render.backgroundBottom[k] = 0.0f;
    render.floorAxis = render.floorOn = 0;
    // The camera is fitted to the full model; the coarse one is then drawn in its place.
    render.FitCamera(1.0);
    static_cast<COPGLFace*>(render.faceList.elements[0].get())->mesh = shown;
    const auto image = render.RenderOffscreen(kWidth, kHeight, 0.0);
    std::vector<bool> mask(static_cast<std::size_t>(kWidth) * kHeight, false);
    if (!image)
        return mask;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const unsigned char* p = image->pixels + 4 * i;
        mask[i] = p[0] + p[1] + p[2] > 0;
    }
    return mask;
}

// The largest distance, in whole pixels up to limit + 1, from a pixel of one mask to the
// nearest pixel of the other.
int OutlineDistance(const std::vector<bool>& a, const std::vector<bool>& b, int limit)
{
    int worst = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<bool>& from = pass == 0 ? a : b;
        const std::vector<bool>& to = pass == 0 ? b : a;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                if (!from[i] || to[i])
                    continue;
                int found = limit + 1;
                for (int dy = -limit; dy <= limit; ++dy)
                    for (int dx = -limit; dx <= limit; ++dx) {
                        const int d = std::max(std::abs(dx), std::abs(dy));
                        const int u = x + dx, v = y + dy;
                        if (d < found && u >= 0 && v >= 0 && u < kWidth && v < kHeight &&
                            to[static_cast<std::size_t>(v) * kWidth + u])
                            found = d;
                    }
                worst = std::max(worst, found);
            }
    }
    return worst;
}

} // namespace

TEST(CoarseMesh, TheOutlineStaysWithinAFewPixelsOfTheModels)
{
    // Half a cell of the grid is under 2 pixels where the model fills the view; the tolerance
    // allows for the mean of a cell lying anywhere in it.
    constexpr int kTolerance = 4;
    const struct {
        const char* name;
        std::shared_ptr<zuMesh> mesh;
    } cases[] = {{"sphere", Sphere()},
                 {"ring", Ring()},
                 {"thin plate", ThinPlate(false)},
                 {"plate with a hole", ThinPlate(true)}};
    for (const auto& c : cases) {
        const auto coarse = zuClusterMesh(zuMeshFacets(*c.mesh), 128);
        ASSERT_TRUE(coarse) << c.name;
        EXPECT_LT(coarse->FacetCount() * 3, c.mesh->FacetCount()) << c.name;
        const auto full = Silhouette(c.mesh, c.mesh);
        const auto shown = Silhouette(coarse, c.mesh);
        EXPECT_GT(std::count(full.begin(), full.end(), true), kWidth * kHeight / 20) << c.name;
        EXPECT_LE(OutlineDistance(full, shown, kTolerance + 4), kTolerance)
            << c.name << " (" << coarse->FacetCount() << " of " << c.mesh->FacetCount()
            << " facets)";
    }
}

namespace
{

// A flat grid of 40 x 40 squares from -1 to 1, times scale.
std::shared_ptr<zuMesh> FlatGrid(float scale)
{
    std::vector<float> positions;
    std::vector<int> indices;
    for (int j = 0; j <= 40; ++j)
        for (int i = 0; i <= 40; ++i)
            positions.insert(positions.end(),
                             {(i / 20.0f - 1.0f) * scale, (j / 20.0f - 1.0f) * scale, 0.0f});
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            const int a = j * 41 + i;
            indices.insert(indices.end(), {a, a + 1, a + 42, a, a + 42, a + 41});
        }
    return MakeMesh(positions, indices);
}

} // namespace

TEST(CoarseMesh, AModelAcrossTheWholeFloatRangeHasTheCoarseCopyOfItsSmallerSelf)
{
    // 2^127 times as large, the grid's side (2^128) no longer fits a float, nor do the sums
    // of its corners in a cell: every corner fell into one cell, or became infinite.
    const float scale = std::ldexp(1.0f, 127);
    const auto small = zuClusterMesh(zuMeshFacets(*FlatGrid(1.0f)), 16);
    const auto large = zuClusterMesh(zuMeshFacets(*FlatGrid(scale)), 16);
    ASSERT_GT(small->FacetCount(), 0);
    ASSERT_EQ(large->FacetCount(), small->FacetCount());
    ASSERT_EQ(large->VertexCount(), small->VertexCount());
    for (int i = 0; i < 3 * small->VertexCount(); ++i)
        ASSERT_EQ(large->Positions()[i], small->Positions()[i] * scale) << i;
}

TEST(CoarseMesh, AFacetAndItsTwinOfTheOtherWindingBothStayAndCopiesGo)
{
    // Two copies of a triangle and one turned the other way, on a grid fine enough to keep it.
    const auto mesh =
        MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 2, 0, 0, 2, 1, 1, 3, 2});
    const auto coarse = zuClusterMesh(zuMeshFacets(*mesh), 16);
    ASSERT_EQ(coarse->FacetCount(), 3);
    // The first facet's winding, and the normals of the coarse geometry.
    EXPECT_FLOAT_EQ(coarse->Normals()[2], 1.0f);
    EXPECT_FLOAT_EQ(coarse->Normals()[5], -1.0f);
    EXPECT_EQ(coarse->VertexCount(), 4);
    // On a grid of one cell everything collapses.
    EXPECT_EQ(zuClusterMesh(zuMeshFacets(*mesh), 1)->FacetCount(), 0);
}

namespace
{

// Triangles whose corners lie anywhere in a cube: no surface, every facet across much of the
// box, as a file of random triangles gives.
std::shared_ptr<zuMesh> Soup(int facets = 200000)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> within(-100.0f, 100.0f);
    std::vector<float> points;
    std::vector<int> corners;
    for (int i = 0; i < 3 * facets; ++i) {
        for (int k = 0; k < 3; ++k)
            points.push_back(within(random));
        corners.push_back(i);
    }
    return MakeMesh(points, corners);
}

} // namespace

TEST(CoarseMesh, EveryModelHasACopySmallEnoughToFollowTheMouse)
{
    // A surface's copies quarter its facets down to a few thousand, which any frame draws at
    // the mouse's pace; a soup keeps nearly every facet on grids of many cells, and drew its
    // frames while turning from copies as large as the model (seconds each).
    const struct {
        const char* name;
        std::shared_ptr<zuMesh> mesh;
        int fewest, most;
    } cases[] = {{"sphere", Sphere(), 2000, 8000}, {"soup", Soup(), 1, 2000}};
    for (const auto& c : cases) {
        const auto levels = zuCoarseLevels(*c.mesh);
        ASSERT_FALSE(levels.empty()) << c.name;
        EXPECT_GE(levels.front()->FacetCount(), c.fewest) << c.name;
        EXPECT_LE(levels.front()->FacetCount(), c.most) << c.name;
        for (const auto& level : levels)
            EXPECT_LT(level->FacetCount() * 2, c.mesh->FacetCount()) << c.name;
    }
    // The picture before the weld, bounded the same way.
    const auto soup = Soup();
    const long quarter = soup->FacetCount() / 4;
    const auto preview = zuClusterMeshWithin(zuMeshFacets(*soup), 128, quarter);
    ASSERT_TRUE(preview);
    EXPECT_GT(preview->FacetCount(), 0);
    EXPECT_LE(preview->FacetCount(), quarter);
}

TEST(CoarseMesh, ASmallModelHasCopiesOnlyWhenItsFacetsFillThePictureManyTimesOver)
{
    // A unit sphere fills its box's side squared 4 pi / 4 = pi times; a small one is drawn
    // whole at the mouse's pace and needs no copy.
    const auto sphere = Surface(100, 200, [](double u, double v) {
        const double phi = 2 * M_PI * u, theta = M_PI * v;
        return std::array<float, 3>{float(std::sin(theta) * std::cos(phi)),
                                    float(std::sin(theta) * std::sin(phi)), float(std::cos(theta))};
    });
    EXPECT_NEAR(zuFillShare(*sphere), M_PI, 0.01 * M_PI);
    EXPECT_TRUE(zuCoarseLevels(*sphere).empty());
    // 20,000 triangles across a cube fill the picture over a thousand times: without a copy,
    // each of its frames would take seconds.
    const auto soup = Soup(20000);
    EXPECT_GT(zuFillShare(*soup), 1000.0);
    const auto levels = zuCoarseLevels(*soup);
    ASSERT_FALSE(levels.empty());
    EXPECT_LE(levels.front()->FacetCount(), 2000);
    // One large triangle fills half its box's side squared.
    const auto triangle = MakeMesh({0, 0, 0, 4, 0, 0, 0, 4, 0}, {0, 1, 2});
    EXPECT_DOUBLE_EQ(zuFillShare(*triangle), 0.5);
}

TEST(CoarseMesh, CopiesMadeBeforeTheWeldAreThoseOfTheWeldedModel)
{
    // The copies a big model turns with are made from the facets as read, every corner its own
    // point: they must be the welded model's own, down to the last bit.
    const auto welded = Sphere();
    std::vector<float> points;
    std::vector<int> corners;
    std::vector<float> normals(welded->Normals(), welded->Normals() + 3 * welded->FacetCount());
    for (int i = 0; i < 3 * welded->FacetCount(); ++i) {
        const float* p = welded->Positions() + 3 * welded->Indices()[i];
        points.insert(points.end(), p, p + 3);
        corners.push_back(i);
    }
    const auto asRead = MakeMesh(points, corners, normals);
    const auto before = zuCoarseLevelsBeforeWeld(zuMeshFacets(*asRead));
    const auto after = zuCoarseLevels(*welded);
    ASSERT_FALSE(after.empty());
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(before[i]->FacetCount(), after[i]->FacetCount()) << i;
        ASSERT_EQ(before[i]->VertexCount(), after[i]->VertexCount()) << i;
        EXPECT_TRUE(std::equal(after[i]->Positions(),
                               after[i]->Positions() + 3 * after[i]->VertexCount(),
                               before[i]->Positions()))
            << i;
        EXPECT_TRUE(std::equal(after[i]->Indices(),
                               after[i]->Indices() + 3 * after[i]->FacetCount(),
                               before[i]->Indices()))
            << i;
    }
    // A source too small for copies by its number of facets has none.
    EXPECT_TRUE(zuCoarseLevelsBeforeWeld(zuMeshFacets(*Surface(10, 20, [](double u, double v) {
                    return std::array<float, 3>{float(u), float(v), 0.0f};
                }))).empty());
}

TEST(CoarseMesh, TheTwoSharesOfALargeSourceGiveTheCopyOfOnePass)
{
    // The sphere's facets twice over: the second time adds no cell and no coarse facet, so the
    // copy is the sphere's own, cells and facets in the order one pass meets them, whichever
    // share met them first.
    class Twice : public zuFacetSource
    {
      public:
        explicit Twice(const zuMesh& mesh) : once(mesh) {}
        int FacetCount() const override { return 2 * once.FacetCount(); }
        void CornerRun(int first, int count, float* corners) const override
        {
            for (int f = first; f < first + count; ++f, corners += 9)
                once.CornerRun(f % once.FacetCount(), 1, corners);
        }
        void Normal(int facet, float normal[3]) const override
        {
            once.Normal(facet % once.FacetCount(), normal);
        }
        bool Bounds(float min[3], float max[3]) const override { return once.Bounds(min, max); }

      private:
        zuMeshFacets once;
    };
    const auto sphere = Sphere();
    const auto single = zuClusterMesh(zuMeshFacets(*sphere), 100);
    const auto doubled = zuClusterMesh(Twice(*sphere), 100);
    ASSERT_GT(single->FacetCount(), 10000);
    ASSERT_EQ(doubled->FacetCount(), single->FacetCount());
    ASSERT_EQ(doubled->VertexCount(), single->VertexCount());
    EXPECT_TRUE(std::equal(single->Indices(), single->Indices() + 3 * single->FacetCount(),
                           doubled->Indices()));
    float worst = 0;
    for (int i = 0; i < 3 * single->VertexCount(); ++i)
        worst = std::max(worst, std::fabs(single->Positions()[i] - doubled->Positions()[i]));
    EXPECT_LT(worst, 1e-5f); // the same means, summed in another order
}

TEST(CoarseMesh, EveryCornerCountsInTheCellItLiesIn)
{
    // Facets that each share two corners with the facet before, in any order of the three: a
    // corner met again is taken from the facet before without placing it anew, and must still
    // count in its own cell. On a 4 x 4 square clustered with four cells a side, a corner's
    // cell is its coordinates rounded down.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> inside(0.01f, 3.99f);
    std::vector<float> points = {0, 0, 0, 4, 4, 0}; // the box
    for (int i = 0; i < 60; ++i)
        points.insert(points.end(), {inside(random), inside(random), 0.0f});
    std::vector<int> corners = {2, 3, 4};
    std::vector<float> normals = {0, 0, 1};
    for (int f = 1; f < 3000; ++f) {
        const int* before = &corners[corners.size() - 3];
        int kept[2] = {before[random() % 3], 0};
        do
            kept[1] = before[random() % 3];
        while (kept[1] == kept[0]);
        int fresh;
        do
            fresh = 2 + static_cast<int>(random() % 60);
        while (fresh == kept[0] || fresh == kept[1]);
        const int order = static_cast<int>(random() % 3);
        const int facet[3][3] = {
            {fresh, kept[0], kept[1]}, {kept[0], fresh, kept[1]}, {kept[0], kept[1], fresh}};
        corners.insert(corners.end(), facet[order], facet[order] + 3);
        normals.insert(normals.end(), {0, 0, 1});
    }
    const auto mesh = MakeMesh(points, corners, normals);

    const auto cellOf = [](const float* p) {
        return std::min(3, static_cast<int>(p[0])) + 4 * std::min(3, static_cast<int>(p[1]));
    };
    // The means summed in floats in the facets' order, as a pass over them would.
    float sum[16][2] = {};
    int count[16] = {};
    std::set<std::array<int, 3>> expected;
    const auto turned = [](std::array<int, 3> t) {
        while (t[0] > t[1] || t[0] > t[2])
            t = {t[1], t[2], t[0]};
        return t;
    };
    for (std::size_t f = 0; f < corners.size() / 3; ++f) {
        std::array<int, 3> cells;
        for (int k = 0; k < 3; ++k) {
            const float* p = &points[3 * static_cast<std::size_t>(corners[3 * f + k])];
            cells[k] = cellOf(p);
            sum[cells[k]][0] += p[0];
            sum[cells[k]][1] += p[1];
            ++count[cells[k]];
        }
        if (cells[0] != cells[1] && cells[1] != cells[2] && cells[0] != cells[2])
            expected.insert(turned(cells));
    }

    const auto copy = zuClusterMesh(zuMeshFacets(*mesh), 4);
    std::set<std::array<int, 3>> made;
    for (int f = 0; f < copy->FacetCount(); ++f) {
        std::array<int, 3> cells;
        for (int k = 0; k < 3; ++k) {
            const float* p = copy->Positions() + 3 * copy->Indices()[3 * f + k];
            cells[k] = cellOf(p);
            ASSERT_GT(count[cells[k]], 0);
            EXPECT_FLOAT_EQ(p[0], sum[cells[k]][0] / static_cast<float>(count[cells[k]]))
                << cells[k];
            EXPECT_FLOAT_EQ(p[1], sum[cells[k]][1] / static_cast<float>(count[cells[k]]))
                << cells[k];
        }
        made.insert(turned(cells));
    }
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(made, expected);
}
