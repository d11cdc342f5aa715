/*
 * Prints a short report on one STL file to standard output: its format, its facet and vertex
 * counts and its bounding box. The exit code is 2 when the file cannot be read, 1 when it has no
 * facets, and 0 otherwise.
 */
#include "app/InfoCommand.h"

#include <cstdio>
#include <string>

#include "stl/LoadModelLikeDocument.h"

int RunInfoCommand(const char* path)
{
    zuReadSTL reader;
    std::string error;
    if (!LoadModelLikeDocument(path, reader, &error)) {
        std::fprintf(stderr, "triglance: cannot open %s\n", error.c_str());
        return 2;
    }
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
    // %.17g prints enough digits for each double to read back as the same value.
    std::printf("bounds: %.17g %.17g %.17g %.17g %.17g %.17g\n", min.x, min.y, min.z, max.x, max.y,
                max.z);
    return 0;
}
