// The reader's ASCII path scans lines in place; this reference walks the same files with the
// copying zuTextFile + zuTokenizer interface and a plain keyword machine, and both must give
// the same vertices and normals on every ASCII file of the repository's corpus, of our examples
// and, where it sits beside the checkout, of the shared corpus: the same mesh as read, the same
// bounds in the file's own precision, and the same weld.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "CorpusManifest.h"
#include "StlTestFiles.h"
#include "stl/zuMesh.h"
#include "stl/zuNumber.h"
#include "stl/zuReadSTL.h"
#include "stl/zuTextFile.h"
#include "stl/zuTokenizer.h"

namespace
{

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

zuPoint3 NextPoint(zuTokenizer& tokenizer)
{
    double xyz[3] = {0, 0, 0};
    std::string token;
    for (double& v : xyz)
        if (tokenizer.NextToken(token) > 0)
            v = zuParseNumber(token);
    return {xyz[0], xyz[1], xyz[2]};
}

void ReadByReference(const std::string& path, zuReadSTL& reader)
{
    zuTextFile text;
    ASSERT_TRUE(text.Open(path.c_str()));
    // Each facet has its own normal (zero unless given) and the corners set since the
    // previous facet ended; the corners form a facet only when all three were set.
    zuPoint3 normal{0, 0, 0}, points[3] = {};
    int k = 0, set = 0; // set: a bit per corner
    std::string token;
    while (text.ReadLine() >= 0) {
        zuTokenizer tokenizer(text.Line());
        if (tokenizer.NextToken(token) == 0)
            continue;
        const std::string keyword = Lower(token);
        if (keyword == "vertex" && k < 3) {
            set |= 1 << k;
            points[k++] = NextPoint(tokenizer);
        } else if (keyword == "facet") {
            if (tokenizer.NextToken(token) > 0 && Lower(token) == "normal")
                normal = NextPoint(tokenizer);
        } else if (keyword == "outer" || keyword == "endloop") {
            k = 0;
        } else if (keyword == "endfacet") {
            if (set == 7)
                reader.AddFacet(points[0], points[1], points[2], normal);
            normal = {0, 0, 0};
            k = set = 0;
        }
    }
}

void ExpectSameMesh(const zuMesh& a, const zuMesh& b, const std::string& what)
{
    ASSERT_EQ(a.VertexCount(), b.VertexCount()) << what;
    ASSERT_EQ(a.FacetCount(), b.FacetCount()) << what;
    const size_t v = 3 * static_cast<size_t>(a.VertexCount());
    const size_t f = 3 * static_cast<size_t>(a.FacetCount());
    EXPECT_TRUE(std::equal(a.Positions(), a.Positions() + v, b.Positions())) << what;
    EXPECT_TRUE(std::equal(a.Normals(), a.Normals() + f, b.Normals())) << what;
    EXPECT_TRUE(std::equal(a.Indices(), a.Indices() + f, b.Indices())) << what;
}

// A folder to sweep and how many ASCII files it must hold, so that a sweep over nothing fails.
struct SweepFolder {
    const char* name;
    std::string dir;
    bool optional;
    int minimumAsciiFiles;
};

void PrintTo(const SweepFolder& folder, std::ostream* out)
{
    *out << folder.dir;
}

int AsciiFilesInManifest()
{
    int count = 0;
    for (const stltest::ManifestEntry& e : stltest::ReadManifest(stltest::RepositoryCorpusDir()))
        count += e.format == "ascii";
    return count;
}

class AsciiReference : public ::testing::TestWithParam<SweepFolder>
{
};

TEST_P(AsciiReference, InPlaceScanMatchesTheCopyingTokenizer)
{
    const SweepFolder& folder = GetParam();
    std::error_code ignored;
    if (folder.optional && !std::filesystem::is_directory(folder.dir, ignored))
        GTEST_SKIP() << folder.dir << " is not there (the shared corpus is optional)";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || entry.path().extension() == ".tsv" ||
            entry.path().extension() == ".md")
            continue;
        zuReadSTL fast;
        stltest::ReadFile(fast, path);
        if (fast.LastFormat() != zuReadSTL::Format::ascii)
            continue;
        ++files;
        zuReadSTL reference;
        ReadByReference(path, reference);
        ASSERT_EQ(fast.facetCount, reference.facetCount) << path;
        ASSERT_EQ(fast.vertexCount, reference.vertexCount) << path;
        zuPoint3 fastMin{}, fastMax{}, referenceMin{}, referenceMax{};
        ASSERT_EQ(fast.Bounds(fastMin, fastMax), reference.Bounds(referenceMin, referenceMax));
        EXPECT_TRUE(fastMin.x == referenceMin.x && fastMin.y == referenceMin.y &&
                    fastMin.z == referenceMin.z && fastMax.x == referenceMax.x &&
                    fastMax.y == referenceMax.y && fastMax.z == referenceMax.z)
            << path;
        const double tolerance = fast.WeldTolerance(0.001);
        ASSERT_EQ(tolerance, reference.WeldTolerance(0.001)) << path;
        ExpectSameMesh(fast.Mesh(), reference.Mesh(), path + " as read");
        // Equal points weld alike only when they are equal doubles.
        zuReadSTL fastWelded, referenceWelded;
        stltest::ReadFile(fastWelded, path);
        ReadByReference(path, referenceWelded);
        fastWelded.WeldVertices(tolerance);
        referenceWelded.WeldVertices(tolerance);
        ExpectSameMesh(fastWelded.Mesh(), referenceWelded.Mesh(), path + " welded");
    }
    EXPECT_GE(files, folder.minimumAsciiFiles) << folder.dir;
}

INSTANTIATE_TEST_SUITE_P(
    Corpora, AsciiReference,
    ::testing::Values(
        SweepFolder{"InRepository", stltest::RepositoryCorpusDir(), false, AsciiFilesInManifest()},
        SweepFolder{"Examples", std::string(TRIGLANCE_SOURCE_DIR) + "/examples", false, 3},
        // The shared corpus holds 35 ASCII files.
        SweepFolder{"Shared", stltest::SharedCorpusDir(), true, 30}),
    [](const ::testing::TestParamInfo<SweepFolder>& info) { return std::string(info.param.name); });

} // namespace
