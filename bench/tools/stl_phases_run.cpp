// Reads, makes the coarse copies before the weld, welds and takes the mesh of one model as the
// viewer does, and prints each step's wall and processor time with the process's memory after
// it (now and at its peak), to see where a load's time and memory go:
//   stl_phases_run MODEL
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "ProcessUsage.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuCoarseMesh.h"
#include "stl/zuMesh.h"
#include "stl/zuReadFacets.h"
#include "stl/zuReadSTL.h"

namespace
{

class Steps
{
  public:
    void Tell(const char* step)
    {
        const auto now = std::chrono::steady_clock::now();
        const double processor = ProcessorSeconds();
        std::printf("%-8s %7.3f s (processor %6.3f s)   rss %5ld MB   peak %5ld MB\n", step,
                    std::chrono::duration<double>(now - last).count(), processor - lastProcessor,
                    StatusKilobytes("VmRSS:") / 1024, StatusKilobytes("VmHWM:") / 1024);
        last = now;
        lastProcessor = processor;
    }

    // The next step is timed from here.
    void Restart()
    {
        last = std::chrono::steady_clock::now();
        lastProcessor = ProcessorSeconds();
    }

  private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double lastProcessor = ProcessorSeconds();
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: stl_phases_run MODEL\n", stderr);
        return 2;
    }
    Steps steps;
    zuReadSTL reader;
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 2;
    }
    reader.Read(argv[1], file);
    steps.Tell("read");
    {
        // The coarse copies made before the weld, as the viewer makes them for its first
        // picture: the finest from the facets read, each coarser one from the one before.
        const auto copies = zuCoarseLevelsBeforeWeld(
            zuReadFacets(reader), [&](const std::shared_ptr<const zuMesh>& copy) {
                steps.Tell("copy");
                std::printf("         %d facets\n", copy->FacetCount());
            });
        if (copies.empty())
            std::puts("no coarse copies before the weld");
        steps.Restart();
    }
    if (reader.vertexCount > 3)
        reader.WeldVertices(reader.WeldTolerance(kDocumentWeldTolerance));
    steps.Tell("weld");
    const std::shared_ptr<zuMesh> mesh = reader.TakeMesh();
    steps.Tell("mesh");
    std::printf("facets %d vertices %d, %.1f bytes a facet held\n", mesh->FacetCount(),
                mesh->VertexCount(),
                double(mesh->ByteSize()) / double(mesh->FacetCount() > 0 ? mesh->FacetCount() : 1));
    return reader.ReadError() != 0 ? 1 : 0;
}
