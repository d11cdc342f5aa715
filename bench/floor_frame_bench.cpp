// What the floor costs: COPGLRender::RenderFrame of a 1,000,000-facet model at 800 x 600 with
// and without the floor (batched drawing), each floor pass alone, and the shadow picture
// steps (both read-backs, 6x6 reduction, blur, texture upload) at 1920 x 1080, each timed.
//   python3 bench/floor_make_model.py /tmp/ring_1m.stl
//   FLOOR_BENCH_MODEL=/tmp/ring_1m.stl build-*/bench/floor_frame_bench
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FrameTiming.h"
#include "platform/OSMesaWindowPort.h"
#include "render/COPGLImageData.h"
#include "render/COPGLRender.h"
#include "render/ElementDrawing.h"
#include "render/FloorMath.h"
#include "render/SceneSetup.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"

namespace
{

const char* ModelPath()
{
    const char* path = std::getenv("FLOOR_BENCH_MODEL");
    return path != nullptr ? path : "/tmp/ring_1m.stl";
}

// The model as the viewer shows it: default parameters, fitted at 800 x 600.
struct Scene {
    Scene() : window(800, 600)
    {
        zuReadSTL reader;
        loaded = LoadModelLikeDocument(ModelPath(), reader, nullptr) && reader.facetCount > 0;
        facets = reader.facetCount;
        render.CreateContext(&window);
        render.windowInfo.viewportWidth = 800;
        render.windowInfo.viewportHeight = 600;
        if (!loaded)
            return;
        RenderSettings settings;
        ApplyMaterialPreset(settings);
        SceneViewState view;
        BuildSceneFromModel(render, reader.TakeMesh(), settings, view);
        render.FitAndDraw(view.m_dDisplayScale, true);
    }
    OSMesaWindowPort window;
    COPGLRender render;
    bool loaded = false;
    int facets = 0;
};

Scene& SharedScene()
{
    static Scene scene;
    return scene;
}

void BM_Frame(benchmark::State& state)
{
    Scene& scene = SharedScene();
    if (!scene.loaded) {
        state.SkipWithError("no model: run bench/floor_make_model.py and set FLOOR_BENCH_MODEL");
        return;
    }
    // 0: no floor; 1: the shadow alone (floor switch off); 2: shadow and reflection.
    const int floor = static_cast<int>(state.range(0));
    scene.render.floorAxis = floor != 0 ? 1 : 0;
    scene.render.floorOn = floor == 2 ? 1 : 0;
    scene.render.drawState.batched = true;
    TimeFrames(state, scene.render);
    state.counters["facets"] = scene.facets;
}

// Frames without and with the floor in turns, so that load from other processes falls on
// both alike; the ratio counter is the cost of the floor.
void BM_FloorCostRatio(benchmark::State& state)
{
    Scene& scene = SharedScene();
    if (!scene.loaded) {
        state.SkipWithError("no model: run bench/floor_make_model.py and set FLOOR_BENCH_MODEL");
        return;
    }
    COPGLRender& render = scene.render;
    scene.render.drawState.batched = true;
    render.MakeCurrent(true);
    render.RenderFrame();
    glFinish();
    using Clock = std::chrono::steady_clock;
    double plainMs = 0, floorMs = 0;
    for (auto _ : state) {
        for (int floor = 0; floor < 2; ++floor) {
            render.floorAxis = floor;
            render.floorOn = floor;
            const auto start = Clock::now();
            render.RenderFrame();
            glFinish();
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            (floor != 0 ? floorMs : plainMs) += ms;
        }
    }
    render.MakeCurrent(false);
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["plain_ms"] = benchmark::Counter(plainMs, average);
    state.counters["floor_ms"] = benchmark::Counter(floorMs, average);
    state.counters["ratio"] = floorMs / plainMs;
}

// One floor pass alone, in the frame's matrices: 0 the reflection, 1 the shadow.
void BM_FloorPass(benchmark::State& state)
{
    Scene& scene = SharedScene();
    if (!scene.loaded) {
        state.SkipWithError("no model: run bench/floor_make_model.py and set FLOOR_BENCH_MODEL");
        return;
    }
    COPGLRender& render = scene.render;
    render.floorAxis = 1;
    render.floorOn = 1;
    scene.render.drawState.batched = true;
    render.MakeCurrent(true);
    render.RenderFrame(); // builds the batch outside the timing
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    render.ApplyProjection();
    render.ApplyModelView();
    glFinish();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            std::unique_ptr<COPGLImageData> image(render.RenderReflection());
            benchmark::DoNotOptimize(image.get());
        } else {
            benchmark::DoNotOptimize(render.DrawFloorShadow());
        }
        glFinish();
    }
    glPopAttrib();
    render.MakeCurrent(false);
}

// The picture steps of the shadow pass on a full-HD viewport, as DrawFloorShadow runs them.
void BM_ShadowPictureSteps(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    OSMesaWindowPort window(w, h);
    COPGLRender render;
    render.CreateContext(&window);
    render.windowInfo.viewportWidth = w;
    render.windowInfo.viewportHeight = h;
    render.MakeCurrent(true);
    render.DrawBackground();
    glFinish();

    using Clock = std::chrono::steady_clock;
    double readMs = 0, reduceMs = 0, blurMs = 0, uploadMs = 0;
    std::vector<unsigned char> picture(static_cast<std::size_t>(w) * h * 4);
    std::vector<unsigned char> background(picture.size());
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Both read-backs of the pass: the background, then the background with the shadow.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, background.data());
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        const auto t1 = Clock::now();
        const ReducedPicture reduced = ReduceShadowPicture(w, h, picture.data(), background.data());
        const auto t2 = Clock::now();
        const std::vector<unsigned char> blurred =
            GaussianBlur5x5(reduced.width, reduced.height, reduced.pixels.data());
        const auto t3 = Clock::now();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, reduced.width, reduced.height, GL_RGBA,
                          GL_UNSIGNED_BYTE, blurred.data());
        glFinish();
        const auto t4 = Clock::now();
        auto ms = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        readMs += ms(t0, t1);
        reduceMs += ms(t1, t2);
        blurMs += ms(t2, t3);
        uploadMs += ms(t3, t4);
    }
    render.MakeCurrent(false);
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["readback_ms"] = benchmark::Counter(readMs, average);
    state.counters["reduce_ms"] = benchmark::Counter(reduceMs, average);
    state.counters["blur_ms"] = benchmark::Counter(blurMs, average);
    state.counters["upload_ms"] = benchmark::Counter(uploadMs, average);
}

} // namespace

BENCHMARK(BM_Frame)
    ->ArgName("floor")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_FloorCostRatio)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FloorPass)
    ->ArgName("shadow")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ShadowPictureSteps)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    return RunFrameBenchmarks(argc, argv);
}
