// `triglance --info FILE` run as a whole process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "FileText.h"

namespace
{

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class InfoCommand : public ::testing::Test
{
  protected:
    // The folder name joins the process id and the test's name, so different tests and concurrent
    // runs of the binary never share a folder; anything left under the same name by an earlier run
    // is removed first, then dir and its out subfolder are created.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("triglance-info-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override
    {
        // Owner read, write and search are added back to the folder itself before removal, so
        // remove_all can still list and unlink its entries if a test has narrowed the folder's
        // permissions.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    // Binary mode keeps the contents byte for byte; the stream is a temporary, so it is flushed
    // and closed at the end of the statement, before the path is returned and the program reads
    // the file.
    fs::path Write(const std::string& name, const std::string& contents)
    {
        std::ofstream(dir / name, std::ios::binary) << contents;
        return dir / name;
    }

    // The binary's path becomes the first element of argv; the child's captured output goes
    // through dir/out, which is why WritesNothing expects that folder as one of exactly two
    // entries.
    ProgramOutput Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {TRIGLANCE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunCapturing(argv, {}, (dir / "out").string());
    }

    ProgramOutput Info(const fs::path& file) { return Run({"--info", file.string()}); }

    fs::path dir;
};

// A unit square of two triangles at z = 0.5, in both formats.
const char* kSquareAscii = "solid square\n"
                           "facet normal 0 0 1\nouter loop\nvertex 0 0 0.5\nvertex 2 0 0.5\n"
                           "vertex 2 1 0.5\nendloop\nendfacet\n"
                           "facet normal 0 0 1\nouter loop\nvertex 0 0 0.5\nvertex 2 1 0.5\n"
                           "vertex 0 1 0.5\nendloop\nendfacet\nendsolid square\n";

// The layout is an 80-byte zero header, a 4-byte facet count in native byte order, then one
// 50-byte record per facet (12 floats: the normal and three corners, then a 2-byte attribute), so
// 84 + 2 * 50 = 184 bytes; z is -0.25 rather than the ASCII square's 0.5, so the printed bounds
// show which reader ran.
std::string SquareBinary()
{
    std::string out(80, '\0');
    // Appends the raw bytes of any object, here the count and each float record.
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const int32_t count = 2;
    put(&count, 4);
    const float records[2][12] = {{0, 0, 1, 0, 0, -0.25f, 2, 0, -0.25f, 2, 1, -0.25f},
                                  {0, 0, 1, 0, 0, -0.25f, 2, 1, -0.25f, 0, 1, -0.25f}};
    for (const auto& r : records) {
        put(r, sizeof r);
        // The two-byte attribute field of each record, left zero.
        out.append(2, '\0');
    }
    return out;
}

// What follows the four lines for the 2 x 1 square: its four sides are open, the diagonal is
// shared by its two facets running opposite ways.
const char* kSquareFigures = "size: 2 1 0\nshells: 1\narea: 2\nvolume: not defined (open edges)\n"
                             "closed: no\nedges: 5\nopen_edges: 4\nnon_manifold_edges: 0\n"
                             "inconsistent_edges: 0\ndegenerate_facets: 0\n"
                             "normals_against_winding: 0\n";

TEST_F(InfoCommand, PrintsFormatCountsAndBoundsFirstThenTheFigures)
{
    struct Case {
        const char* name;
        std::string contents;
        std::string firstLines; // as scripts have read them from the start
    };
    // Each case compares the whole of stdout, its own four lines followed by the shared figures;
    // size 2 1 0 is the bounds' max minus min, so the z extent is 0 for both flat squares.
    const Case cases[] = {
        {"square.stl", kSquareAscii,
         "format: ascii\nfacets: 2\nvertices: 4\nbounds: 0 0 0.5 2 1 0.5\n"},
        {"square-bin.stl", SquareBinary(),
         "format: binary\nfacets: 2\nvertices: 4\nbounds: 0 0 -0.25 2 1 -0.25\n"},
    };
    for (const Case& c : cases) {
        const ProgramOutput o = Info(Write(c.name, c.contents));
        EXPECT_EQ(o.status, 0) << c.name;
        EXPECT_EQ(o.out, c.firstLines + kSquareFigures) << c.name;
        EXPECT_EQ(o.err, "") << c.name;
    }
}

TEST_F(InfoCommand, SaysOnceWhenTheRecordsFallShortOfTheHeader)
{
    std::string cut = SquareBinary();
    // Byte 80 is the first byte of the count, its low byte on a little-endian machine, so the
    // header now claims 5 facets while only two 50-byte records follow; the program still reports
    // the 2 it found and exits 0.
    cut[80] = 5; // the count: five facets promised, two records held
    const ProgramOutput o = Info(Write("cut.stl", cut));
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("facets: 2\n"), std::string::npos) << o.out;
    const std::string note = "the header promises 5 facets, the file holds 2";
    const size_t at = o.err.find(note);
    ASSERT_NE(at, std::string::npos) << o.err;
    // Searching again from one past the first match shows the note is printed exactly once, not
    // once per missing record.
    EXPECT_EQ(o.err.find(note, at + 1), std::string::npos) << "said once: " << o.err;
    EXPECT_NE(o.err.find("cut.stl"), std::string::npos) << o.err;
}

TEST_F(InfoCommand, NoFacetsExitsWithOne)
{
    // Three ways to hold no facets: zero bytes, an ASCII solid with no facet blocks, and an
    // 84-byte binary file whose header count is zero.
    const std::string files[] = {"", "solid empty\nendsolid empty\n", std::string(84, '\0')};
    for (const std::string& contents : files) {
        const ProgramOutput o = Info(Write("empty.stl", contents));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "no facets\n");
    }
}

TEST_F(InfoCommand, FilesThatCannotBeOpenedExitWithTwoAndSayWhy)
{
    const fs::path missing = dir / "missing.stl";
    ProgramOutput o = Info(missing);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(missing.string()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("No such file or directory"), std::string::npos) << o.err;

    // dir/out was made a directory by SetUp, so opening it fails with the system's directory
    // error.
    o = Info(dir / "out");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("Is a directory"), std::string::npos) << o.err;

    // /dev/zero opens without error but is not a regular file; reading it would never end, so it
    // must be refused by kind.
    o = Info("/dev/zero");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("/dev/zero: not a regular file"), std::string::npos) << o.err;
}

TEST_F(InfoCommand, UnreadableFileExitsWithTwo)
{
    // Root bypasses permission bits, so the permission error cannot be produced and the test is
    // skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const fs::path file = Write("locked.stl", kSquareAscii);
    fs::permissions(file, fs::perms::none);
    const ProgramOutput o = Info(file);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("Permission denied"), std::string::npos) << o.err;
}

TEST_F(InfoCommand, WritesNothing)
{
    const fs::path file = Write("square.stl", kSquareAscii);
    const auto before = fs::last_write_time(file);
    ASSERT_EQ(Info(file).status, 0);
    EXPECT_EQ(ReadFileText(file), kSquareAscii);
    // Both contents and modification time are compared, since a rewrite with the same bytes would
    // still change the time.
    EXPECT_EQ(fs::last_write_time(file), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2); // the model and the folder of captured output
}

TEST_F(InfoCommand, HelpSaysHowToUseTheProgram)
{
    const ProgramOutput o = Run({"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("--info [--json] FILE"), std::string::npos) << o.out;
}

TEST_F(InfoCommand, ModelInMetresKeepsItsFacets)
{
    // 0.4 mm triangles: a weld at 0.001 would collapse them all.
    std::string text = "solid metres\n";
    // Each facet's corners are (x,0), (next,0) and (x,0.0004), printed by to_string with six
    // decimals; shared corners give 51 points on y = 0 (i = 0..50) and 50 on y = 0.0004 (i =
    // 0..49), hence vertices: 101.
    for (int i = 0; i < 50; ++i) {
        const std::string x = std::to_string(0.0004 * i), next = std::to_string(0.0004 * (i + 1));
        text += "facet normal 0 0 1\nouter loop\nvertex " + x + " 0 0\nvertex " + next +
                " 0 0\nvertex " + x + " 0.0004 0\nendloop\nendfacet\n";
    }
    const ProgramOutput o = Info(Write("metres.stl", text + "endsolid metres\n"));
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("facets: 50\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("vertices: 101\n"), std::string::npos) << o.out;
}

TEST_F(InfoCommand, CorpusModelWithSolidInItsBinaryHeader)
{
    // The corpus cube is binary although its header begins with solid, so the reader must not
    // decide the format from those first bytes alone; its 12 facets and 8 vertices prove it read
    // the records.
    const ProgramOutput o = Info(fs::path(TRIGLANCE_CORPUS_DIR) / "trimesh__unit_cube.STL");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "format: binary\nfacets: 12\nvertices: 8\nbounds: -0.5 -0.5 -0.5 0.5 0.5 0.5\n"
                     "size: 1 1 1\nshells: 1\narea: 6\nvolume: 1\nclosed: yes\nedges: 18\n"
                     "open_edges: 0\nnon_manifold_edges: 0\ninconsistent_edges: 0\n"
                     "degenerate_facets: 0\nnormals_against_winding: 0\n");
}

// A cube of side 20 as a binary STL, every normal outwards but the first facet's, which is
// inwards when firstInwards.
std::string CubeBinary(bool firstInwards)
{
    // A corner index sets x from bit 0, y from bit 1 and z from bit 2, each 0 or 20: corner 5 is
    // (20, 0, 20); the faces come in pairs, one pair per side of the cube, and the normals row by
    // row match them.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    const float normals[12][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1},
                                  {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, {0, 1, 0},
                                  {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    std::string out(80, '\0');
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const int32_t count = 12;
    put(&count, 4);
    for (int f = 0; f < 12; ++f) {
        float record[12];
        for (int k = 0; k < 3; ++k)
            record[k] = (f == 0 && firstInwards ? -1 : 1) * normals[f][k];
        for (int c = 0; c < 3; ++c) {
            const int corner = faces[f][c];
            record[3 + 3 * c] = (corner & 1) ? 20.0f : 0.0f;
            record[4 + 3 * c] = (corner & 2) ? 20.0f : 0.0f;
            record[5 + 3 * c] = (corner & 4) ? 20.0f : 0.0f;
        }
        put(record, sizeof record);
        out.append(2, '\0');
    }
    return out;
}

TEST_F(InfoCommand, ClosedCubeAndTheSameWithANormalAgainstItsWinding)
{
    ProgramOutput o = Info(Write("cube.stl", CubeBinary(false)));
    EXPECT_EQ(o.status, 0);
    // With side 20, area is 6 * 400 = 2400, volume 20^3 = 8000, and each of the 12 * 3 = 36 facet
    // edges is shared by two facets, giving 18 edges.
    EXPECT_EQ(o.out, "format: binary\nfacets: 12\nvertices: 8\nbounds: 0 0 0 20 20 20\n"
                     "size: 20 20 20\nshells: 1\narea: 2400\nvolume: 8000\nclosed: yes\n"
                     "edges: 18\nopen_edges: 0\nnon_manifold_edges: 0\ninconsistent_edges: 0\n"
                     "degenerate_facets: 0\nnormals_against_winding: 0\n");
    // The reader turns the facet to follow its normal, so its edges run the wrong way.
    o = Info(Write("turned.stl", CubeBinary(true)));
    EXPECT_EQ(o.status, 0);
    // Turning facet 0 reverses its three edges, so each now runs the same way as the one in its
    // neighbour: three inconsistent edges, the volume refused, and one normal counted against the
    // winding.
    EXPECT_EQ(o.out, "format: binary\nfacets: 12\nvertices: 8\nbounds: 0 0 0 20 20 20\n"
                     "size: 20 20 20\nshells: 1\narea: 2400\n"
                     "volume: not defined (inconsistent edges)\nclosed: no\nedges: 18\n"
                     "open_edges: 0\nnon_manifold_edges: 0\ninconsistent_edges: 3\n"
                     "degenerate_facets: 0\nnormals_against_winding: 1\n");
}

// Uses Python's json module as a parser independent of the program, so validity and escaping are
// judged from outside.
class InfoJson : public InfoCommand
{
  protected:
    // expression of the object d that Python reads from text, written back with sorted keys
    // and ASCII escapes; "invalid" when Python finds no valid JSON in UTF-8.
    std::string Python(const std::string& text, const std::string& expression)
    {
        const fs::path file = Write("printed.json", text);
        // Decoding the bytes as UTF-8 before parsing makes bad byte sequences fail too;
        // UnicodeDecodeError and json's decode error are both ValueError, so either prints
        // invalid, and dumps escapes non-ASCII by default.
        const std::string script =
            "import json, sys\n"
            "try:\n"
            "    d = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'))\n"
            "except ValueError:\n"
            "    print('invalid'); sys.exit()\n"
            "print(json.dumps(" +
            expression + ", sort_keys=True))\n";
        const ProgramOutput o =
            RunCapturing({kPython, "-c", script, file.string()}, {}, (dir / "out").string());
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    }

    // The base SetUp runs first so dir exists; a GTEST_SKIP here skips the whole test body when
    // python3 is absent.
    void SetUp() override
    {
        InfoCommand::SetUp();
        if (!fs::exists(kPython))
            GTEST_SKIP() << "no " << kPython << " to read the JSON";
    }

    static constexpr const char* kPython = "/usr/bin/python3";
};

TEST_F(InfoJson, OneObjectWithEverything)
{
    const fs::path cube = Write("cube.stl", CubeBinary(false));
    const ProgramOutput o = Run({"--info", "--json", cube.string()});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // With sort_keys the object prints in one fixed order, so a single string compare checks every
    // field; integral values such as 2400 print without a fraction only if the program wrote them
    // that way.
    EXPECT_EQ(Python(o.out, "d"),
              "{\"area\": 2400, \"bounds\": {\"max\": [20, 20, 20], \"min\": [0, 0, 0]}, "
              "\"closed\": true, \"degenerate_facets\": 0, \"edges\": 18, \"facets\": 12, "
              "\"file\": \"" +
                  cube.string() +
                  "\", \"format\": \"binary\", "
                  "\"inconsistent_edges\": 0, \"non_manifold_edges\": 0, "
                  "\"normals_against_winding\": 0, \"open_edges\": 0, \"shells\": 1, "
                  "\"size\": [20, 20, 20], \"vertices\": 8, \"volume\": 8000, "
                  "\"volume_missing\": null}\n");
    // The option may also follow the file.
    EXPECT_EQ(Run({"--info", cube.string(), "--json"}).out, o.out);
}

TEST_F(InfoJson, VolumeIsNullWithTheReasonWhenNotClosed)
{
    const ProgramOutput o = Run({"--info", "--json", Write("square.stl", kSquareAscii).string()});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(Python(o.out, "[d['volume'], d['volume_missing'], d['closed'], d['open_edges'], "
                            "d['format'], d['bounds'], d['size']]"),
              "[null, \"open edges\", false, 4, \"ascii\", "
              "{\"max\": [2, 1, 0.5], \"min\": [0, 0, 0.5]}, [2, 1, 0]]\n");
}

TEST_F(InfoJson, AnyFileNameGivesValidJson)
{
    struct Case {
        const char* name;
        const char* expected; // the name as Python writes it back
    };
    const Case cases[] = {
        {"\xe7\xab\x8b\xe6\x96\xb9\xe4\xbd\x93 \xc3\xbc.stl", "\\u7acb\\u65b9\\u4f53 \\u00fc.stl"},
        {"quote \" and \\ backslash.stl", "quote \\\" and \\\\ backslash.stl"},
        {"line\nbreak\ttab.stl", "line\\nbreak\\ttab.stl"},
        // Bytes that are not UTF-8 become U+FFFD: a cut sequence and a stray byte.
        {"cut \xe7\xab and \xff.stl", "cut \\ufffd\\ufffd and \\ufffd.stl"},
    };
    for (const Case& c : cases) {
        const fs::path file = Write(c.name, kSquareAscii);
        ASSERT_TRUE(fs::exists(file)) << c.expected;
        const ProgramOutput o = Run({"--info", "--json", file.string()});
        EXPECT_EQ(o.status, 0) << c.expected;
        // Python writes the whole path back, the folder part unchanged and the name as escaped in
        // expected.
        const std::string expected = dir.string() + "/" + c.expected;
        // The printed value is a JSON string, so the expected text is the escaped path inside
        // double quotes followed by print's newline.
        EXPECT_EQ(Python(o.out, "d['file']"), std::string(1, '"').append(expected).append("\"\n"));
    }
}

TEST_F(InfoCommand, WrongArgumentsPointToTheHelp)
{
    const fs::path square = Write("square.stl", kSquareAscii);
    // A missing file, --json with no file, two files, and --json given twice each count as wrong
    // arguments.
    const std::vector<std::string> wrong[] = {
        {"--info"},
        {"--info", "--json"},
        {"--info", square.string(), square.string()},
        {"--info", "--json", square.string(), "--json"},
    };
    for (const auto& arguments : wrong) {
        const ProgramOutput o = Run(arguments);
        EXPECT_EQ(o.status, 2) << arguments.size();
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("see 'triglance --help'"), std::string::npos) << o.err;
    }
}

} // namespace
