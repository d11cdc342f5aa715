/*
 * Chooses, frame by frame, between drawing the whole model and a coarse copy, from costs per facet
 * measured on this machine. SetModel resets the copies and picks a starting level from the first
 * guess. PresentFrame times each frame: whole frames feed wholeCost, and coarse ones go to Adapt,
 * which moves the level. A coarse frame shown at rest starts a whole picture on a
 * FramePictureWorker; its number waits in awaited until TakeWholePicture collects it and folds its
 * time into wholeCost.
 */
#include "render/FramePlanner.h"

#include "render/FramePictureWorker.h"
#include "render/TriangleParts.h"
#include "stl/zuCoarseMesh.h"
#include "stl/zuMesh.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{

using Milliseconds = std::chrono::duration<double, std::milli>;

// Costs follow new measurements by this share, so that one slow frame (the machine busy
// elsewhere) does not throw the choice over.
constexpr double kFollow = 0.5;

// Example: old 300, measured 500 gives 400 with kFollow 0.5.
double Blend(double old, double measured)
{
    return old + kFollow * (measured - old);
}

} // namespace

FramePlanner::FramePlanner(std::function<void(std::uint64_t)> done) : done(std::move(done)) {}

FramePlanner::~FramePlanner() = default;

void FramePlanner::SetModel(std::vector<std::shared_ptr<const zuMesh>> coarse, long facets,
                            const zuMesh* whole)
{
    AbandonWholePicture();
    levels = std::move(coarse);
    modelFacets = facets;
    coarseShown = false;
    wholeMeasured = false;
    // The finest copy the first guess of the cost allows.
    level = levels.empty() ? -1 : 0;
    // Costs are in nanoseconds, so times 1e-6 gives milliseconds. At 300 ns, half the budget
    // allows about 83,333 facets; the last copy in the list within that is chosen, otherwise the
    // coarsest.
    for (int i = 1; i < static_cast<int>(levels.size()); ++i)
        if (levels[i]->FacetCount() * coarseCost * 1e-6 <= kFrameBudget.count() / 2)
            level = i;
    // The area matters only where there are copies to show instead and the facets' number
    // alone would have the frame drawn whole.
    fillShare = 0.0;
    if (whole != nullptr && level >= 0 && modelFacets * wholeCost * 1e-6 <= kFrameBudget.count())
        fillShare = zuFillShare(*whole);
}

bool FramePlanner::WholeTooSlow(const COPGLRender& render) const
{
    if (level < 0)
        return false;
    // Example: a million facets at 300 ns is 300 ms, which is over the 50 ms budget, so the frame
    // is drawn coarse.
    double milliseconds = modelFacets * wholeCost * 1e-6;
    if (!wholeMeasured)
        milliseconds += FillGuess(render);
    return milliseconds > kFrameBudget.count();
}

double FramePlanner::FillGuess(const COPGLRender& render) const
{
    // Negative viewport sides count as 0. Example: side 1000 and fillShare 0.5 give 0.5 × 1e6 ×
    // 0.6 × 1e-6 = 0.3 ms.
    const double side =
        std::max(0, std::min(render.windowInfo.viewportWidth, render.windowInfo.viewportHeight));
    return fillShare * side * side * kPixelCost * 1e-6;
}

bool FramePlanner::PresentFrame(COPGLRender& render, COPGLRender::KeptPicture& keep, bool still)
{
    using Clock = std::chrono::steady_clock;
    const bool coarse = WholeTooSlow(render);
    if (coarse) {
        const std::shared_ptr<const zuMesh>& copy = levels[static_cast<std::size_t>(level)];
        const auto* shown =
            render.coarseFaceList.count() == 1
                ? dynamic_cast<const COPGLFace*>(render.coarseFaceList.elements[0].get())
                : nullptr;
        // The copy is handed to the renderer only when the single coarse face shown does not
        // already hold it.
        if (shown == nullptr || shown->mesh != copy)
            render.SetCoarseModel(copy);
        render.drawCoarse = true;
        render.drawState.partTriangles = kLeanPartTriangles;
    }
    const auto start = Clock::now();
    render.Present(&keep);
    const Milliseconds took = Clock::now() - start;
    // Restored after every frame, so the renderer is left in its whole-model state.
    render.drawCoarse = false;
    render.drawState.partTriangles = kPartTriangles;
    if (!coarse) {
        if (modelFacets > 0)
            wholeCost = Blend(wholeCost, took.count() * 1e6 / double(modelFacets));
        wholeMeasured = true;
        // A model now drawn whole on the window may get the worker for its next frames.
        FitShadowWorker(render);
        AbandonWholePicture();
        coarseShown = false;
        return false;
    }
    Adapt(took);
    coarseShown = true;
    if (still)
        StartWholePicture(render);
    else
        AbandonWholePicture();
    return true;
}

void FramePlanner::Adapt(Milliseconds took)
{
    const long facets = levels[static_cast<std::size_t>(level)]->FacetCount();
    if (facets > 0)
        coarseCost = Blend(coarseCost, took.count() * 1e6 / double(facets));
    const double budget = kFrameBudget.count();
    // Moves one step at a time with a gap between the thresholds: coarser above 60 ms, finer only
    // when the next copy is predicted under 40 ms; between them the level stays.
    if (took.count() > 1.2 * budget && level > 0) {
        --level;
    } else if (level + 1 < static_cast<int>(levels.size())) {
        const long finer = levels[static_cast<std::size_t>(level) + 1]->FacetCount();
        if (finer * coarseCost * 1e-6 < 0.8 * budget)
            ++level;
    }
}

void FramePlanner::StartWholePicture(const COPGLRender& render)
{
    // The worker is made on first need. Without a thread, no whole picture comes and the coarse
    // frame stays.
    if (!worker) {
        worker = FramePictureWorker::Create(done);
        if (!worker)
            return;
    }
    std::unique_ptr<COPGLRender> scene;
    try {
        scene = render.CloneScene();
    } catch (const std::bad_alloc&) {
        return;
    }
    // The clone is drawn from the whole model, never from the copy.
    scene->drawCoarse = false;
    // Start abandons any earlier picture, so awaited names the newest one.
    awaited = worker->Start(std::move(scene), modelFacets < kLeanWholeFacets);
}

void FramePlanner::FitShadowWorker(COPGLRender& render) const
{
    render.SetShadowWorker(modelFacets >= COPGLRender::kShadowWorkerFacets &&
                           !WholeTooSlow(render));
}

bool FramePlanner::WorkerBusy() const
{
    return worker && worker->Busy();
}

void FramePlanner::AbandonWholePicture()
{
    // Clearing awaited makes a late done callback for the old number fail TakeWholePicture.
    if (worker && awaited != 0)
        worker->Abandon();
    awaited = 0;
}

bool FramePlanner::TakeWholePicture(std::uint64_t picture, COPGLRender::KeptPicture& out)
{
    double milliseconds = 0.0;
    // Rejects numbers other than the awaited one, such as those from abandoned pictures.
    if (!worker || picture != awaited || !worker->Take(picture, out, &milliseconds))
        return false;
    awaited = 0;
    coarseShown = false;
    ++wholePictures;
    if (modelFacets > 0)
        wholeCost = Blend(wholeCost, milliseconds * 1e6 / double(modelFacets));
    wholeMeasured = true;
    return true;
}
