// Benchmarks of the STL reader on the large models of bench/make_big_models.py and
// bench/stl_make_circles.py:
//   python3 bench/make_big_models.py /tmp/stlbig && python3 bench/stl_make_circles.py /tmp/stlbig
//   TRIGLANCE_BIG_MODELS=/tmp/stlbig build/bench/stl_read_bench
// Read and weld are timed separately; each model is read from the page cache. Weld/ring_* and
// Weld/circle_* compare a ring or circle in the y-z plane around the origin (every vertex of
// an edge in one bucket) with the same shape moved away; Load/random_50MB is the whole document
// load of 50 MB of random bytes, Load/binary_10M that of the 10,000,000-facet sphere.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "stl/LoadModelLikeDocument.h"
#include "stl/zuReadSTL.h"

namespace
{

std::string ModelPath(const char* name)
{
    const char* folder = std::getenv("TRIGLANCE_BIG_MODELS");
    return std::string(folder ? folder : "/tmp/stlbig") + "/" + name;
}

bool ReadModel(benchmark::State& state, const std::string& path, zuReadSTL& reader)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        state.SkipWithError("model missing: run bench/make_big_models.py");
        return false;
    }
    reader.Read(path.c_str(), file);
    return true;
}

void Read(benchmark::State& state, const char* name)
{
    const std::string path = ModelPath(name);
    for (auto _ : state) {
        zuReadSTL reader;
        if (!ReadModel(state, path, reader))
            return;
        benchmark::DoNotOptimize(reader.facetCount);
    }
}

void Weld(benchmark::State& state, const char* name)
{
    const std::string path = ModelPath(name);
    for (auto _ : state) {
        state.PauseTiming();
        {
            zuReadSTL reader;
            if (!ReadModel(state, path, reader))
                return;
            const double tolerance = reader.WeldTolerance(kDocumentWeldTolerance);
            state.ResumeTiming();
            benchmark::DoNotOptimize(reader.WeldVertices(tolerance));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void Load(benchmark::State& state, const char* name)
{
    const std::string path = ModelPath(name);
    for (auto _ : state) {
        zuReadSTL reader;
        Failure failure;
        if (!LoadModelLikeDocument(path.c_str(), reader, &failure)) {
            state.SkipWithError(failure.Message().c_str());
            return;
        }
        benchmark::DoNotOptimize(reader.facetCount);
    }
}

} // namespace

BENCHMARK_CAPTURE(Read, binary_1M, "sphere_moved.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, ascii_1M, "sphere_moved_ascii.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, moved_1M, "sphere_moved.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, centred_1M, "sphere_centred.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, ring_moved_1M, "ring_moved.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, ring_centred_1M, "ring_centred.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, circle_moved, "circle_moved.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, circle_centred, "circle_centred.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, random_50MB, "random.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, binary_10M, "sphere_10m.stl")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
