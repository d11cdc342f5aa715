// Shared by the frame benchmarks: times whole frames of a renderer that has its window.
#pragma once

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "platform/sys/HugePages.h"
#include "render/COPGLRender.h"

// Takes the renderer's context for the run. The first frame builds the triangle batch and is
// left out of the timing; glFinish makes each timed frame include the rasterisation.
inline void TimeFrames(benchmark::State& state, COPGLRender& render)
{
    render.MakeCurrent(true);
    render.RenderFrame();
    glFinish();
    for (auto _ : state) {
        render.RenderFrame();
        glFinish();
    }
    render.MakeCurrent(false);
}

// The main of a frame benchmark: the frames are drawn as the program draws them, with its
// allocator choices (without them the rasteriser's bins are faulted in afresh for every part,
// and a frame takes three to four times as long as in the program).
inline int RunFrameBenchmarks(int argc, char** argv)
{
    RestartWithHugePages(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
