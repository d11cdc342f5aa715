// What the lines over the model cost a frame: COPGLRender::RenderFrame of 1,000,000-facet
// models at 800 x 600 with the default parameters (floor on) and with the floor off, without
// lines, with the flagged edges, with the creases and with both. The models: a grid of 83,334
// cubes made here (1,000,008 facets, as many creases, closed), and the STL files named in
// EDGE_BENCH_MODELS (colon-separated; by default those of /work/models/sphere_centred.stl,
// ring_centred.stl and random.stl that exist: a closed smooth sphere and torus, and random
// bytes, whose 1,000,000 separate facets have 3,000,000 open edges).
//   build-*/bench/edge_overlay_bench --benchmark_repetitions=3
//       --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FrameTiming.h"
#include "platform/OSMesaWindowPort.h"
#include "render/COPGLRender.h"
#include "render/SceneSetup.h"
#include "settings/RenderSettings.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMeshFigures.h"

namespace
{

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCubes = 83334;

// kCubes unit cubes two units apart in a block 44 wide, each wound outwards.
std::shared_ptr<const zuMesh> CubeGrid()
{
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                     {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                     {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    LargeArray<float> positions(static_cast<std::size_t>(kCubes) * 8 * 3);
    LargeArray<std::int32_t> indices(static_cast<std::size_t>(kCubes) * 12 * 3);
    LargeArray<float> normals(static_cast<std::size_t>(kCubes) * 12 * 3);
    std::size_t p = 0, i = 0, n = 0;
    for (int c = 0; c < kCubes; ++c) {
        const float x = 2.0f * (c % 44), y = 2.0f * (c / 44 % 44), z = 2.0f * (c / (44 * 44));
        for (int k = 0; k < 8; ++k) {
            positions[p++] = x + ((k & 1) ? 1.0f : 0.0f);
            positions[p++] = y + ((k & 2) ? 1.0f : 0.0f);
            positions[p++] = z + ((k & 4) ? 1.0f : 0.0f);
        }
        for (const auto& f : faces) {
            for (int k = 0; k < 3; ++k)
                indices[i++] = 8 * c + f[k];
            const float* a = &positions[(8 * static_cast<std::size_t>(c) + f[0]) * 3];
            const float* b = &positions[(8 * static_cast<std::size_t>(c) + f[1]) * 3];
            const float* d = &positions[(8 * static_cast<std::size_t>(c) + f[2]) * 3];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            normals[n++] = u[1] * v[2] - u[2] * v[1];
            normals[n++] = u[2] * v[0] - u[0] * v[2];
            normals[n++] = u[0] * v[1] - u[1] * v[0];
        }
    }
    return std::make_shared<zuMesh>(std::move(positions), std::move(indices), std::move(normals),
                                    zuPoint3{0, 0, 0}, zuPoint3{87, 87, 87});
}

std::shared_ptr<const zuMesh> ReadModel(const std::string& path)
{
    zuReadSTL reader;
    if (!LoadModelLikeDocument(path.c_str(), reader, nullptr) || reader.facetCount <= 0)
        return nullptr;
    return reader.TakeMesh();
}

// A model as the viewer shows it with the default parameters, fitted at 800 x 600, and its
// edges.
struct Scene {
    explicit Scene(std::shared_ptr<const zuMesh> mesh) : window(kWidth, kHeight)
    {
        render.CreateContext(&window);
        render.windowInfo.viewportWidth = kWidth;
        render.windowInfo.viewportHeight = kHeight;
        RenderSettings settings;
        ApplyMaterialPreset(settings);
        SceneViewState view;
        BuildSceneFromModel(render, mesh, settings, view);
        floorCode = render.floorAxis;
        auto edges = std::make_shared<zuMeshEdges>();
        EdgeOverlay::FindLines(*mesh, nullptr, *edges);
        flagged = edges->FlaggedCount();
        drawn = EdgeOverlay::FlaggedDrawn(*edges).size() / 2;
        creases = edges->CreaseCount();
        render.edgeOverlay.lines.push_back({mesh, std::move(edges)});
        facets = mesh->FacetCount();
        render.FitAndDraw(view.m_dDisplayScale, true);
    }
    OSMesaWindowPort window;
    COPGLRender render;
    int floorCode = 0;
    int facets = 0;
    std::size_t flagged = 0;
    std::size_t drawn = 0; // the flagged lines drawn
    std::size_t creases = 0;
};

std::map<std::string, std::unique_ptr<Scene>>& Scenes()
{
    static std::map<std::string, std::unique_ptr<Scene>> scenes;
    return scenes;
}

void TimeOverlay(benchmark::State& state, const std::string& model, bool floor, bool flagged,
                 bool creases)
{
    Scene& scene = *Scenes().at(model);
    scene.render.SetFloorCode(floor ? scene.floorCode : 0);
    scene.render.edgeOverlay.showFlagged = flagged;
    scene.render.edgeOverlay.showCreases = creases;
    TimeFrames(state, scene.render);
    state.counters["facets"] = scene.facets;
    state.counters["flagged"] = static_cast<double>(scene.flagged);
    state.counters["drawn"] = static_cast<double>(scene.drawn);
    state.counters["creases"] = static_cast<double>(scene.creases);
}

std::vector<std::string> ModelFiles()
{
    std::vector<std::string> files;
    if (const char* listed = std::getenv("EDGE_BENCH_MODELS")) {
        std::stringstream list(listed);
        for (std::string path; std::getline(list, path, ':');)
            if (!path.empty())
                files.push_back(path);
        return files;
    }
    for (const char* path : {"/work/models/sphere_centred.stl", "/work/models/ring_centred.stl",
                             "/work/models/random.stl"})
        if (std::filesystem::exists(path))
            files.push_back(path);
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    // Frames as the program draws them (RunFrameBenchmarks).
    RestartWithHugePages(argv);
    benchmark::Initialize(&argc, argv);
    Scenes()["cubes"] = std::make_unique<Scene>(CubeGrid());
    for (const std::string& path : ModelFiles())
        if (auto mesh = ReadModel(path))
            Scenes()[std::filesystem::path(path).stem().string()] = std::make_unique<Scene>(mesh);
    struct Mode {
        const char* name;
        bool flagged, creases;
    };
    const Mode modes[] = {{"none", false, false},
                          {"open", true, false},
                          {"edges", false, true},
                          {"both", true, true}};
    for (const auto& [model, scene] : Scenes())
        for (bool floor : {true, false})
            for (const Mode& mode : modes)
                benchmark::RegisterBenchmark(
                    ("Frame/" + model + (floor ? "/floor/" : "/nofloor/") + mode.name).c_str(),
                    [model = model, floor, mode](benchmark::State& state) {
                        TimeOverlay(state, model, floor, mode.flagged, mode.creases);
                    })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
