// Benchmarks of the model figures (zuMeasureMesh) on a mesh already loaded:
//   bench/make_big_models.py /tmp/stlbig
//   TRIGLANCE_BIG_MODELS=/tmp/stlbig build/bench/mesh_figures_bench
// The spheres of 1,000,000 and 10,000,000 facets and 50 MB of random bytes are read once each;
// the hostile meshes are built in memory: one facet repeated 100,000 times (every edge
// non-manifold) and 1,000,000 facets that share nothing. Each case runs on one thread and on
// one per core (the argument: 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuMeshFigures.h"

namespace
{

// Each file is loaded once and kept in a static map by name. If the load fails or gives no facets,
// the entry stays empty and the null result makes Measure skip; a later call tries the file again.
std::shared_ptr<const zuMesh> ModelMesh(const char* name)
{
    static std::map<std::string, std::shared_ptr<const zuMesh>> loaded;
    auto& mesh = loaded[name];
    if (!mesh) {
        const char* folder = std::getenv("TRIGLANCE_BIG_MODELS");
        const std::string path = std::string(folder ? folder : "/tmp/stlbig") + "/" + name;
        zuReadSTL reader;
        if (LoadModelLikeDocument(path.c_str(), reader, nullptr) && reader.facetCount > 0)
            mesh = reader.TakeMesh();
    }
    return mesh;
}

// Each of the copies uses vertices 1 and 2 as its second and third corners and leaves the first
// index as LargeArray creates it. Positions 3 and 7 are the x of vertex 1 and the y of vertex 2,
// which gives the bounds 20, 20, 0; the normals are not filled in.
std::shared_ptr<const zuMesh> RepeatedFacet()
{
    constexpr std::size_t kCopies = 100000;
    LargeArray<float> positions(9);
    positions[3] = positions[7] = 20;
    LargeArray<std::int32_t> indices(3 * kCopies);
    for (std::size_t k = 0; k < kCopies; ++k) {
        indices[3 * k + 1] = 1;
        indices[3 * k + 2] = 2;
    }
    LargeArray<float> normals(3 * kCopies);
    return std::make_shared<zuMesh>(std::move(positions), std::move(indices), std::move(normals),
                                    zuPoint3{0, 0, 0}, zuPoint3{20, 20, 0});
}

// A 1000 x 1000 grid of right triangles with legs of 2, spaced 4 apart, each with its own three
// vertices. Facet 1001, for example, sits at x = 4, y = 4 with corners (4,4), (6,4) and (4,6).
// Facet 999 reaches x = 3996 + 2 = 3998, the bound given.
std::shared_ptr<const zuMesh> SeparateFacets()
{
    constexpr std::size_t kFacets = 1000000;
    LargeArray<float> positions(9 * kFacets);
    LargeArray<std::int32_t> indices(3 * kFacets);
    for (std::size_t k = 0; k < kFacets; ++k) {
        const float x = static_cast<float>(k % 1000) * 4, y = static_cast<float>(k / 1000) * 4;
        const float corners[9] = {x, y, 0, x + 2, y, 0, x, y + 2, 0};
        for (int c = 0; c < 9; ++c)
            positions[9 * k + c] = corners[c];
        for (int c = 0; c < 3; ++c)
            indices[3 * k + c] = static_cast<std::int32_t>(3 * k + c);
    }
    LargeArray<float> normals(3 * kFacets);
    return std::make_shared<zuMesh>(std::move(positions), std::move(indices), std::move(normals),
                                    zuPoint3{0, 0, 0}, zuPoint3{3998, 3998, 0});
}

// The benchmark's argument, 1 or 0 as registered below, goes to zuMeasureMesh as its third
// parameter. The facet counter is set after the timed loop.
void Measure(benchmark::State& state, const std::shared_ptr<const zuMesh>& mesh)
{
    if (!mesh) {
        state.SkipWithError("model missing: run bench/make_big_models.py");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(zuMeasureMesh(*mesh, nullptr, static_cast<int>(state.range(0))));
    state.counters["facets"] = mesh->FacetCount();
}

void Sphere1M(benchmark::State& state)
{
    Measure(state, ModelMesh("sphere_moved.stl"));
}
void Sphere10M(benchmark::State& state)
{
    Measure(state, ModelMesh("sphere_10m.stl"));
}
void Random50MB(benchmark::State& state)
{
    Measure(state, ModelMesh("random.stl"));
}
void RepeatedFacet100k(benchmark::State& state)
{
    // Built at the first run and shared by both arguments. It is made before the timed loop, so
    // the building is not timed.
    static const auto mesh = RepeatedFacet();
    Measure(state, mesh);
}
void SeparateFacets1M(benchmark::State& state)
{
    static const auto mesh = SeparateFacets();
    Measure(state, mesh);
}

} // namespace

// UseRealTime reports wall-clock time instead of the calling thread's CPU time. This keeps the
// runs with argument 0 comparable with those with argument 1.
BENCHMARK(Sphere1M)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sphere10M)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Random50MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RepeatedFacet100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SeparateFacets1M)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
