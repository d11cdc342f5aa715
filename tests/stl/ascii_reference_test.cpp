// The reader's ASCII path scans lines in place; this reference walks the same files with the
// copying zuTextFile + zuTokenizer interface and a plain keyword machine, and both must give
// the same vertices and normals on every ASCII file of the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    zuPoint3 normal{0, 0, 0}, points[3] = {};
    int k = 0;
    std::string token;
    while (text.ReadLine() >= 0) {
        zuTokenizer tokenizer(text.Line());
        if (tokenizer.NextToken(token) == 0)
            continue;
        const std::string keyword = Lower(token);
        if (keyword == "vertex" && k < 3) {
            points[k++] = NextPoint(tokenizer);
        } else if (keyword == "facet") {
            if (tokenizer.NextToken(token) > 0 && Lower(token) == "normal")
                normal = NextPoint(tokenizer);
        } else if (keyword == "outer" || keyword == "endloop") {
            k = 0;
        } else if (keyword == "endfacet") {
            reader.AddFacet(points[0], points[1], points[2], normal);
        }
    }
}

TEST(AsciiReference, InPlaceScanMatchesTheCopyingTokenizerOnTheCorpus)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TRIGLANCE_CORPUS_DIR)) {
        const std::string path = entry.path().string();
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
    EXPECT_GE(files, 30); // the corpus holds 35 ASCII files
}

} // namespace
