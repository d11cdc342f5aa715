// Real STL files by others load without fault and give the counts derived independently by
// tests/stl/derive_corpus_counts.py (a separate Python reading of the format and a literal
// simulation of the weld rule):
//   raw      facets in the file (MANIFEST.tsv's count; for a truncated binary the complete
//            records; for ASCII the endfacet lines outside comments)
//   read     raw minus degenerate triangles (zero cross product, or a non-finite corner)
//   welded   read minus the slivers whose corners merge in the document's weld
//   vertices left after that weld (3 for a single triangle, which is never welded)
// The table covers the whole shared corpus; the rows whose files are kept in the repository
// (tests/data/stl) always run, the others run where the shared corpus sits beside the checkout.
// Notable rows: admesh conveyor (34 zero-area facets), both Spider files (56), motor (6),
// issue945e (9 collinear ones, among them the facet with normal "nan"), issue1580 (1);
// bwb keeps 4456 of 4464: 8 slivers along a chain of points 0.00043 apart collapse under
// its tolerance of 0.00056, while 8 other pairs that close fall into different keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CorpusManifest.h"
#include "StlTestFiles.h"
#include "stl/LoadModelLikeDocument.h"

namespace
{

struct CorpusCase {
    const char* file;
    zuReadSTL::Format format;
    int raw;
    int read;
    int welded;
    int vertices;
};

const CorpusCase kCorpus[] = {
    {"admesh__block_upper.stl", zuReadSTL::Format::ascii, 12, 12, 12, 8},
    {"admesh__conveyor_basic.stl", zuReadSTL::Format::ascii, 856, 822, 822, 430},
    {"assimp__3DSMaxExport.STL", zuReadSTL::Format::binary, 2000, 2000, 2000, 1042},
    {"assimp__Spider_ascii.stl", zuReadSTL::Format::ascii, 1368, 1312, 1312, 722},
    {"assimp__Spider_binary.stl", zuReadSTL::Format::binary, 1368, 1312, 1312, 722},
    {"assimp__Wuson.stl", zuReadSTL::Format::binary, 3732, 3732, 3732, 2071},
    {"assimp__sphereWithHole.stl", zuReadSTL::Format::ascii, 285, 285, 285, 146},
    {"assimp__triangle.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"assimp__triangle_with_empty_solid.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"assimp__triangle_with_two_solids.stl", zuReadSTL::Format::ascii, 2, 2, 2, 6},
    {"k3d__STLMeshReader.stl", zuReadSTL::Format::ascii, 12, 12, 12, 8},
    {"meshiojl__binary_3dsystems.stl", zuReadSTL::Format::binary, 828, 828, 828, 440},
    {"microstl__crazy_whitespace_ascii.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"microstl__incomplete_binary.stl", zuReadSTL::Format::binary, 5, 5, 5, 7},
    {"microstl__incomplete_vertex_ascii.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"microstl__misleading_binary_header.stl", zuReadSTL::Format::binary, 1, 1, 1, 3},
    {"numpystl__Cube_ascii.stl", zuReadSTL::Format::ascii, 12, 12, 12, 8},
    {"numpystl__HalfDonut_ascii.stl", zuReadSTL::Format::ascii, 288, 288, 288, 144},
    {"numpystl__HalfDonut_binary.stl", zuReadSTL::Format::binary, 288, 288, 288, 144},
    {"numpystl__Moon_Chinese.stl", zuReadSTL::Format::ascii, 116, 116, 116, 60},
    {"numpystl__StarWithEmptyHeader.stl", zuReadSTL::Format::binary, 68, 68, 68, 36},
    {"numpystl__bwb.stl", zuReadSTL::Format::ascii, 4464, 4464, 4456, 2230},
    {"numpystl__rear_case.stl", zuReadSTL::Format::binary, 18808, 18808, 18808, 9404},
    {"occt__TR12J_OCC64K.stl", zuReadSTL::Format::binary, 67498, 67498, 67498, 33708},
    {"occt__motor.stl", zuReadSTL::Format::ascii, 13506, 13500, 13500, 6632},
    {"occt__video_part.stl", zuReadSTL::Format::ascii, 9694, 9694, 9694, 4892},
    {"openfoam__AcrossRiver.stl", zuReadSTL::Format::ascii, 20520, 20520, 20520, 10464},
    {"openfoam__DTC-scaled.stl", zuReadSTL::Format::ascii, 116062, 116062, 116062, 58033},
    {"openfoam__flange.stl", zuReadSTL::Format::ascii, 6468, 6468, 6468, 3228},
    {"openfoam__heatedDuct.stl", zuReadSTL::Format::ascii, 44, 44, 44, 24},
    {"openscad__bad-stl-tardis.stl", zuReadSTL::Format::binary, 3636, 3636, 3636, 1796},
    {"openscad__empty.stl", zuReadSTL::Format::binary, 0, 0, 0, 0},
    {"openscad__example016.stl", zuReadSTL::Format::binary, 128, 128, 128, 68},
    {"openscad__import_bin_solid.stl", zuReadSTL::Format::binary, 46, 46, 46, 25},
    {"openscad__invalidvertex.stl", zuReadSTL::Format::ascii, 14, 14, 14, 8},
    {"openscad__issue1580-zero-area-triangle.stl", zuReadSTL::Format::ascii, 14, 13, 13, 9},
    {"openscad__issue945e.stl", zuReadSTL::Format::ascii, 94, 85, 85, 48},
    {"openscad__single-triangle.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"openscad__toomanyvertices.stl", zuReadSTL::Format::ascii, 13, 13, 13, 8},
    {"openscad__unparseable.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"prusa__20mmbox-CR.stl", zuReadSTL::Format::ascii, 12, 12, 12, 8},
    {"prusa__20mmbox-nonstandard.stl", zuReadSTL::Format::ascii, 12, 12, 12, 8},
    {"stlreader__ascii_sphere.stl", zuReadSTL::Format::ascii, 20, 20, 20, 12},
    {"stlreader__missing_begin_face.stl", zuReadSTL::Format::ascii, 2, 2, 2, 4},
    {"stlreader__missing_end_face.stl", zuReadSTL::Format::ascii, 1, 1, 1, 3},
    {"trimesh__1002_tray_bottom.STL", zuReadSTL::Format::ascii, 4520, 4520, 4520, 2216},
    {"trimesh__20mm-xyz-cube.stl", zuReadSTL::Format::binary, 260, 260, 260, 132},
    {"trimesh__counter.unitsmm.STL", zuReadSTL::Format::binary, 83750, 83750, 83750, 41837},
    {"trimesh__empty_ascii.stl", zuReadSTL::Format::ascii, 0, 0, 0, 0},
    {"trimesh__multibody.stl", zuReadSTL::Format::ascii, 32, 32, 32, 20},
    {"trimesh__stl_empty_bin.stl", zuReadSTL::Format::binary, 0, 0, 0, 0},
    {"trimesh__teapot.stl", zuReadSTL::Format::binary, 894, 894, 894, 480},
    {"trimesh__torus.STL", zuReadSTL::Format::binary, 8700, 8700, 8700, 4350},
    {"trimesh__two_objects_tabs_c1abe45.stl", zuReadSTL::Format::ascii, 8, 8, 8, 8},
    {"trimesh__unit_cube.STL", zuReadSTL::Format::binary, 12, 12, 12, 8},
};

// A row of the table and the folder its file is read from.
struct CorpusSource {
    CorpusCase row;
    std::string dir;
    bool optional; // the shared corpus: a file it does not hold is skipped
};

void PrintTo(const CorpusSource& source, std::ostream* out)
{
    *out << source.dir << "/" << source.row.file;
}

const CorpusCase* FindRow(const std::string& file)
{
    for (const CorpusCase& c : kCorpus)
        if (file == c.file)
            return &c;
    return nullptr;
}

// The rows whose files the repository keeps, as its manifest lists them.
std::vector<CorpusSource> RepositoryRows()
{
    std::vector<CorpusSource> rows;
    for (const stltest::ManifestEntry& entry :
         stltest::ReadManifest(stltest::RepositoryCorpusDir()))
        if (const CorpusCase* c = FindRow(entry.file))
            rows.push_back({*c, stltest::RepositoryCorpusDir(), false});
    return rows;
}

std::vector<CorpusSource> SharedRows()
{
    std::vector<CorpusSource> rows;
    for (const CorpusCase& c : kCorpus)
        rows.push_back({c, stltest::SharedCorpusDir(), true});
    return rows;
}

class CorpusFiles : public ::testing::TestWithParam<CorpusSource>
{
  protected:
    void SetUp() override
    {
        std::error_code ignored;
        if (GetParam().optional && !std::filesystem::exists(Path(), ignored))
            GTEST_SKIP() << Path() << " is not there (the shared corpus is optional)";
    }
    std::string Path() const { return GetParam().dir + "/" + GetParam().row.file; }
};

TEST_P(CorpusFiles, ReadGivesTheDerivedFacets)
{
    const CorpusCase& c = GetParam().row;
    ASSERT_LE(c.read, c.raw);
    zuReadSTL reader;
    EXPECT_EQ(stltest::ReadFile(reader, Path()), c.read);
    EXPECT_EQ(reader.facetCount, c.read);
    EXPECT_EQ(reader.vertexCount, 3 * c.read);
    EXPECT_EQ(reader.LastFormat(), c.format);
    const zuMesh& mesh = reader.Mesh();
    for (int f = 0; f < reader.facetCount; ++f)
        for (int corner = 0; corner < 3; ++corner)
            ASSERT_EQ(stltest::Index(mesh, f, corner) / 3, f);
}

TEST_P(CorpusFiles, DocumentLoadGivesTheDerivedMesh)
{
    const CorpusCase& c = GetParam().row;
    zuReadSTL reader;
    Failure failure;
    ASSERT_TRUE(LoadModelLikeDocument(Path().c_str(), reader, &failure)) << failure.Message();
    EXPECT_EQ(reader.facetCount, c.welded);
    EXPECT_EQ(reader.vertexCount, c.vertices);
    const zuMesh& mesh = reader.Mesh();
    EXPECT_EQ(mesh.FacetCount(), c.welded);
    EXPECT_EQ(mesh.VertexCount(), c.vertices);
    EXPECT_TRUE(stltest::IndicesValid(mesh));
}

std::string RowName(const ::testing::TestParamInfo<CorpusSource>& info)
{
    std::string name = info.param.row.file;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(InRepository, CorpusFiles, ::testing::ValuesIn(RepositoryRows()), RowName);
INSTANTIATE_TEST_SUITE_P(Shared, CorpusFiles, ::testing::ValuesIn(SharedRows()), RowName);

bool IsHex40(const std::string& text)
{
    return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char ch) {
               return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
           });
}

// A clone must hold every file its tests read, each with where it came from and its licence,
// and each with its row in the table above so that the sweep covers it.
TEST(RepositoryCorpus, EveryFileHasItsSourceItsLicenceTextAndATableRow)
{
    namespace fs = std::filesystem;
    const std::string dir = stltest::RepositoryCorpusDir();
    const std::vector<stltest::ManifestEntry> entries = stltest::ReadManifest(dir);
    ASSERT_FALSE(entries.empty()) << dir << "/MANIFEST.tsv";
    std::set<std::string> listed;
    for (const stltest::ManifestEntry& e : entries) {
        SCOPED_TRACE(e.file);
        EXPECT_TRUE(listed.insert(e.file).second) << "listed twice";
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + e.file));
        EXPECT_NE(e.sourceRepo.find('/'), std::string::npos) << e.sourceRepo;
        EXPECT_FALSE(e.sourcePath.empty());
        EXPECT_TRUE(IsHex40(e.commit)) << e.commit;
        EXPECT_FALSE(e.license.empty());
        std::error_code ignored;
        EXPECT_GT(fs::file_size(dir + "/" + e.licenseText, ignored), 0u) << e.licenseText;
        const CorpusCase* row = FindRow(e.file);
        ASSERT_NE(row, nullptr) << "no row in the corpus table";
        if (e.format == "ascii" || e.format == "binary") {
            EXPECT_EQ(row->format == zuReadSTL::Format::ascii, e.format == "ascii");
        }
    }
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        if (item.is_regular_file() && name != "MANIFEST.tsv" && name != "README.md") {
            EXPECT_TRUE(listed.count(name)) << name << " is not in MANIFEST.tsv";
        }
    }
}

} // namespace
