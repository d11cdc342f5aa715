// The pixel-centre sieve's own cost per triangle, on spheres of 1M and 4M facets fitted to an
// 800 x 600 view as the viewer shows them: each triangle's corners placed afresh
// (MayCover of three corners), and placed once per point by the point sieve.
//   build/bench/pixel_sieve_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "render/PixelCentreSieve.h"

namespace
{

struct Sphere {
    std::vector<float> points;
    std::vector<int> corners; // in the order a file's facets come, points by first use
};

Sphere MakeSphere(int facets)
{
    const int stacks = static_cast<int>(std::sqrt(facets / 4.0));
    const int slices = facets / (2 * stacks);
    Sphere s;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const double theta = M_PI * i / stacks, phi = 2.0 * M_PI * j / slices;
            s.points.push_back(static_cast<float>(std::sin(theta) * std::cos(phi)));
            s.points.push_back(static_cast<float>(std::sin(theta) * std::sin(phi)));
            s.points.push_back(static_cast<float>(std::cos(theta)));
        }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j, b = a + slices + 1;
            s.corners.insert(s.corners.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return s;
}

const Sphere& SphereOf(int facets)
{
    static Sphere million = MakeSphere(1000000), four = MakeSphere(4000000);
    return facets == 1000000 ? million : four;
}

// The viewer's view of a unit sphere: 30 degrees of field, the sphere filling most of it.
PixelCentreSieve ViewerSieve()
{
    const double zNear = 1.0, zFar = 10.0;
    const auto f = static_cast<float>(1.0 / std::tan(15.0 * M_PI / 180.0));
    const auto depth = static_cast<float>((zFar + zNear) / (zNear - zFar));
    const auto shift = static_cast<float>(2 * zFar * zNear / (zNear - zFar));
    // Column-major, as GL keeps them.
    const float projection[16] = {f * 0.75f, 0, 0, 0, 0, f, 0, 0, 0, 0, depth, -1, 0, 0, shift, 0};
    const float modelView[16] = {0.8f, 0.36f,  -0.48f, 0, 0, 0.8f, 0.6f,  0,
                                 0.6f, -0.48f, 0.64f,  0, 0, 0,    -4.5f, 1};
    return PixelCentreSieve(modelView, projection, {0, 0, 800, 600}, 1.0);
}

void Corners(benchmark::State& state)
{
    const Sphere& s = SphereOf(static_cast<int>(state.range(0)));
    const PixelCentreSieve sieve = ViewerSieve();
    for (auto _ : state) {
        long kept = 0;
        for (std::size_t t = 0; t < s.corners.size(); t += 3)
            kept += sieve.MayCover(&s.points[3 * static_cast<std::size_t>(s.corners[t])],
                                   &s.points[3 * static_cast<std::size_t>(s.corners[t + 1])],
                                   &s.points[3 * static_cast<std::size_t>(s.corners[t + 2])]);
        benchmark::DoNotOptimize(kept);
        state.counters["kept"] = static_cast<double>(kept);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(s.corners.size() / 3));
}

void Points(benchmark::State& state)
{
    const Sphere& s = SphereOf(static_cast<int>(state.range(0)));
    const PixelCentreSieve sieve = ViewerSieve();
    for (auto _ : state) {
        PixelCentreSieve::PointSieve points(sieve, s.points.data(), 1.0f);
        long kept = 0;
        for (std::size_t t = 0; t < s.corners.size(); t += 3)
            kept += points.MayCover(&s.corners[t]);
        benchmark::DoNotOptimize(kept);
        state.counters["kept"] = static_cast<double>(kept);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(s.corners.size() / 3));
}

} // namespace

BENCHMARK(Corners)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Points)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
