// The outline of a set of edges (zuOutlineEdges): a rim of very many tiny edges becomes few
// lines that keep to it, ends and forks stay, and edges longer than the tolerance stay as they
// are.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MeshSupport.h"
#include "stl/zuEdgeOutline.h"

namespace
{

// How many outline lines meet at each vertex.
std::map<std::int32_t, int> Degrees(const std::vector<std::int32_t>& ends)
{
    std::map<std::int32_t, int> degrees;
    for (std::int32_t v : ends)
        ++degrees[v];
    return degrees;
}

double Distance(const std::vector<float>& p, std::int32_t a, std::int32_t b)
{
    const double dx = p[3 * a] - p[3 * b], dy = p[3 * a + 1] - p[3 * b + 1],
                 dz = p[3 * a + 2] - p[3 * b + 2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

TEST(EdgeOutline, ALoopOfManyTinyEdgesBecomesFewLinesAlongIt)
{
    // A circle of radius 100 in 100,000 edges of 0.0063: the box's diagonal is 282.8, the
    // tolerance 0.069, so about every eleventh vertex is kept.
    constexpr int kEdges = 100000;
    std::vector<float> positions;
    std::vector<std::int32_t> ends;
    for (int k = 0; k < kEdges; ++k) {
        const double t = 2 * M_PI * k / kEdges;
        positions.insert(positions.end(), {static_cast<float>(100 * std::cos(t)),
                                           static_cast<float>(100 * std::sin(t)), 0.0f});
        ends.insert(ends.end(), {k, (k + 1) % kEdges});
    }
    const auto mesh = MakeMesh(positions, {});
    const std::vector<std::int32_t> outline = zuOutlineEdges(*mesh, ends);
    const double tolerance = std::sqrt(2.0) * 200 * kOutlineShare;
    const double circumference = 2 * M_PI * 100;
    EXPECT_GT(outline.size() / 2, circumference / (tolerance + 0.0063) - 2);
    EXPECT_LT(outline.size() / 2, circumference / tolerance + 2);
    // Still one closed loop through vertices of the circle, each line at most a tolerance and
    // an edge long, so that no point of the circle is further than that from it.
    for (const auto& [vertex, degree] : Degrees(outline))
        EXPECT_EQ(degree, 2) << vertex;
    for (std::size_t k = 0; k < outline.size(); k += 2)
        EXPECT_LT(Distance(positions, outline[k], outline[k + 1]), tolerance + 0.0064);
}

TEST(EdgeOutline, EndsAndForksStayAndLongEdgesAreKeptAsTheyAre)
{
    // Three chains of 1,000 edges of 0.0002 from the origin (vertex 0) along x, y and z, and a
    // triangle of long edges beside them.
    std::vector<float> positions = {0, 0, 0};
    std::vector<std::int32_t> ends;
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 1; k <= 1000; ++k) {
            float p[3] = {0, 0, 0};
            p[axis] = 0.0002f * static_cast<float>(k);
            positions.insert(positions.end(), p, p + 3);
            const std::int32_t here = static_cast<std::int32_t>(positions.size() / 3 - 1);
            ends.insert(ends.end(), {k == 1 ? 0 : here - 1, here});
        }
    const std::int32_t t = static_cast<std::int32_t>(positions.size() / 3);
    positions.insert(positions.end(), {5, 0, 0, 6, 0, 0, 5, 1, 0});
    const std::vector<std::int32_t> triangle = {t, t + 1, t + 1, t + 2, t + 2, t};
    ends.insert(ends.end(), triangle.begin(), triangle.end());

    const auto mesh = MakeMesh(positions, {});
    const std::vector<std::int32_t> outline = zuOutlineEdges(*mesh, ends);
    const std::map<std::int32_t, int> degrees = Degrees(outline);
    EXPECT_EQ(degrees.at(0), 3) << "the fork";
    for (std::int32_t end : {1000, 2000, 3000})
        EXPECT_EQ(degrees.at(end), 1) << "an end";
    // The box's diagonal is 6.1 and the tolerance 0.0015: every eighth vertex of a chain is
    // kept, and the triangle's three lines.
    EXPECT_EQ(outline.size() / 2, 3u * 1000 / 8 + 3);
    std::set<std::set<std::int32_t>> lines;
    for (std::size_t k = 0; k < outline.size(); k += 2)
        lines.insert({outline[k], outline[k + 1]});
    for (std::size_t k = 0; k < triangle.size(); k += 2)
        EXPECT_TRUE(lines.count({triangle[k], triangle[k + 1]})) << k;
}

TEST(EdgeOutline, NoEdgesNoOutline)
{
    const auto mesh = MakeMesh({0, 0, 0, 1, 1, 1}, {});
    EXPECT_TRUE(zuOutlineEdges(*mesh, {}).empty());
}
