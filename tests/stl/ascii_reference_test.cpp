// The reader's ASCII path scans lines in place; this reference walks the same files with the
// copying zuTextFile + zuTokenizer interface and a plain keyword machine, and both must give
// the same vertices and normals on every ASCII file of the repository's corpus, of our examples
// and, where it sits beside the checkout, of the shared corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CorpusManifest.h"
#include "StlTestFiles.h"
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
        for (int i = 0; i < fast.vertexCount; ++i) {
            ASSERT_EQ(fast.vertices[i].x, reference.vertices[i].x) << path << " vertex " << i;
            ASSERT_EQ(fast.vertices[i].y, reference.vertices[i].y) << path << " vertex " << i;
            ASSERT_EQ(fast.vertices[i].z, reference.vertices[i].z) << path << " vertex " << i;
        }
        for (int f = 0; f < fast.facetCount; ++f) {
            ASSERT_EQ(fast.facets[f].normal.x, reference.facets[f].normal.x) << path;
            ASSERT_EQ(fast.facets[f].normal.y, reference.facets[f].normal.y) << path;
            ASSERT_EQ(fast.facets[f].normal.z, reference.facets[f].normal.z) << path;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(fast.facets[f].vertexIndex[c], reference.facets[f].vertexIndex[c]);
        }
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
