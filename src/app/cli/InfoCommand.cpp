#include "app/cli/InfoCommand.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/cli/CommandFailure.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"

namespace
{

// Shortest text that reads back as the same double, whatever the locale.
std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

int RunInfoCommand(const char* path)
{
    zuReadSTL reader;
    std::string error;
    if (!LoadModelLikeDocument(path, reader, &error))
        return ReportFailure(ModelReadFailure(path, error), 2);
    if (reader.facetCount <= 0) {
        std::fputs("no facets\n", stderr);
        return 1;
    }
    std::shared_ptr<const zuMesh> mesh;
    try {
        mesh = reader.TakeMesh();
    } catch (const std::bad_alloc&) {
        return ReportFailure(ModelReadFailure(path, std::strerror(ENOMEM)), 2);
    }
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    mesh->Bounds(min, max);
    std::printf("format: %s\n",
                reader.LastFormat() == zuReadSTL::Format::ascii ? "ascii" : "binary");
    std::printf("facets: %d\n", mesh->FacetCount());
    std::printf("vertices: %d\n", mesh->VertexCount());
    std::printf("bounds: %s %s %s %s %s %s\n", Number(min.x).c_str(), Number(min.y).c_str(),
                Number(min.z).c_str(), Number(max.x).c_str(), Number(max.y).c_str(),
                Number(max.z).c_str());
    return 0;
}
