// The weld against a plain reference of the bucket rule, on awkward inputs: the reference
// keys every vertex by round(|v| / t) (low 32 bits), orders each bucket by index (buckets of
// more than 12 by x rounded down to float, then index), and lets every representative in turn
// compare itself with every later vertex of its bucket, the last claim winning. The weld must
// give exactly the same representatives and mapping, whatever search it uses inside a bucket,
// although it keeps equal points once: the reference works on every copy.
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

#include "StlTestFiles.h"
#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"
#include "stl/zuWeld.h"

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

void PrintTo(const ReferenceCase& c, std::ostream* out)
{
    *out << c.what;
}

class WeldReference : public ::testing::TestWithParam<ReferenceCase>
{
};

TEST_P(WeldReference, SameRepresentativesAndMapping)
{
    const ReferenceCase& c = GetParam();
    const std::vector<zuPoint3> points = c.points();
    const ReferenceResult expected = ReferenceWeld(points, c.tolerance);
    const zuWeldedPoints welded = zuWeldPoints(points.data(), points.size(), c.tolerance);

    // The representatives, in their order: each keeps its own coordinates.
    ASSERT_EQ(welded.kept, expected.kept) << c.what;
    int mismatches = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (welded.fresh[i] != expected.fresh[i] && ++mismatches <= 5)
            ADD_FAILURE() << c.what << ": point " << i << " maps to " << welded.fresh[i]
                          << ", expected " << expected.fresh[i];
    EXPECT_EQ(mismatches, 0) << c.what;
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

// Points on a circle of radius 1000 around the origin in the y-z plane (one key, one x), at
// the given lengths of arc from the top.
std::vector<zuPoint3> OnArc(const std::vector<double>& arcs)
{
    std::vector<zuPoint3> out;
    for (double arc : arcs)
        out.push_back({0, 1000 * std::cos(arc / 1000), 1000 * std::sin(arc / 1000)});
    return out;
}

// Points picked at random from a few near ones, so that most are exact copies of others and
// claimed points have copies after representatives of their own.
std::vector<zuPoint3> Picks(std::vector<zuPoint3> pool, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<zuPoint3> out;
    for (int k = 0; k < count; ++k)
        out.push_back(pool[random() % pool.size()]);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WeldReference,
    ::testing::Values(
        ReferenceCase{"ring centred, points further apart than t", 0.001,
                      [] {
                          return Ring(1.0, 3000, {0, 0, 0}, 2);
                      }},
        // Enough points in the one bucket for its sweep along y to be shared by two threads.
        ReferenceCase{"large ring centred, points closer than t (chains)", 0.001,
                      [] {
                          return Ring(40000 * 0.0008 / (2 * M_PI), 40000, {0, 0, 0}, 1);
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
        // A claimed point's later copy goes to a representative that came in between: 0 at
        // arc 0 claims 0.9 (copy 1), 1.5 stays a representative (1.5 from the first) and
        // claims the copy of 0.9 that follows it.
        ReferenceCase{"a claimed point's copy after a representative (small bucket)", 1.0,
                      [] {
                          return OnArc({0, 0.9, 1.5, 0.9});
                      }},
        ReferenceCase{"the same in a large bucket", 1.0,
                      [] {
                          return OnArc({0, 0.9, 1.5, 0.9, 0.9, 7, 9, 11, 13, 15, 17, 19, 21});
                      }},
        ReferenceCase{"copies before and after several representatives", 1.0,
                      [] {
                          return OnArc({0, 0.9, 0.9, 1.5, 0.9, 2.3, 0.9, 1.75, 0.9, 2.2, 0.9, 0.9,
                                        0.9, 0.9, 1.5});
                      }},
        ReferenceCase{"many copies of near points in one bucket", 1.0,
                      [] {
                          return Picks(OnArc({0, 0.4, 0.9, 1.3, 1.5, 1.9, 2.6, 3.1}), 400, 8);
                      }},
        ReferenceCase{"many copies of near points in small buckets", 1.0,
                      [] {
                          std::vector<zuPoint3> out;
                          for (unsigned seed = 0; seed < 300; ++seed)
                              out = Joined(out, Picks(OnArc({0, 0.9, 1.5}), 4, seed));
                          return out;
                      }},
        ReferenceCase{"copies of clusters with jitter", 0.001,
                      [] { return Picks(Clusters(0.05, 40, 6, 0.0008, 9), 6000, 10); }},
        ReferenceCase{"copies of a grid at one x", 0.001,
                      [] { return Picks(Grid(0, 0.0007, 12), 8000, 11); }},
        // x takes nine values, so no sweep along an axis stays short: the bucket is searched
        // by cells, and copies of claimed points follow representatives there too.
        ReferenceCase{"copies on a sphere searched by cells", 0.001,
                      [] {
                          std::mt19937 random(13);
                          std::uniform_real_distribution<double> unit(0.0, 2 * M_PI);
                          std::vector<zuPoint3> pool;
                          for (int k = 0; k < 2500; ++k) {
                              const double x = 0.005 * (static_cast<int>(random() % 9) - 4);
                              const double rho = std::sqrt(0.03 * 0.03 - x * x);
                              const double angle = unit(random);
                              for (double step : {0.0, 0.0006, 0.0011})
                                  pool.push_back({x, rho * std::cos(angle + step / rho),
                                                  rho * std::sin(angle + step / rho)});
                          }
                          return Picks(pool, 12000, 14);
                      }},
        ReferenceCase{"zero tolerance", 0.0,
                      [] {
                          return Ring(0.3, 600, {0, 0, 0}, 2);
                      }},
        ReferenceCase{"NaN tolerance", kNaN, [] {
                          return Ring(0.3, 600, {0, 0, 0}, 2);
                      }}));

// The reader's weld of a model, corner by corner: the corners of every facet in their order in
// the file (three per facet) welded by the reference, each facet's indices in drawing order
// (second and third swapped when the file's normal is against the winding), and the facets
// whose corners meet dropped. Corners are picked from near points at one x, so that equal
// corners are claimed and some of their copies come after representatives; normals with and
// against the winding. Between runs of near facets, filler facets apart from everything may
// come, as many as make the model large enough to be mapped in two halves on two threads: the
// second half's claimed corners then go where both quarters of the first half left them.
void ExpectReaderWeldFollowsTheReference(int nearFacets, const std::vector<int>& fillers)
{
    // Runs between fillers take their corners from one of two pools apart from each other by
    // turns, the last from both: its corners go where every earlier run left them.
    const std::vector<zuPoint3> poolA = Grid(0, 0.0006, 6);
    std::vector<zuPoint3> poolB = poolA;
    for (zuPoint3& p : poolB)
        p.y += 1.0;
    std::vector<zuPoint3> pool = poolA;
    std::mt19937 random(12);
    struct Facet {
        zuPoint3 corner[3];
        bool against;
    };
    std::vector<Facet> facets;
    zuReadSTL reader;
    std::vector<zuPoint3> corners;
    const auto add = [&](const Facet& f, const zuPoint3& normal) {
        if (reader.AddFacet(f.corner[0], f.corner[1], f.corner[2], normal) < 0)
            return;
        facets.push_back(f);
        corners.insert(corners.end(), {f.corner[0], f.corner[1], f.corner[2]});
    };
    const auto addNear = [&](std::size_t until) {
        while (facets.size() < until) {
            Facet f{{pool[random() % pool.size()], pool[random() % pool.size()],
                     pool[random() % pool.size()]},
                    random() % 2 == 1};
            // The winding's normal is +x or -x: the file's normal points one way or the other.
            const zuPoint3 &a = f.corner[0], &b = f.corner[1], &c = f.corner[2];
            const double wx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
            if (std::fabs(wx) < 1e-9)
                continue;
            add(f, {(wx > 0) == f.against ? -1.0 : 1.0, 0, 0});
        }
    };
    addNear(static_cast<std::size_t>(nearFacets));
    int filled = 0;
    for (const int filler : fillers) {
        for (int k = filled; k < filled + filler; ++k) {
            const zuPoint3 at{10.0 + 0.01 * (k % 1000), 10.0 + 0.01 * (k / 1000), 10.0};
            add({{at, {at.x + 0.005, at.y, at.z}, {at.x, at.y + 0.005, at.z}}, false}, {0, 0, 1});
        }
        filled += filler;
        const bool last = &filler == &fillers.back();
        const bool second = (&filler - fillers.data()) % 2 == 0;
        pool = last || !second ? poolA : poolB;
        if (last)
            pool.insert(pool.end(), poolB.begin(), poolB.end());
        addNear(facets.size() + static_cast<std::size_t>(nearFacets));
    }
    // A far facet makes the model 200 units across: the tolerance is 0.001.
    add({{{-100, -100, -100}, {100, 100, 100}, {100, -100, 0}}, false}, {0, 0, 0});
    ASSERT_EQ(facets.size(),
              static_cast<std::size_t>((fillers.size() + 1) * nearFacets + filled + 1));
    const double t = reader.WeldTolerance(0.001);
    ASSERT_EQ(t, 0.001);
    const ReferenceResult expected = ReferenceWeld(corners, t);

    reader.WeldVertices(t);
    const zuMesh& mesh = reader.Mesh();
    ASSERT_EQ(mesh.VertexCount(), static_cast<int>(expected.kept.size()));
    for (int v = 0; v < mesh.VertexCount(); ++v) {
        const zuPoint3 was = corners[static_cast<size_t>(expected.kept[static_cast<size_t>(v)])];
        const zuPoint3 now = stltest::Vertex(mesh, v);
        ASSERT_TRUE(now.x == static_cast<float>(was.x) && now.y == static_cast<float>(was.y) &&
                    now.z == static_cast<float>(was.z))
            << v;
    }
    int out = 0;
    for (size_t f = 0; f < facets.size(); ++f) {
        int m[3];
        for (int k = 0; k < 3; ++k)
            m[k] = expected.fresh[3 * f + static_cast<size_t>(k)];
        if (facets[f].against)
            std::swap(m[1], m[2]);
        if (m[0] == m[1] || m[1] == m[2] || m[0] == m[2])
            continue;
        ASSERT_LT(out, mesh.FacetCount());
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(stltest::Index(mesh, out, k), m[k]) << "facet " << f;
        ++out;
    }
    EXPECT_EQ(out, mesh.FacetCount());
}

TEST(ReaderWeld, ACopyInTheSecondHalfGoesWhereTheCornersBeforeItLeftIt)
{
    // On an arc of radius 1000 (one bucket) with t = 0.001: 0 claims 0.0009, 0.0015 stays a
    // representative, and a copy of 0.0009 that comes after 0.0015's first copy goes to
    // 0.0015. With 40,000 facets the facets are mapped in two halves on two threads; 0.0015
    // comes first in the first half's first quarter or in its second, and the copy in the
    // second half.
    const auto onArc = [](double arc) {
        return zuPoint3{0, 1000 * std::cos(arc / 1000), 1000 * std::sin(arc / 1000)};
    };
    for (const int representativeAt : {2, 15000}) {
        SCOPED_TRACE(representativeAt);
        constexpr int kFacets = 40000, kCopyAt = 30000;
        zuReadSTL reader;
        for (int f = 0; f < kFacets; ++f) {
            // Two corners of every facet apart from everything else.
            const zuPoint3 b{1.0 + 0.01 * (f % 1000), 5.0 + 0.01 * (f / 1000), 0.0};
            const zuPoint3 c{b.x, b.y, 0.005};
            zuPoint3 a{0.0, 7.0 + 0.01 * f, 0.0}; // a corner of its own
            if (f == 0)
                a = onArc(0.0);
            else if (f == 1 || f == kCopyAt)
                a = onArc(0.0009);
            else if (f == representativeAt)
                a = onArc(0.0015);
            ASSERT_GE(reader.AddFacet(a, b, c, {0, 0, 0}), 0);
        }
        ASSERT_EQ(reader.WeldTolerance(0.001), 0.001);
        reader.WeldVertices(0.001);
        const zuMesh& mesh = reader.Mesh();
        ASSERT_EQ(mesh.FacetCount(), kFacets);
        EXPECT_EQ(stltest::Index(mesh, 1, 0), stltest::Index(mesh, 0, 0));
        EXPECT_NE(stltest::Index(mesh, representativeAt, 0), stltest::Index(mesh, 0, 0));
        EXPECT_EQ(stltest::Index(mesh, kCopyAt, 0), stltest::Index(mesh, representativeAt, 0));
    }
}

TEST(ReaderWeld, FollowsTheReferenceCornerByCorner)
{
    ExpectReaderWeldFollowsTheReference(3000, {});
}

TEST(ReaderWeld, FollowsTheReferenceWhenMappedInTwoHalves)
{
    // 46,001 facets: the near runs at 0, 12,000 (in the first half's second quarter) and
    // 44,000 (in the second half).
    ExpectReaderWeldFollowsTheReference(2000, {10000, 30000});
}

} // namespace
