// Prints what the reader makes of each STL file given, as digests that two builds can be
// compared by: the document's welded mesh (counts, bounds, and a hash of each array) and the
// mesh as read, before the weld. Not a benchmark; a check that a faster reader gives the
// same model:
//   build/bench/stl_mesh_digest FILE... > new.txt   (and the same with the old build)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"

namespace
{

// FNV-1a over the bytes, 64 bits.
uint64_t Hash(const void* data, std::size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < bytes; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

void PrintMesh(const char* what, const zuMesh& mesh)
{
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    mesh.Bounds(min, max);
    const std::size_t v = static_cast<std::size_t>(mesh.VertexCount());
    const std::size_t f = static_cast<std::size_t>(mesh.FacetCount());
    std::printf("  %s: facets %zu vertices %zu bounds %s %s %s %s %s %s\n", what, f, v,
                Number(min.x).c_str(), Number(min.y).c_str(), Number(min.z).c_str(),
                Number(max.x).c_str(), Number(max.y).c_str(), Number(max.z).c_str());
    std::printf("    positions %016llx indices %016llx normals %016llx\n",
                static_cast<unsigned long long>(Hash(mesh.Positions(), 3 * v * sizeof(float))),
                static_cast<unsigned long long>(Hash(mesh.Indices(), 3 * f * sizeof(int32_t))),
                static_cast<unsigned long long>(Hash(mesh.Normals(), 3 * f * sizeof(float))));
}

} // namespace

int main(int argc, char** argv)
{
    bool readOnly = true;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        if (path == "--no-read-only") {
            readOnly = false;
            continue;
        }
        std::printf("%s\n", path.c_str());
        {
            zuReadSTL reader;
            Failure failure;
            int flipped = 0;
            const bool loaded =
                LoadModelLikeDocument(path.c_str(), reader, &failure, nullptr, {}, &flipped);
            std::printf("  load: %s format %d facets %d vertices %d flipped %d\n",
                        loaded ? "ok" : failure.Message().c_str(),
                        static_cast<int>(reader.LastFormat()), reader.facetCount,
                        reader.vertexCount, flipped);
            if (loaded)
                PrintMesh("welded", *reader.TakeMesh());
        }
        if (readOnly) {
            zuReadSTL reader;
            std::FILE* file = std::fopen(path.c_str(), "rb");
            const int facets = reader.Read(path.c_str(), file);
            std::printf("  read: facets %d vertices %d error %d\n", facets, reader.vertexCount,
                        reader.ReadError());
            PrintMesh("as read", *reader.TakeMesh());
        }
        std::fflush(stdout);
    }
    return 0;
}
