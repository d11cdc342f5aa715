#include "app/cli/InfoCommand.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "app/cli/CommandFailure.h"
#include "stl/LoadModelLikeDocument.h"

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
    Failure failure;
    std::string note;
    if (!LoadModelLikeDocument(path, reader, &failure, &note))
        return ReportFailure(failure, 2);
    // Said once, whatever the file then turns out to hold.
    if (!note.empty())
        std::fprintf(stderr, "triglance: warning: %s: %s\n", path, note.c_str());
    if (reader.facetCount <= 0) {
        std::fputs("no facets\n", stderr);
        return 1;
    }
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    reader.Bounds(min, max);
    std::printf("format: %s\n",
                reader.LastFormat() == zuReadSTL::Format::ascii ? "ascii" : "binary");
    std::printf("facets: %d\n", reader.facetCount);
    std::printf("vertices: %d\n", reader.vertexCount);
    std::printf("bounds: %s %s %s %s %s %s\n", Number(min.x).c_str(), Number(min.y).c_str(),
                Number(min.z).c_str(), Number(max.x).c_str(), Number(max.y).c_str(),
                Number(max.z).c_str());
    return 0;
}
