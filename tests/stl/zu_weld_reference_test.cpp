// The weld against a plain reference of the bucket rule, on awkward inputs: the reference
// keys every vertex by round(|v| / t) (low 32 bits), orders each bucket by index (buckets of
// more than 12 by x rounded down to float, then index), and lets every representative in turn
// compare itself with every later vertex of its bucket, the last claim winning. The weld must
// give exactly the same representatives and mapping, whatever search it uses inside a bucket.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "stl/zuReadSTL.h"

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

uint32_t ReferenceKey(const zuPoint3& v, double t)
{
    const double r = std::floor(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) / t + 0.5);
    if (!(r >= 0))
        return 0;
    if (r < 18446744073709551616.0)
        return static_cast<uint32_t>(static_cast<uint64_t>(r));
    if (!std::isfinite(r))
        return 0;
    return static_cast<uint32_t>(std::fmod(r, 4294967296.0));
}

// x rounded down to a float: above the float range it counts as the largest float, below it
// as minus infinity.
float FloorToFloat(double x)
{
    if (x > FLT_MAX)
        return FLT_MAX;
    if (x < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    float f = static_cast<float>(x);
    if (static_cast<double>(f) > x)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

// a before b in a large bucket: x rounded down (-0 before +0), then index. A vertex with a
// NaN x never merges, so where it stands does not matter.
bool BeforeInLargeBucket(const std::vector<zuPoint3>& v, int a, int b)
{
    const float fa = FloorToFloat(v[a].x), fb = FloorToFloat(v[b].x);
    const bool nanA = std::isnan(fa), nanB = std::isnan(fb);
    if (nanA != nanB)
        return nanB;
    if (!nanA && fa != fb)
        return fa < fb;
    if (!nanA && std::signbit(fa) != std::signbit(fb))
        return std::signbit(fa);
    return a < b;
}

double Distance(const zuPoint3& a, const zuPoint3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct ReferenceResult {
    std::vector<int> fresh; // new index of every old vertex
    std::vector<int> kept;  // old index of every new vertex
};

ReferenceResult ReferenceWeld(const std::vector<zuPoint3>& v, double t)
{
    const int n = static_cast<int>(v.size());
    std::vector<int> rep(n);
    for (int i = 0; i < n; ++i)
        rep[i] = i;
    if (t > 0) {
        std::map<uint32_t, std::vector<int>> buckets;
        for (int i = 0; i < n; ++i)
            buckets[ReferenceKey(v[i], t)].push_back(i);
        for (auto& [key, members] : buckets) {
            if (members.size() > 12)
                std::sort(members.begin(), members.end(),
                          [&](int a, int b) { return BeforeInLargeBucket(v, a, b); });
            for (size_t p = 0; p < members.size(); ++p) {
                const int a = members[p];
                if (rep[a] != a)
                    continue;
                for (size_t q = p + 1; q < members.size(); ++q)
                    if (Distance(v[a], v[members[q]]) < t)
                        rep[members[q]] = a;
            }
        }
    }
    ReferenceResult result;
    result.fresh.assign(n, -1);
    for (int i = 0; i < n; ++i)
        if (rep[i] == i) {
            result.fresh[i] = static_cast<int>(result.kept.size());
            result.kept.push_back(i);
        }
    for (int i = 0; i < n; ++i)
        result.fresh[i] = result.fresh[rep[i]];
    return result;
}

struct ReferenceCase {
    const char* what;
    double tolerance;
    std::function<std::vector<zuPoint3>()> points;
};

class WeldReference : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(WeldReference, SameRepresentativesAndMapping)
{
    const ReferenceCase& c = GetParam();
    std::vector<zuPoint3> points = c.points();
    // Two anchors that never merge (not finite) let every vertex's new index be read from a
    // facet (vertex, anchor, anchor).
    const int anchor = static_cast<int>(points.size());
    points.push_back({kNaN, kNaN, kNaN});
    points.push_back({kNaN, kNaN, kNaN});
    zuReadSTL reader;
    for (const zuPoint3& p : points)
        reader.AddVertex(p);
    for (int i = 0; i < anchor; ++i) {
        zuSTLPolygon facet;
        facet.vertexIndex[0] = i;
        facet.vertexIndex[1] = anchor;
        facet.vertexIndex[2] = anchor + 1;
        reader.AddPolygon(facet);
    }
    const ReferenceResult expected = ReferenceWeld(points, c.tolerance);

    ASSERT_EQ(reader.WeldVertices(c.tolerance), anchor) << c.what;
    ASSERT_EQ(reader.vertexCount, static_cast<int>(expected.kept.size())) << c.what;
    int mismatches = 0;
    for (int i = 0; i < anchor; ++i)
        if (reader.facets[i].vertexIndex[0] != expected.fresh[i] && ++mismatches <= 5)
            ADD_FAILURE() << c.what << ": vertex " << i << " maps to "
                          << reader.facets[i].vertexIndex[0] << ", expected " << expected.fresh[i];
    EXPECT_EQ(mismatches, 0) << c.what;
    // Each representative keeps its own coordinates.
    for (int k = 0; k < reader.vertexCount; ++k) {
        const zuPoint3& now = reader.vertices[k];
        const zuPoint3& was = points[expected.kept[k]];
        if (std::isfinite(was.x) && std::isfinite(was.y) && std::isfinite(was.z)) {
            ASSERT_TRUE(now.x == was.x && now.y == was.y && now.z == was.z) << c.what << " " << k;
        }
    }
}

std::vector<zuPoint3> Ring(double radius, int count, zuPoint3 centre, int copies)
{
    std::vector<zuPoint3> out;
    for (int copy = 0; copy < copies; ++copy)
        for (int i = 0; i < count; ++i) {
            const double angle = 2 * M_PI * i / count;
            out.push_back({centre.x, centre.y + radius * std::cos(angle),
                           centre.z + radius * std::sin(angle)});
        }
    return out;
}

// Points spread at random within spread of centres lying on a sphere of the given radius,
// so that many share a key.
std::vector<zuPoint3> Clusters(double radius, int clusters, int each, double spread, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<zuPoint3> out;
    for (int c = 0; c < clusters; ++c) {
        zuPoint3 d{unit(random), unit(random), unit(random)};
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const zuPoint3 centre{radius * d.x / length, radius * d.y / length, radius * d.z / length};
        for (int k = 0; k < each; ++k)
            out.push_back({centre.x + spread * unit(random), centre.y + spread * unit(random),
                           centre.z + spread * unit(random)});
    }
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

// A square grid in the y-z plane around the origin: whole rings of it share keys.
std::vector<zuPoint3> Grid(double x, double spacing, int half)
{
    std::vector<zuPoint3> out;
    for (int i = -half; i <= half; ++i)
        for (int j = -half; j <= half; ++j)
            out.push_back({x, i * spacing, j * spacing});
    return out;
}

// Neighbouring doubles around (x, y, z): steps ulps apart along each axis, each twice.
std::vector<zuPoint3> Ulps(double x, double y, double z, int steps)
{
    std::vector<zuPoint3> out;
    double px = x;
    for (int i = 0; i < steps; ++i, px = std::nextafter(px, kInf)) {
        double py = y;
        for (int j = 0; j < steps; ++j, py = std::nextafter(py, -kInf)) {
            out.push_back({px, py, z});
            out.push_back({px, py, z});
        }
    }
    return out;
}

std::vector<zuPoint3> Joined(std::vector<zuPoint3> a, const std::vector<zuPoint3>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WeldReference,
    ::testing::Values(
        ReferenceCase{"ring centred, points further apart than t", 0.001,
                      [] {
                          return Ring(1.0, 3000, {0, 0, 0}, 2);
                      }},
        ReferenceCase{"ring centred, points closer than t (chains)", 0.001,
                      [] {
                          return Ring(0.3, 3000, {0, 0, 0}, 2);
                      }},
        ReferenceCase{"ring moved away", 0.001,
                      [] {
                          return Ring(0.3, 3000, {5, -3, 2}, 2);
                      }},
        ReferenceCase{"clusters on a sphere", 0.001,
                      [] { return Clusters(0.05, 150, 20, 0.0008, 1); }},
        ReferenceCase{"dense shell", 0.001, [] { return Clusters(0.02, 1, 3000, 0.03, 2); }},
        ReferenceCase{"clusters, larger tolerance", 0.25,
                      [] { return Clusters(40, 100, 25, 0.2, 3); }},
        ReferenceCase{"grid just under t", 0.001, [] { return Grid(0, 0.000999, 30); }},
        ReferenceCase{"grid just over t", 0.001, [] { return Grid(0, 0.001001, 30); }},
        ReferenceCase{"grid of exactly t (no merges)", 0.5, [] { return Grid(0, 0.5, 30); }},
        ReferenceCase{"grid at x = -0", 0.001, [] { return Grid(-0.0, 0.0007, 20); }},
        ReferenceCase{"signed zeros and half steps", 0.001,
                      [] {
                          std::vector<zuPoint3> out;
                          for (int k = 0; k < 8; ++k)
                              for (double s : {0.0, -0.0, 0.0005, -0.0005, 0.00049999})
                                  out.push_back({s, k % 2 ? -0.0 : 0.0, -s});
                          return out;
                      }},
        ReferenceCase{"duplicates in shuffled order", 0.001,
                      [] {
                          std::vector<zuPoint3> base = Ring(2.0, 40, {0, 0, 0}, 1), out;
                          std::mt19937 random(4);
                          for (int k = 0; k < 4000; ++k)
                              out.push_back(base[random() % base.size()]);
                          return out;
                      }},
        ReferenceCase{"huge coordinates (key 0)", 0.001,
                      [] { return Joined(Ulps(1e30, 1e30, 0, 20), Ulps(-3e37, 2e36, 1e36, 20)); }},
        ReferenceCase{"huge x with a tiny tolerance (x / t overflows)", 1e-10,
                      [] { return Joined(Ulps(1e300, 1.0, 0, 20), Ulps(-1e300, 0, 1e-11, 20)); }},
        ReferenceCase{"largest doubles", 0.001,
                      [] {
                          return Joined(Ulps(DBL_MAX, -DBL_MAX, 0, 12),
                                        Ulps(std::nextafter(DBL_MAX, 0), DBL_MAX, 1, 12));
                      }},
        ReferenceCase{"largest doubles, huge tolerance", 1e300,
                      [] { return Joined(Ulps(DBL_MAX, 0, 0, 12), Grid(1e299, 3e299, 6)); }},
        ReferenceCase{"x / c near 2^53", 0.001,
                      [] { return Ulps(0.002 * 9007199254740992.0, 1e-4, 0, 40); }},
        ReferenceCase{"tiny coordinates, tiny tolerance", 1e-300,
                      [] { return Clusters(1e-298, 40, 20, 8e-301, 5); }},
        ReferenceCase{"squares underflow", 1e-170,
                      [] { return Clusters(1e-168, 40, 20, 3e-162, 6); }},
        ReferenceCase{"squares partly underflow", 1e-155,
                      [] { return Clusters(1e-153, 40, 20, 8e-156, 7); }},
        ReferenceCase{"subnormal tolerance", 5e-324,
                      [] { return Joined(Ulps(0, 0, 0, 12), Ulps(-0.0, 1e-320, 0, 12)); }},
        ReferenceCase{"not finite among a ring", 0.001,
                      [] {
                          std::vector<zuPoint3> out = Ring(0.3, 600, {0, 0, 0}, 2);
                          for (size_t i = 0; i < out.size(); i += 37)
                              out.insert(out.begin() + static_cast<long>(i),
                                         i % 2 ? zuPoint3{kInf, 0, 0} : zuPoint3{0, kNaN, 0.3});
                          return out;
                      }},
        ReferenceCase{"zero tolerance", 0.0,
                      [] {
                          return Ring(0.3, 600, {0, 0, 0}, 2);
                      }},
        ReferenceCase{"NaN tolerance", kNaN, [] {
                          return Ring(0.3, 600, {0, 0, 0}, 2);
                      }}));

} // namespace
