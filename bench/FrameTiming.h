// Shared by the frame benchmarks: times whole frames of a renderer that has its window.
#pragma once

#include <benchmark/benchmark.h>

#include <GL/gl.h>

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
