// The reader's progress callback: what it hears while a model is read and welded, and what a
// stop leaves behind, for both file kinds and both stages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "StlTestFiles.h"
#include "stl/LoadModelLikeDocument.h"

using namespace stltest;

namespace
{

// A strip of unit triangles at x = 0, 1, 2, ...: neighbours share a corner, so the weld
// leaves 2 * facets + 1 vertices.
std::vector<Triangle> Strip(int facets)
{
    std::vector<Triangle> triangles;
    triangles.reserve(static_cast<size_t>(facets));
    for (int i = 0; i < facets; ++i)
        triangles.push_back(UnitTriangle(static_cast<float>(i)));
    return triangles;
}

std::string AsciiStrip(int facets)
{
    std::string out = "solid strip\n";
    for (int i = 0; i < facets; ++i) {
        const std::string x = std::to_string(i), x1 = std::to_string(i + 1);
        out += " facet normal 0 0 1\n  outer loop\n   vertex " + x + " 0 0\n   vertex " + x1 +
               " 0 0\n   vertex " + x + " 1 0\n  endloop\n endfacet\n";
    }
    return out + "endsolid strip\n";
}

struct Heard {
    zuReadSTL::Stage stage;
    double done;
};

// Records every report and asks to stop at the first report of stopStage, when given.
struct Listener {
    std::vector<Heard> heard;
    bool stop = false;
    zuReadSTL::Stage stopStage = zuReadSTL::Stage::read;

    static bool Callback(void* context, zuReadSTL::Stage stage, double done)
    {
        auto* self = static_cast<Listener*>(context);
        self->heard.push_back({stage, done});
        return !(self->stop && stage == self->stopStage);
    }
    int Count(zuReadSTL::Stage stage) const
    {
        int n = 0;
        for (const Heard& h : heard)
            n += h.stage == stage;
        return n;
    }
};

constexpr int kFacets = 200000; // three full slices of binary records and then some
constexpr int kAsciiFacets = 40000;

struct Case {
    const char* name;
    bool ascii;
    int facets;
};

const Case kCases[] = {{"binary", false, kFacets}, {"ascii", true, kAsciiFacets}};

std::string Contents(const Case& c)
{
    return c.ascii ? AsciiStrip(c.facets) : BinaryImage(Strip(c.facets));
}

} // namespace

class ReadProgress : public ::testing::TestWithParam<Case>
{
};

TEST_P(ReadProgress, ReportsBothStagesInOrderAndChangesNothing)
{
    const Case& c = GetParam();
    TempFile file(Contents(c));
    zuReadSTL quiet;
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), quiet, nullptr));

    Listener listener;
    zuReadSTL reader;
    reader.SetProgress(&Listener::Callback, &listener);
    ASSERT_TRUE(LoadModelLikeDocument(file.path.c_str(), reader, nullptr));
    EXPECT_FALSE(reader.Cancelled());
    EXPECT_EQ(reader.facetCount, c.facets);
    EXPECT_EQ(reader.vertexCount, 2 * c.facets + 1);
    EXPECT_EQ(reader.facetCount, quiet.facetCount);
    EXPECT_EQ(reader.vertexCount, quiet.vertexCount);

    EXPECT_GE(listener.Count(zuReadSTL::Stage::read), 2);
    EXPECT_GE(listener.Count(zuReadSTL::Stage::weld), 2);
    // The read comes first, and within a stage the share done never goes back.
    for (size_t i = 1; i < listener.heard.size(); ++i) {
        const Heard& a = listener.heard[i - 1];
        const Heard& b = listener.heard[i];
        EXPECT_LE(static_cast<int>(a.stage), static_cast<int>(b.stage)) << i;
        if (a.stage == b.stage) {
            EXPECT_LE(a.done, b.done) << i;
        }
        EXPECT_GE(b.done, 0.0);
        EXPECT_LE(b.done, 1.0);
    }
}

// A load of the case's file whose listener asks to stop at the first report of stage.
struct StoppedLoad {
    StoppedLoad(const Case& c, zuReadSTL::Stage stage) : file(Contents(c))
    {
        listener.stop = true;
        listener.stopStage = stage;
        reader.SetProgress(&Listener::Callback, &listener);
        loaded = LoadModelLikeDocument(file.path.c_str(), reader, &failure);
    }
    TempFile file;
    Listener listener;
    zuReadSTL reader;
    Failure failure;
    bool loaded = false;
};

TEST_P(ReadProgress, StopDuringTheReadKeepsAPartAndSaysCancelled)
{
    const Case& c = GetParam();
    StoppedLoad load(c, zuReadSTL::Stage::read);
    const TempFile& file = load.file;
    const Listener& listener = load.listener;
    const zuReadSTL& reader = load.reader;
    const Failure& failure = load.failure;
    EXPECT_FALSE(load.loaded);
    EXPECT_TRUE(reader.Cancelled());
    EXPECT_EQ(failure.Message(), "cannot read " + file.path + ": " + std::strerror(ECANCELED));
    // Stopped at the first report: a part was read, none of it welded.
    EXPECT_GT(reader.facetCount, 0);
    EXPECT_LT(reader.facetCount, c.facets);
    EXPECT_EQ(reader.vertexCount, 3 * reader.facetCount);
    EXPECT_EQ(listener.Count(zuReadSTL::Stage::read), 1);
    EXPECT_EQ(listener.Count(zuReadSTL::Stage::weld), 0);
}

TEST_P(ReadProgress, StopDuringTheWeldLeavesTheModelAsRead)
{
    const Case& c = GetParam();
    StoppedLoad load(c, zuReadSTL::Stage::weld);
    const Listener& listener = load.listener;
    const zuReadSTL& reader = load.reader;
    EXPECT_FALSE(load.loaded);
    EXPECT_TRUE(reader.Cancelled());
    EXPECT_EQ(reader.facetCount, c.facets);
    EXPECT_EQ(reader.vertexCount, 3 * c.facets);
    // Every facet still names its own three corners.
    const zuMesh& mesh = reader.Mesh();
    for (int f = 0; f < reader.facetCount; f += 997)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(stltest::Index(mesh, f, k) / 3, f);
    EXPECT_EQ(listener.Count(zuReadSTL::Stage::weld), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadProgress, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
