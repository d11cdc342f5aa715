// COPGLRender::RenderFrame of a 1,000,000-facet model at 800 x 600, drawn one
// call per triangle against the batched flat arrays.
//   build-*/bench/render_frame_bench
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FrameTiming.h"
#include "platform/OSMesaWindowPort.h"
#include "render/COPGLRender.h"
#include "render/ElementDrawing.h"

namespace
{

// A sphere of slices x stacks x 2 separate triangles with facet normals.
COPGLFace MakeSphere(int slices, int stacks)
{
    // A grid of (slices + 1) x (stacks + 1) points, so the seam and pole points are repeated. At
    // 1000 x 500 that is 1001 x 501 = 501,501 points.
    std::vector<float> coords;
    coords.reserve(static_cast<std::size_t>(slices + 1) * (stacks + 1) * 3);
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const double theta = M_PI * i / stacks, phi = 2.0 * M_PI * j / slices;
            coords.push_back(static_cast<float>(std::sin(theta) * std::cos(phi)));
            coords.push_back(static_cast<float>(std::sin(theta) * std::sin(phi)));
            coords.push_back(static_cast<float>(std::cos(theta)));
        }
    COPGLFace face;
    face.vertices.SetVertices(static_cast<int>(coords.size() / 3), coords.data());
    // The polygons are created without indices and filled in by the loop below. t reaches slices x
    // stacks x 2, which is 1,000,000 here.
    face.polygons.SetPolygons(slices * stacks * 2, nullptr);
    int t = 0;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j, b = a + slices + 1;
            const int triangles[2][3] = {{a, b, a + 1}, {a + 1, b, b + 1}};
            for (const auto& corners : triangles) {
                COPGLPolygon& polygon = face.polygons.polygons[t++];
                polygon.type = 1;
                polygon.SetIndices(3, corners);
                // Each normal is the first corner's position scaled to unit length, which on this
                // unit sphere is its outward direction. A zero-length point gets a zero normal.
                const float* p = &coords[static_cast<std::size_t>(corners[0]) * 3];
                const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (int k = 0; k < 3; ++k)
                    polygon.normal[k] = length > 0 ? p[k] / length : 0.0f;
            }
        }
    face.color = 0x00C8C8C8u;
    face.materialCode = 2;
    return face;
}

struct Scene {
    Scene() : window(800, 600)
    {
        render.CreateContext(&window);
        render.windowInfo.viewportWidth = 800;
        render.windowInfo.viewportHeight = 600;
        // The floor is switched off, so the frames time only the model.
        render.floorAxis = 0;
        render.floorOn = 0;
        COPGLFace face = MakeSphere(1000, 500); // 1,000,000 facets
        render.faceList.AddFaces(1, &face);
        // The view is fitted and drawn once here, before any timing.
        render.FitAndDraw(1.0, true);
    }
    OSMesaWindowPort window;
    COPGLRender render;
};

// One scene is built at the first call and used by both benchmarks, so the sphere is made once.
Scene& SharedScene()
{
    static Scene scene;
    return scene;
}

// Only drawState.batched differs between the two benchmarks. TimeFrames leaves the first frame,
// which builds the batch, out of the timing.
void RenderFrames(benchmark::State& state, bool batched)
{
    Scene& scene = SharedScene();
    scene.render.drawState.batched = batched;
    TimeFrames(state, scene.render);
    // This matches the 1000 x 500 x 2 triangles of MakeSphere above and must change with them.
    state.counters["facets"] = 1000000;
}

void BM_RenderFramePerPolygon(benchmark::State& state)
{
    RenderFrames(state, false);
}
void BM_RenderFrameBatched(benchmark::State& state)
{
    RenderFrames(state, true);
}

} // namespace

BENCHMARK(BM_RenderFramePerPolygon)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenderFrameBatched)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return RunFrameBenchmarks(argc, argv);
}
