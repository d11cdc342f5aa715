// Benchmarks of the STL reader on the large models of bench/make_big_models.py:
//   bench/make_big_models.py /tmp/stlbig
//   TRIGLANCE_BIG_MODELS=/tmp/stlbig build/bench/stl_read_bench
// Read and weld are timed separately; each model is read from the page cache.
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

void Read(benchmark::State& state, const char* name)
{
    const std::string path = ModelPath(name);
    for (auto _ : state) {
        zuReadSTL reader;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("model missing: run bench/make_big_models.py");
            return;
        }
        benchmark::DoNotOptimize(reader.Read(path.c_str(), file));
    }
}

void Weld(benchmark::State& state, const char* name)
{
    const std::string path = ModelPath(name);
    for (auto _ : state) {
        state.PauseTiming();
        zuReadSTL reader;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("model missing: run bench/make_big_models.py");
            return;
        }
        reader.Read(path.c_str(), file);
        const double tolerance = reader.WeldTolerance(kDocumentWeldTolerance);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.WeldVertices(tolerance));
        state.PauseTiming();
        reader.~zuReadSTL();
        new (&reader) zuReadSTL();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(Read, binary_1M, "sphere_moved.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, ascii_1M, "sphere_moved_ascii.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, moved_1M, "sphere_moved.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Weld, centred_1M, "sphere_centred.stl")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
