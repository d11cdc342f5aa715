// The figures of a model (zuMeasureMesh): small meshes whose answers follow from their shape, a
// larger torus against the plain reference in every facet order, the file normals through the
// reader, cancelling, and inputs built to make the measuring slow or greedy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MeshFiguresReference.h"
#include "MeshSupport.h"
#include "StlTestFiles.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMeshFigures.h"

namespace
{

using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

// A welded mesh of triangles: equal points become one vertex, in the order they first appear.
std::shared_ptr<zuMesh> MeshOf(const std::vector<Triangle>& triangles)
{
    std::map<Point, int> numbers;
    std::vector<float> positions;
    std::vector<int> indices;
    for (const Triangle& t : triangles)
        for (const Point& p : t) {
            const auto [at, added] = numbers.insert({p, static_cast<int>(numbers.size())});
            if (added)
                positions.insert(positions.end(), p.begin(), p.end());
            indices.push_back(at->second);
        }
    return MakeMesh(positions, indices);
}

// A cube of side 20 with its low corner at (x, y, z), every facet wound anticlockwise seen
// from outside. Corner k sits at (k & 1, k & 2, k & 4) times the side.
std::vector<Triangle> Cube(float x = 0, float y = 0, float z = 0)
{
    const auto corner = [&](int k) {
        return Point{x + ((k & 1) ? 20.0f : 0.0f), y + ((k & 2) ? 20.0f : 0.0f),
                     z + ((k & 4) ? 20.0f : 0.0f)};
    };
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::vector<Triangle> triangles;
    for (const auto& f : faces)
        triangles.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    return triangles;
}

std::vector<Triangle> Joined(std::vector<Triangle> a, const std::vector<Triangle>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Triangle Reversed(Triangle t)
{
    std::swap(t[1], t[2]);
    return t;
}

struct Expected {
    int facets, vertices;
    std::int64_t edges, open, nonManifold, inconsistent;
    int degenerate, shells;
    double area;
    bool closed;
    double volume; // checked only when closed
};

void ExpectFigures(const zuMeshFigures& f, const Expected& e)
{
    EXPECT_EQ(f.facets, e.facets);
    EXPECT_EQ(f.vertices, e.vertices);
    EXPECT_EQ(f.edges, e.edges);
    EXPECT_EQ(f.openEdges, e.open);
    EXPECT_EQ(f.nonManifoldEdges, e.nonManifold);
    EXPECT_EQ(f.inconsistentEdges, e.inconsistent);
    EXPECT_EQ(f.degenerateFacets, e.degenerate);
    EXPECT_EQ(f.shells, e.shells);
    EXPECT_DOUBLE_EQ(f.area, e.area);
    EXPECT_EQ(f.closed, e.closed);
    if (e.closed) {
        EXPECT_DOUBLE_EQ(f.volume, e.volume);
    }
}

struct ShapeCase {
    const char* name;
    std::vector<Triangle> triangles;
    Expected expected;
};

std::vector<ShapeCase> ShapeCases()
{
    std::vector<Triangle> withoutOne = Cube();
    withoutOne.erase(withoutOne.begin() + 1);
    std::vector<Triangle> flippedOne = Cube();
    flippedOne[0] = Reversed(flippedOne[0]);
    std::vector<Triangle> insideOut = Cube();
    std::transform(insideOut.begin(), insideOut.end(), insideOut.begin(), Reversed);
    const Triangle single = {Point{0, 0, 0}, Point{20, 0, 0}, Point{0, 20, 0}};
    // Side 20 and 12 facets of 200 each: area 2400, volume 8000; 12 sides and 6 diagonals.
    return {
        {"ClosedCube", Cube(), {12, 8, 18, 0, 0, 0, 0, 1, 2400, true, 8000}},
        // The missing facet's three edges keep one facet each.
        {"CubeWithoutOneFacet", withoutOne, {11, 8, 18, 3, 0, 0, 0, 1, 2200, false, 0}},
        // The shared edge has four facets: one non-manifold edge, and it joins the shells.
        {"TwoCubesSharingAnEdge",
         Joined(Cube(), Cube(20, 20, 0)),
         {24, 14, 35, 0, 1, 0, 0, 1, 4800, false, 0}},
        // A shared corner joins nothing, and every edge is still sound.
        {"TwoCubesSharingACorner",
         Joined(Cube(), Cube(20, 20, 20)),
         {24, 15, 36, 0, 0, 0, 0, 2, 4800, true, 16000}},
        // Each edge of the turned facet now has two facets running the same way.
        {"CubeWithATurnedFacet", flippedOne, {12, 8, 18, 0, 0, 3, 0, 1, 2400, false, 0}},
        {"CubeInsideOut", insideOut, {12, 8, 18, 0, 0, 0, 0, 1, 2400, true, -8000}},
        // Degenerate facets bring no edges: the cube stays closed and one shell.
        {"CubeAndACollinearFacet",
         Joined(Cube(), {{Point{0, 0, 0}, Point{10, 0, 0}, Point{20, 0, 0}}}),
         {13, 9, 18, 0, 0, 0, 1, 1, 2400, true, 8000}},
        {"CubeAndAFacetWithARepeatedCorner",
         Joined(Cube(), {{Point{0, 0, 0}, Point{0, 0, 0}, Point{20, 20, 20}}}),
         {13, 8, 18, 0, 0, 0, 1, 1, 2400, true, 8000}},
        {"OneTriangle", {single}, {1, 3, 3, 3, 0, 0, 0, 1, 200, false, 0}},
        {"OneTriangleTwiceTheSameWay", {single, single}, {2, 3, 3, 0, 0, 3, 0, 1, 400, false, 0}},
        {"OneTriangleThreeTimes",
         {single, single, Reversed(single)},
         {3, 3, 3, 0, 3, 0, 0, 1, 600, false, 0}},
        {"OnlyADegenerateFacet",
         {{Point{0, 0, 0}, Point{10, 0, 0}, Point{20, 0, 0}}},
         {1, 3, 0, 0, 0, 0, 1, 0, 0, false, 0}},
    };
}

TEST(MeshFigures, ShapesWithKnownAnswers)
{
    for (const ShapeCase& c : ShapeCases()) {
        const auto mesh = MeshOf(c.triangles);
        for (int threads : {1, 2, 3}) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(threads) + " threads");
            const std::optional<zuMeshFigures> figures = zuMeasureMesh(*mesh, nullptr, threads);
            ASSERT_TRUE(figures);
            ExpectFigures(*figures, c.expected);
        }
    }
}

// The closed cube of side 20 written in units 2^-exponent times as large (a part of a few
// micrometres written in metres, down to far below): read and welded as the document does, it
// keeps its facets, and its figures are the cube's at that size.
TEST(MeshFigures, AModelKeepsItsFacetsAndFiguresWhateverItsUnits)
{
    for (int exponent : {0, -20, -30, -40}) {
        SCOPED_TRACE("2^" + std::to_string(exponent));
        const double scale = std::ldexp(1.0, exponent);
        std::vector<stltest::Triangle> records;
        for (const Triangle& t : Cube()) {
            stltest::Triangle record{{0, 0, 0}, {}};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    record.corners[c][k] = static_cast<float>(t[c][k] * scale);
            records.push_back(record);
        }
        const stltest::TempFile file(stltest::BinaryImage(records));
        zuReadSTL reader;
        Failure failure;
        ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, &failure))
            << failure.Message();
        const std::optional<zuMeshFigures> figures = zuMeasureMesh(reader.Mesh());
        ASSERT_TRUE(figures);
        ExpectFigures(*figures, {12, 8, 18, 0, 0, 0, 0, 1, 2400 * scale * scale, true,
                                 8000 * scale * scale * scale});
    }
}

TEST(MeshFigures, SizeAndCornersAreTheBoundsAsRead)
{
    const auto mesh = MeshOf(Joined(Cube(-5, 2, 0.5f), Cube(20, 20, 20)));
    const zuMeshFigures figures = *zuMeasureMesh(*mesh);
    EXPECT_DOUBLE_EQ(figures.min.x, -5);
    EXPECT_DOUBLE_EQ(figures.min.y, 2);
    EXPECT_DOUBLE_EQ(figures.min.z, 0.5);
    EXPECT_DOUBLE_EQ(figures.max.x, 40);
    EXPECT_DOUBLE_EQ(figures.max.y, 40);
    EXPECT_DOUBLE_EQ(figures.max.z, 40);
    EXPECT_DOUBLE_EQ(figures.Size().x, 45);
    EXPECT_DOUBLE_EQ(figures.Size().y, 38);
    EXPECT_DOUBLE_EQ(figures.Size().z, 39.5);
}

TEST(MeshFigures, EmptyMeshHasNoFigures)
{
    const auto mesh = MakeMesh({}, {});
    const zuMeshFigures figures = *zuMeasureMesh(*mesh);
    ExpectFigures(figures, {0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0});
    EXPECT_EQ(figures.flippedFacets, 0);
}

// A torus of rings x segments quads cut in two: closed, one shell, 3 edges per quad.
std::vector<Triangle> Torus(int rings, int segments)
{
    const auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % rings) / rings, v = 2 * M_PI * (j % segments) / segments;
        const double r = 100 + 30 * std::cos(v);
        return Point{static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                     static_cast<float>(30 * std::sin(v))};
    };
    std::vector<Triangle> triangles;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            triangles.push_back({point(i, j), point(i + 1, j), point(i + 1, j + 1)});
            triangles.push_back({point(i, j), point(i + 1, j + 1), point(i, j + 1)});
        }
    return triangles;
}

void ExpectAsReference(const zuMesh& mesh, const zuMeshFigures& f)
{
    const stltest::ReferenceFigures r = stltest::MeasureByReference(mesh);
    EXPECT_EQ(f.facets, mesh.FacetCount());
    EXPECT_EQ(f.vertices, mesh.VertexCount());
    EXPECT_EQ(f.edges, r.edges);
    EXPECT_EQ(f.openEdges, r.openEdges);
    EXPECT_EQ(f.nonManifoldEdges, r.nonManifoldEdges);
    EXPECT_EQ(f.inconsistentEdges, r.inconsistentEdges);
    EXPECT_EQ(f.degenerateFacets, r.degenerateFacets);
    EXPECT_EQ(f.shells, r.shells);
    EXPECT_EQ(f.closed, r.closed);
    EXPECT_NEAR(f.area, static_cast<double>(r.area), 1e-9 * static_cast<double>(r.area) + 1e-12);
    // From the box's centre or from the origin: for a closed mesh the same sum, rounded
    // differently.
    if (r.closed) {
        EXPECT_NEAR(f.volume, static_cast<double>(r.volume),
                    1e-9 * static_cast<double>(r.volumeScale));
    }
}

TEST(MeshFigures, TorusInAnyOrderAgreesWithTheReferenceOnAnyNumberOfThreads)
{
    // 240,000 facets: many chunks and vertex ranges, so the threads share the work.
    std::vector<Triangle> triangles = Torus(300, 400);
    std::mt19937 random(20);
    for (const char* order : {"as made", "facets shuffled", "shuffled and some turned"}) {
        SCOPED_TRACE(order);
        if (std::string(order) != "as made")
            std::shuffle(triangles.begin(), triangles.end(), random);
        if (std::string(order) == "shuffled and some turned")
            for (std::size_t k = 0; k < triangles.size(); k += 97)
                triangles[k] = Reversed(triangles[k]);
        const auto mesh = MeshOf(triangles);
        const zuMeshFigures one = *zuMeasureMesh(*mesh, nullptr, 1);
        ExpectAsReference(*mesh, one);
        if (std::string(order) == "as made") {
            EXPECT_TRUE(one.closed);
            EXPECT_EQ(one.shells, 1);
            EXPECT_EQ(one.edges, 3 * 300 * 400);
            // A torus of radii 100 and 30 holds 2 pi^2 R r^2; the facets cut a little off.
            EXPECT_NEAR(one.volume, 2 * M_PI * M_PI * 100 * 30 * 30, 0.001 * one.volume);
        }
        for (int threads : {2, 4}) {
            const zuMeshFigures more = *zuMeasureMesh(*mesh, nullptr, threads);
            EXPECT_EQ(more.area, one.area) << threads; // summed in the same order
            EXPECT_EQ(more.volume, one.volume) << threads;
            EXPECT_EQ(more.shells, one.shells) << threads;
            EXPECT_EQ(more.edges, one.edges) << threads;
            EXPECT_EQ(more.inconsistentEdges, one.inconsistentEdges) << threads;
        }
    }
}

TEST(MeshFigures, CancelledMeasuringGivesNothing)
{
    const auto mesh = MeshOf(Torus(100, 100));
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(zuMeasureMesh(*mesh, &cancel));
    EXPECT_FALSE(zuMeasureMesh(*mesh, &cancel, 1));
    cancel = false;
    EXPECT_TRUE(zuMeasureMesh(*mesh, &cancel));
}

// A hinge: two facets along the x axis, the second folded up from the first's plane by
// degrees (0: both flat in z = 0), running opposite ways along their edge.
std::vector<Triangle> Hinge(double degrees)
{
    const float c = static_cast<float>(10 * std::cos(degrees * M_PI / 180));
    const float s = static_cast<float>(10 * std::sin(degrees * M_PI / 180));
    return {{Point{0, 0, 0}, Point{10, 0, 0}, Point{0, 10, 0}},
            {Point{10, 0, 0}, Point{0, 0, 0}, Point{0, -c, s}}};
}

// The kept edges as pairs of corner positions, each pair's lower vertex first.
std::vector<std::pair<Point, Point>> EdgePoints(const zuMesh& mesh,
                                                const std::vector<std::int32_t>& ends)
{
    const auto at = [&mesh](std::int32_t v) {
        const float* p = mesh.Positions() + 3 * static_cast<std::size_t>(v);
        return Point{p[0], p[1], p[2]};
    };
    std::vector<std::pair<Point, Point>> points;
    for (std::size_t k = 0; k + 1 < ends.size(); k += 2) {
        EXPECT_LT(ends[k], ends[k + 1]) << "lower vertex first";
        points.emplace_back(at(ends[k]), at(ends[k + 1]));
    }
    return points;
}

TEST(MeshEdges, FlaggedEdgesAndCreasesOfShapesWithKnownAnswers)
{
    std::vector<Triangle> withoutOne = Cube();
    withoutOne.erase(withoutOne.begin() + 1);
    std::vector<Triangle> turnedOne = Cube();
    turnedOne[0] = Reversed(turnedOne[0]);
    struct Case {
        const char* name;
        std::vector<Triangle> triangles;
        std::size_t flagged, creases;
    };
    // A cube's 12 sides are creases (its faces meet at 90 degrees), its 6 diagonals are flat.
    const Case cases[] = {
        {"ClosedCube", Cube(), 0, 12},
        // The missing facet's three edges are open; two of them were sides.
        {"CubeWithoutOneFacet", withoutOne, 3, 10},
        // The shared side is non-manifold, no longer a crease of either cube.
        {"TwoCubesSharingAnEdge", Joined(Cube(), Cube(20, 20, 0)), 1, 22},
        // The turned facet's edges run the same way as their neighbours': flagged, and its
        // diagonal stays flat, its two sides creases.
        {"CubeWithATurnedFacet", turnedOne, 3, 12},
        {"HingeFoldedBy20Degrees", Hinge(20), 4, 0},
        {"HingeFoldedBy40Degrees", Hinge(40), 4, 1},
        {"HingeFolded180DegreesBack", Hinge(179), 4, 1},
    };
    for (const Case& c : cases) {
        const auto mesh = MeshOf(c.triangles);
        zuMeshEdges one;
        ASSERT_TRUE(zuMeasureMesh(*mesh, nullptr, 1, &one)) << c.name;
        EXPECT_EQ(one.FlaggedCount(), c.flagged) << c.name;
        EXPECT_EQ(one.CreaseCount(), c.creases) << c.name;
        EdgePoints(*mesh, one.flagged);
        EdgePoints(*mesh, one.creases);
        for (int threads : {2, 3}) {
            zuMeshEdges more;
            ASSERT_TRUE(zuMeasureMesh(*mesh, nullptr, threads, &more));
            EXPECT_EQ(more.flagged, one.flagged) << c.name << " on " << threads << " threads";
            EXPECT_EQ(more.creases, one.creases) << c.name << " on " << threads << " threads";
        }
    }
}

TEST(MeshEdges, TheOpenEdgesAreTheMissingFacetsSides)
{
    std::vector<Triangle> cube = Cube();
    const Triangle missing = cube[1];
    cube.erase(cube.begin() + 1);
    const auto mesh = MeshOf(cube);
    zuMeshEdges edges;
    ASSERT_TRUE(zuMeasureMesh(*mesh, nullptr, 0, &edges));
    std::set<std::set<Point>> found;
    for (const auto& [a, b] : EdgePoints(*mesh, edges.flagged))
        found.insert({a, b});
    const std::set<std::set<Point>> expected = {
        {missing[0], missing[1]}, {missing[1], missing[2]}, {missing[2], missing[0]}};
    EXPECT_EQ(found, expected);
}

TEST(MeshEdges, ManyEdgesAreKeptInTheOrderOfTheirLowerVertexOnAnyNumberOfThreads)
{
    // 240,000 facets over many vertex ranges; every 97th facet turned: 3 flagged edges each.
    std::vector<Triangle> triangles = Torus(300, 400);
    for (std::size_t k = 0; k < triangles.size(); k += 97)
        triangles[k] = Reversed(triangles[k]);
    const auto mesh = MeshOf(triangles);
    zuMeshEdges one;
    const zuMeshFigures figures = *zuMeasureMesh(*mesh, nullptr, 1, &one);
    EXPECT_EQ(static_cast<std::int64_t>(one.FlaggedCount()),
              figures.openEdges + figures.nonManifoldEdges + figures.inconsistentEdges);
    EXPECT_GT(one.FlaggedCount(), 0u);
    for (std::size_t k = 2; k < one.flagged.size(); k += 2)
        ASSERT_LE(one.flagged[k - 2], one.flagged[k]);
    for (int threads : {2, 4}) {
        zuMeshEdges more;
        ASSERT_TRUE(zuMeasureMesh(*mesh, nullptr, threads, &more));
        EXPECT_EQ(more.flagged, one.flagged) << threads;
        EXPECT_EQ(more.creases, one.creases) << threads;
    }
}

// The file normals, through the reader: a binary cube whose first facet's normal is changed.
struct NormalCase {
    const char* name;
    std::array<float, 3> normal;
    int flipped;
    std::int64_t inconsistent;
};

TEST(MeshFigures, FileNormalAgainstTheWindingIsCountedAndTurnsTheFacet)
{
    // The cube's first facet, (0,0,0) (0,20,0) (20,0,0), faces -z.
    const NormalCase cases[] = {
        {"Outwards", {0, 0, -1}, 0, 0},
        // The reader turns the facet to follow its normal: its three edges become inconsistent.
        {"Inwards", {0, 0, 1}, 1, 3},
        {"JustOver90Degrees", {1, 0, 0.02f}, 1, 3},
        {"AtRightAngles", {1, 0, 0}, 0, 0},
        {"Zero", {0, 0, 0}, 0, 0},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stltest::Triangle> records;
        for (const Triangle& t : Cube()) {
            const float ux = t[1][0] - t[0][0], uy = t[1][1] - t[0][1], uz = t[1][2] - t[0][2];
            const float vx = t[2][0] - t[0][0], vy = t[2][1] - t[0][1], vz = t[2][2] - t[0][2];
            stltest::Triangle r{
                {(uy * vz - uz * vy) / 400, (uz * vx - ux * vz) / 400, (ux * vy - uy * vx) / 400},
                {{t[0][0], t[0][1], t[0][2]},
                 {t[1][0], t[1][1], t[1][2]},
                 {t[2][0], t[2][1], t[2][2]}}};
            records.push_back(r);
        }
        ASSERT_EQ(records[0].normal[2], -1.0f);
        std::copy(c.normal.begin(), c.normal.end(), records[0].normal);
        const stltest::TempFile file(stltest::BinaryImage(records));
        zuReadSTL reader;
        Failure failure;
        int flipped = -1;
        ASSERT_TRUE(
            LoadModelLikeDocument(file.path.c_str(), reader, &failure, nullptr, {}, &flipped))
            << failure.Message();
        EXPECT_EQ(flipped, c.flipped);
        std::shared_ptr<zuMesh> mesh = reader.TakeMesh();
        mesh->SetFlippedFacets(flipped);
        const zuMeshFigures figures = *zuMeasureMesh(*mesh);
        EXPECT_EQ(figures.flippedFacets, c.flipped);
        EXPECT_EQ(figures.inconsistentEdges, c.inconsistent);
        EXPECT_EQ(figures.closed, c.inconsistent == 0);
        EXPECT_EQ(figures.vertices, 8);
    }
}

// The highest resident memory while body runs above what the process held before, in kB;
// -1 when the kernel cannot reset the peak.
template <class Body> long PeakKilobytesAbove(Body body)
{
    const auto field = [](const char* name) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(name, 0) == 0)
                return std::stol(line.substr(std::string(name).size()));
        return -1L;
    };
    std::ofstream clear("/proc/self/clear_refs");
    if (!(clear << "5" << std::flush))
        return -1;
    const long before = field("VmRSS:");
    body();
    return field("VmHWM:") - before;
}

// What a measuring may need: about 8 bytes a facet, and a few huge pages of slack.
void ExpectLean(long kilobytes, int facets)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory counts as the process's";
#endif
    if (kilobytes < 0)
        GTEST_SKIP() << "the peak memory cannot be reset here";
    EXPECT_LT(kilobytes, (12L * facets) / 1024 + 16 * 1024) << facets << " facets";
}

TEST(HostileMesh, OneFacetRepeatedSoThatEveryEdgeIsNonManifold)
{
    constexpr int kCopies = 100000;
    std::vector<int> indices;
    for (int k = 0; k < kCopies; ++k)
        indices.insert(indices.end(), {0, 1, 2});
    const auto mesh = MakeMesh({0, 0, 0, 20, 0, 0, 0, 20, 0}, indices);
    std::optional<zuMeshFigures> figures;
    const long peak = PeakKilobytesAbove([&] { figures = zuMeasureMesh(*mesh); });
    ASSERT_TRUE(figures);
    ExpectFigures(*figures, {kCopies, 3, 3, 0, 3, 0, 0, 1, 200.0 * kCopies, false, 0});
    ExpectLean(peak, kCopies);
}

TEST(HostileMesh, AMillionSeparateFacetsAreAMillionShells)
{
    constexpr int kFacets = 1000000;
    std::vector<float> positions;
    std::vector<int> indices;
    positions.reserve(9 * static_cast<std::size_t>(kFacets));
    for (int k = 0; k < kFacets; ++k) {
        const float x = static_cast<float>(k % 1000) * 4, y = static_cast<float>(k / 1000) * 4;
        positions.insert(positions.end(), {x, y, 0, x + 2, y, 0, x, y + 2, 0});
        indices.insert(indices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
    }
    const auto mesh = MakeMesh(positions, indices);
    std::optional<zuMeshFigures> figures;
    const long peak = PeakKilobytesAbove([&] { figures = zuMeasureMesh(*mesh); });
    ASSERT_TRUE(figures);
    ExpectFigures(*figures, {kFacets, 3 * kFacets, 3 * kFacets, 3 * kFacets, 0, 0, 0, kFacets,
                             2.0 * kFacets, false, 0});
    ExpectLean(peak, kFacets);
}

TEST(HostileMesh, FiftyMegabytesOfRandomBytes)
{
    // The file of: python3 -c "import random; r=random.Random(7);
    //   open('random.stl','wb').write(r.randbytes(50*1024*1024))"
    const stltest::TempFile file(stltest::PythonRandomBytes(7, 50u << 20));
    zuReadSTL reader;
    Failure failure;
    int flipped = 0;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, &failure, nullptr, {}, &flipped))
        << failure.Message();
    std::shared_ptr<zuMesh> mesh = reader.TakeMesh();
    mesh->SetFlippedFacets(flipped);
    ASSERT_GT(mesh->FacetCount(), 0);
    std::optional<zuMeshFigures> figures;
    const long peak = PeakKilobytesAbove([&] { figures = zuMeasureMesh(*mesh); });
    ASSERT_TRUE(figures);
    ExpectAsReference(*mesh, *figures);
    EXPECT_TRUE(std::isfinite(figures->area));
    EXPECT_TRUE(std::isfinite(figures->volume));
    // Random normals point against their corners about as often as not.
    EXPECT_GT(figures->flippedFacets, mesh->FacetCount() / 3);
    EXPECT_LT(figures->flippedFacets, 2 * mesh->FacetCount() / 3);
    ExpectLean(peak, mesh->FacetCount());
}

} // namespace
