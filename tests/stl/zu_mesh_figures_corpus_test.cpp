// Real STL files by others, measured (zuMeasureMesh) after the document's load and compared
// with the plain reference worked out from the same welded mesh. The repository's corpus
// (tests/data/stl) always runs; the shared corpus where it sits beside the checkout. For a
// complete single-image binary file, the facets whose normal points against their corners are
// also counted straight from its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusManifest.h"
#include "MeshFiguresReference.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMeshFigures.h"

namespace
{

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const stltest::ManifestEntry& entry :
         stltest::ReadManifest(stltest::RepositoryCorpusDir()))
        files.push_back(stltest::RepositoryCorpusDir() + "/" + entry.file);
    if (stltest::SharedCorpusPresent()) {
        std::error_code ignored;
        for (const auto& item : fs::directory_iterator(stltest::SharedCorpusDir(), ignored)) {
            std::string extension = item.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (item.is_regular_file() && extension == ".stl")
                files.push_back(item.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

float FloatAt(const std::string& bytes, std::size_t at)
{
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The records of a binary file whose size is exactly what its count promises, read plainly:
// how many kept facets (finite corners, a cross product longer than 1e-13) have a usable
// normal (finite, longer than 1e-13) at more than 90 degrees from their cross product.
// -1 for any other file.
int FlippedInRecords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    const std::string bytes = contents.str();
    if (bytes.size() < 84 || bytes.compare(0, 5, "solid") == 0)
        return -1;
    std::uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    if (bytes.size() != 84 + 50 * static_cast<std::size_t>(count))
        return -1;
    int flipped = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = 84 + 50 * r;
        double v[12];
        for (int k = 0; k < 12; ++k)
            v[k] = FloatAt(bytes, at + 4 * k);
        if (!std::all_of(v + 3, v + 12, [](double x) { return std::isfinite(x); }))
            continue;
        const double u[3] = {v[6] - v[3], v[7] - v[4], v[8] - v[5]};
        const double w[3] = {v[9] - v[3], v[10] - v[4], v[11] - v[5]};
        const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        const double crossLength = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        const double normalLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (!(crossLength > 1e-13) || !(normalLength > 1e-13) || !std::isfinite(normalLength))
            continue;
        flipped += v[0] * c[0] + v[1] * c[1] + v[2] * c[2] < 0;
    }
    return flipped;
}

class CorpusFigures : public ::testing::TestWithParam<std::string>
{
};

TEST_P(CorpusFigures, AgreeWithThePlainReference)
{
    zuReadSTL reader;
    Failure failure;
    int flipped = -1;
    ASSERT_TRUE(LoadModelLikeDocument(GetParam().c_str(), reader, &failure, nullptr, {}, &flipped))
        << failure.Message();
    std::shared_ptr<zuMesh> mesh = reader.TakeMesh();
    mesh->SetFlippedFacets(flipped);
    const zuMeshFigures figures = *zuMeasureMesh(*mesh);
    const stltest::ReferenceFigures r = stltest::MeasureByReference(*mesh);
    EXPECT_EQ(figures.facets, mesh->FacetCount());
    EXPECT_EQ(figures.vertices, mesh->VertexCount());
    EXPECT_EQ(figures.edges, r.edges);
    EXPECT_EQ(figures.openEdges, r.openEdges);
    EXPECT_EQ(figures.nonManifoldEdges, r.nonManifoldEdges);
    EXPECT_EQ(figures.inconsistentEdges, r.inconsistentEdges);
    EXPECT_EQ(figures.degenerateFacets, r.degenerateFacets);
    EXPECT_EQ(figures.shells, r.shells);
    EXPECT_EQ(figures.closed, r.closed);
    EXPECT_NEAR(figures.area, static_cast<double>(r.area), 1e-9 * static_cast<double>(r.area));
    if (r.closed) {
        EXPECT_NEAR(figures.volume, static_cast<double>(r.volume),
                    1e-9 * static_cast<double>(r.volumeScale));
    }
    EXPECT_EQ(figures.flippedFacets, flipped);
    const int inRecords = FlippedInRecords(GetParam());
    if (inRecords >= 0) {
        EXPECT_EQ(flipped, inRecords);
    }
    // One thread or several: the same figures to the last bit.
    const zuMeshFigures alone = *zuMeasureMesh(*mesh, nullptr, 1);
    EXPECT_EQ(alone.area, figures.area);
    EXPECT_EQ(alone.volume, figures.volume);
    EXPECT_EQ(alone.shells, figures.shells);
}

std::string FileName(const ::testing::TestParamInfo<std::string>& info)
{
    const bool shared = info.param.rfind(stltest::RepositoryCorpusDir(), 0) != 0;
    std::string name = (shared ? "shared_" : "") + fs::path(info.param).filename().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFigures, ::testing::ValuesIn(CorpusFiles()), FileName);

// The corpus holds models of each kind the figures tell apart.
TEST(CorpusFiguresCoverage, RepositoryFilesIncludeClosedOpenAndBrokenModels)
{
    int closed = 0, open = 0, broken = 0;
    for (const stltest::ManifestEntry& entry :
         stltest::ReadManifest(stltest::RepositoryCorpusDir())) {
        zuReadSTL reader;
        const std::string path = stltest::RepositoryCorpusDir() + "/" + entry.file;
        if (!LoadModelLikeDocument(path.c_str(), reader, nullptr) || reader.facetCount == 0)
            continue;
        const zuMeshFigures figures = *zuMeasureMesh(*reader.TakeMesh());
        closed += figures.closed;
        open += figures.openEdges > 0;
        broken += figures.degenerateFacets > 0 || figures.nonManifoldEdges > 0 ||
                  figures.inconsistentEdges > 0;
    }
    EXPECT_GT(closed, 0);
    EXPECT_GT(open, 0);
    EXPECT_GT(broken, 0);
}

} // namespace
