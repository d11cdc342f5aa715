// Does what `triglance --info` does, with or without the model's figures, so that a script can
// time both side by side and compare their peak memory (bench/figures_compare.sh):
//   info_figures_run MODEL load          read, weld and take the mesh, as --info does
//   info_figures_run MODEL figures       the same, then count the turned facets and measure
//   info_figures_run MODEL figures-own   the same, and print the measuring's own time and
//                                        peak memory above what the process held before it,
//                                        and the processor time it took on all threads
//                                        (this resets the process's peak, so /usr/bin/time
//                                        then tells the measuring's peak only)
// Any of them may end with a number of threads for the measuring (default: one per core).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "ProcessUsage.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuMeshFigures.h"

int main(int argc, char** argv)
{
    const std::string mode = argc >= 3 ? argv[2] : "";
    if ((argc != 3 && argc != 4) ||
        (mode != "load" && mode != "figures" && mode != "figures-own")) {
        std::fputs("usage: info_figures_run MODEL load|figures|figures-own [THREADS]\n", stderr);
        return 2;
    }
    const bool figures = mode != "load";
    const int threads = argc == 4 ? std::atoi(argv[3]) : 0;
    zuReadSTL reader;
    // As --info reads: the figures need no facet normals.
    reader.SetNormalsWanted(false);
    Failure failure;
    int flipped = 0;
    if (!LoadModelLikeDocument(argv[1], reader, &failure, nullptr, {},
                               figures ? &flipped : nullptr)) {
        std::fprintf(stderr, "%s\n", failure.Message().c_str());
        return 2;
    }
    std::shared_ptr<zuMesh> mesh = reader.TakeMesh();
    std::printf("facets: %d\nvertices: %d\n", mesh->FacetCount(), mesh->VertexCount());
    if (!figures)
        return 0;
    mesh->SetFlippedFacets(flipped);
    const bool own = mode == "figures-own";
    if (own)
        std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS:");
    const double processorBefore = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<zuMeshFigures> f = zuMeasureMesh(*mesh, nullptr, threads);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("shells: %d\nedges: %lld\nopen_edges: %lld\n", f->shells,
                static_cast<long long>(f->edges), static_cast<long long>(f->openEdges));
    if (own)
        std::printf(
            "figures_seconds: %.3f\nfigures_peak_kb: %ld\nfigures_processor_seconds: %.3f\n",
            seconds, StatusKilobytes("VmHWM:") - before, ProcessorSeconds() - processorBefore);
    return 0;
}
