// Writes the generated fuzz seeds into DIR/archive, DIR/mgi and DIR/stl: archives of scene
// objects, images and camera records as the program writes them (a scene built from a real
// model among them), small .mgi images, and large STL inputs that small ones cannot stand for
// (a ring of many vertices in the y-z plane around the origin, random bytes).
//   make_fuzz_seeds DIR STL_MODEL
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "render/COPGLImageData.h"
#include "render/COPGLViewInfo.h"
#include "render/COPGLWindowInfo.h"
#include "scene/COPGLElementList.h"
#include "scene/COPGLFace.h"
#include "scene/COPGLLine.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"

namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Set by any failed write or model load; writing goes on, so the other seeds still appear, and
// main then returns 1.
bool g_failed = false;

// An existing file is truncated; checking the stream after the write catches both a file that
// could not be opened and a short write, and either is reported and recorded rather than thrown.
void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        g_failed = true;
    }
}

// Every object goes through one CArchive into one stream, in the given order; a null entry is
// passed to WriteObject as it is.
void WriteArchive(const fs::path& path, std::initializer_list<const CObject*> objects)
{
    CMemoryArchiveStream stream;
    CArchive ar(stream, CArchive::store);
    for (const CObject* object : objects)
        ar.WriteObject(object);
    WriteFile(path, stream.Bytes());
}

// The flat list is read as x, y, z triples and the count passed is size / 3, truncated: 12 floats
// give 4 points.
void SetPoints(COPGLVertex3D& target, std::initializer_list<float> xyz)
{
    const std::vector<float> flat(xyz);
    target.SetVertices(static_cast<int>(flat.size() / 3), flat.data());
}

// Only normal[2] is set to 1; the other two components stay as the polygon had them.
void SetPolygon(COPGLPolygon& polygon, int type, std::initializer_list<int> indices)
{
    polygon.type = type;
    polygon.SetIndices(static_cast<int>(indices.size()), std::data(indices));
    polygon.normal[2] = 1.0f;
}

// Points with one normal each, a triangle and a quad (more indices than fit inline).
COPGLFace SmallFace()
{
    COPGLFace face;
    face.tag = 7;
    face.color = 0x80102030u;
    face.materialCode = 101;
    // The fourth point sits at z 0.5, so the quad built below is not flat.
    SetPoints(face.vertices, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0.5f});
    SetPoints(face.normals, {0, 0, 1, 0, 0, 1, 0, 0.6f, 0.8f, 0, 0, -1});
    // Two polygons are made here and filled in place by the next two lines.
    face.polygons.SetPolygons(2, nullptr);
    SetPolygon(face.polygons.polygons[0], OPGL_TRIANGLES, {0, 1, 2});
    SetPolygon(face.polygons.polygons[1], OPGL_POLYGON, {0, 2, 3, 1});
    return face;
}

// The welded model as one face of triangles, as scene setup builds it.
COPGLFace FaceOfModel(const std::string& path)
{
    COPGLFace face;
    zuReadSTL reader;
    Failure failure;
    // On a failed load the message is printed and the run marked failed, and an empty face is
    // returned so the scene archive is still written.
    if (!LoadModelLikeDocument(path.c_str(), reader, &failure)) {
        std::fprintf(stderr, "%s\n", failure.Message().c_str());
        g_failed = true;
        return face;
    }
    const zuMesh& mesh = reader.Mesh();
    face.vertices.SetVertices(mesh.VertexCount(), mesh.Positions());
    face.polygons.SetPolygons(mesh.FacetCount(), nullptr);
    // Facet f takes entries 3f to 3f+2 of the mesh's flat index and normal arrays; facet 2 uses
    // entries 6, 7 and 8.
    for (int f = 0; f < mesh.FacetCount(); ++f) {
        COPGLPolygon& polygon = face.polygons.polygons[f];
        polygon.type = OPGL_TRIANGLES;
        polygon.SetIndices(3, mesh.Indices() + 3 * static_cast<std::size_t>(f));
        for (int k = 0; k < 3; ++k)
            polygon.normal[k] = mesh.Normals()[3 * static_cast<std::size_t>(f) + k];
    }
    return face;
}

// Pixel bytes follow 37 * i + 11 cut to a byte: byte 7 is 270, stored as 14. If Allocate fails,
// the image is returned without pixels.
COPGLImageData Image(int w, int h, int alpha)
{
    COPGLImageData image;
    if (image.Allocate(w, h, alpha))
        for (std::uint64_t i = 0; i < image.PixelByteCount(); ++i)
            image.pixels[i] = static_cast<unsigned char>(37 * i + 11);
    return image;
}

void WriteArchives(const fs::path& dir, const std::string& model)
{
    const COPGLFace face = SmallFace();
    COPGLFace wholeFaceNormal = SmallFace();
    // One normal for four points, the other case besides one normal per point.
    SetPoints(wholeFaceNormal.normals, {0, 0, 1});
    COPGLLine line;
    line.lineType = 2;
    line.color = 0x1400FF00u;
    SetPoints(line.points, {-1, 5, 0, 2, 2, 2});
    COPGLElementList list;
    list.AddFaces(1, &face);
    list.AddFace(std::make_unique<COPGLFace>(FaceOfModel(model)));
    COPGLElementList empty;
    const COPGLImageData rgb = Image(4, 3, 0), rgba = Image(3, 2, 1);
    COPGLImageData noPixels;
    // Zero width with a non-zero height.
    noPixels.Allocate(0, 4, 0);
    COPGLViewInfo view;
    view.zoom = 2.5f;
    COPGLWindowInfo window;
    window.viewportWidth = 640;
    window.viewportHeight = 480;

    WriteArchive(dir / "face.arc", {&face});
    WriteArchive(dir / "face_one_normal.arc", {&wholeFaceNormal});
    WriteArchive(dir / "line.arc", {&line});
    WriteArchive(dir / "scene_of_a_model.arc", {&list});
    WriteArchive(dir / "image_rgb.arc", {&rgb});
    WriteArchive(dir / "image_rgba.arc", {&rgba});
    WriteArchive(dir / "image_without_pixels.arc", {&noPixels});
    WriteArchive(dir / "view_and_window.arc", {&view, &window});
    // Later objects refer back to classes the first ones introduced.
    WriteArchive(dir / "objects_in_a_row.arc", {&face, &line, nullptr, &empty, &rgba});
}

// Width and height go in as 16-bit little-endian words, then pixelBytes bytes of i * 29 + 3
// whatever the declared size. So a seed can fall short of w * h * 3 or run past it: 8 x 8 needs
// 192 bytes and gets 50, while 1 x 2 needs 6 and gets 20.
Bytes Mgi(int w, int h, std::size_t pixelBytes)
{
    Bytes out = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                 static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8)};
    for (std::size_t i = 0; i < pixelBytes; ++i)
        out.push_back(static_cast<std::uint8_t>(i * 29 + 3));
    return out;
}

void WriteMgiFiles(const fs::path& dir)
{
    WriteFile(dir / "two_by_two.mgi", Mgi(2, 2, 12));
    WriteFile(dir / "three_by_one.mgi", Mgi(3, 1, 9));
    WriteFile(dir / "short.mgi", Mgi(8, 8, 50));
    WriteFile(dir / "longer_than_declared.mgi", Mgi(1, 2, 20));
    WriteFile(dir / "zero_by_zero.mgi", Mgi(0, 0, 0));
}

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void AppendLE(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendFloat(Bytes& out, float value)
{
    // memcpy copies the float's bit pattern without a type-punning cast.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AppendLE(out, bits);
}

// Facets between neighbouring points of a finely divided circle in the y-z plane, centred on
// the origin: every corner has the same distance from the origin and the same x.
Bytes BinaryRing(int points, double radius)
{
    // The 80-byte header is zero-padded after its text, and the 32-bit facet count follows it.
    Bytes out(80, 0);
    const std::string header = "ring in the y-z plane";
    std::copy(header.begin(), header.end(), out.begin());
    AppendLE(out, static_cast<std::uint32_t>(points));
    const auto corner = [&](Bytes& to, int i) {
        // i % points wraps the corners i + 1 and i + 2 past the last point back to the start, so
        // facet i spans three neighbouring points of the circle.
        const double angle = 2 * std::numbers::pi * (i % points) / points;
        AppendFloat(to, 0.0f);
        AppendFloat(to, static_cast<float>(radius * std::cos(angle)));
        AppendFloat(to, static_cast<float>(radius * std::sin(angle)));
    };
    // Each record is a normal of (1, 0, 0), three corners and two zero attribute bytes, 50 bytes
    // in all; 6000 facets make 84 + 300000 bytes.
    for (int i = 0; i < points; ++i) {
        for (float n : {1.0f, 0.0f, 0.0f})
            AppendFloat(out, n);
        corner(out, i);
        corner(out, i + 1);
        corner(out, i + 2);
        out.insert(out.end(), 2, 0);
    }
    return out;
}

// The same facets as text; %.9g prints enough digits for each coordinate to read back as the same
// float.
Bytes AsciiRing(int points, double radius)
{
    std::string text = "solid ring\n";
    char line[160];
    for (int i = 0; i < points; ++i) {
        text += "facet normal 1 0 0\nouter loop\n";
        for (int k = 0; k < 3; ++k) {
            const double angle = 2 * std::numbers::pi * ((i + k) % points) / points;
            std::snprintf(line, sizeof line, "vertex 0 %.9g %.9g\n", radius * std::cos(angle),
                          radius * std::sin(angle));
            text += line;
        }
        text += "endloop\nendfacet\n";
    }
    text += "endsolid ring\n";
    return Bytes(text.begin(), text.end());
}

Bytes RandomBytes(std::size_t size)
{
    // The fixed seed makes the random seed file the same on every run.
    std::mt19937 generator(7);
    Bytes out(size);
    for (std::uint8_t& b : out)
        b = static_cast<std::uint8_t>(generator());
    return out;
}

void WriteStlFiles(const fs::path& dir)
{
    WriteFile(dir / "ring_yz_binary.stl", BinaryRing(6000, 10.0)); // 300 KB
    WriteFile(dir / "ring_yz_ascii.stl", AsciiRing(1000, 10.0));   // about 150 KB
    WriteFile(dir / "random_bytes.stl", RandomBytes(200 * 1024));
}

} // namespace

// Exactly two arguments are taken, or usage is printed with status 2; the three subfolders are
// created before anything is written into them.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR STL_MODEL\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    for (const char* sub : {"archive", "mgi", "stl"})
        fs::create_directories(dir / sub);
    WriteArchives(dir / "archive", argv[2]);
    WriteMgiFiles(dir / "mgi");
    WriteStlFiles(dir / "stl");
    return g_failed ? 1 : 0;
}
