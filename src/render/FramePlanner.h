// How the window's frames of a model are drawn so that it follows the mouse at any size: a model
// whose frame would take longer than a twentieth of a second is drawn from a coarse copy at once,
// and then whole by a FramePictureWorker, offscreen on another thread, once it stands still; a
// smaller one is drawn whole at once, as always. The copy is chosen by the times frames take
// on this machine, and the picture at rest is the whole model's, pixel for pixel.
#pragma once

#include "render/COPGLRender.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FramePictureWorker;
class zuMesh;

class FramePlanner
{
  public:
    // done is called on the worker's thread once a whole picture is ready, with its number; the
    // caller takes it on its own thread with TakeWholePicture.
    explicit FramePlanner(std::function<void(std::uint64_t picture)> done);
    ~FramePlanner();
    FramePlanner(const FramePlanner&) = delete;
    FramePlanner& operator=(const FramePlanner&) = delete;

    // The coarse copies of the model on show, coarsest first, and its facets (no copies: every
    // frame is whole); whole, when given, is the model itself, whose facets' area tells how much
    // of the picture a frame fills. Abandons a whole picture under way.
    void SetModel(std::vector<std::shared_ptr<const zuMesh>> coarse, long facets,
                  const zuMesh* whole = nullptr);

    // Draws the frame render is set up for on its window and keeps its picture in keep; coarse
    // when the whole model would take too long, and then the whole picture is started unless
    // still (the person is turning the model). Returns whether the frame was coarse.
    bool PresentFrame(COPGLRender& render, COPGLRender::KeptPicture& keep, bool still);
    // Starts the whole picture of render's scene as it stands (a coarse one is on show).
    void StartWholePicture(const COPGLRender& render);
    // Gives render a shadow worker where the window draws a big model's frames whole, and takes
    // it away elsewhere: frames of a coarse copy are small, and the memory of another context
    // counts beside the whole picture's.
    void FitShadowWorker(COPGLRender& render) const;
    void AbandonWholePicture();
    // The whole picture with this number, when it is the one awaited and done.
    bool TakeWholePicture(std::uint64_t picture, COPGLRender::KeptPicture& out);

    // Whether a coarse picture is on show, its whole one not yet.
    bool CoarseShown() const { return coarseShown; }
    // Whether a whole picture is under way.
    bool WholePictureAwaited() const { return awaited != 0; }
    // Whether the worker still draws (a picture under way or one given up and not yet stopped).
    bool WorkerBusy() const;
    // Whole pictures shown so far (for those who watch the view).
    long WholePictures() const { return wholePictures; }
    // The copy frames are drawn from now, coarsest 0; -1 without copies.
    int CoarseLevel() const { return level; }

    // How long a frame may take while the model turns.
    static constexpr std::chrono::milliseconds kFrameBudget{50};
    // The most facets of the copy a model's first frames are drawn from while it turns, before
    // any frame was timed: half the budget at the first guess of the cost.
    static constexpr long FirstCoarseFacets()
    {
        return static_cast<long>(kFrameBudget.count() / 2 / (kFirstFacetCost * 1e-6));
    }
    // Whole pictures of smaller models are drawn lean (FramePictureWorker::Start): beside a model
    // of a few tens of megabytes the memory saved counts and the time lost is a few tenths of a
    // second; beside a bigger one the time counts more.
    static constexpr long kLeanWholeFacets = 2000000;

  private:
    // Whether the whole model's frame would take longer than the budget.
    bool WholeTooSlow(const COPGLRender& render) const;
    // The time the first guess adds for filling the model's facets at render's viewport, in
    // milliseconds: a few facets that each cover much of the picture cost more than their
    // number says.
    double FillGuess(const COPGLRender& render) const;
    // Moves to a coarser or finer copy after a coarse frame that took took.
    void Adapt(std::chrono::duration<double, std::milli> took);

    std::function<void(std::uint64_t)> done;
    std::unique_ptr<FramePictureWorker> worker;
    std::vector<std::shared_ptr<const zuMesh>> levels;
    long modelFacets = 0;
    int level = -1;
    // Measured costs per facet of a frame, whole and coarse, in nanoseconds; the first guess is
    // this machine kind's (two cores, no GPU) with the floor on.
    static constexpr double kFirstFacetCost = 300.0;
    double wholeCost = kFirstFacetCost;
    double coarseCost = kFirstFacetCost;
    // The model's facets' area over the square of its box's longest side, which a fitted view
    // spans about the viewport's shorter side with; and whether a whole frame has been timed
    // (its cost holds the filling then).
    double fillShare = 0.0;
    bool wholeMeasured = false;
    // Nanoseconds a frame with the floor takes for each pixel of facet area at the first
    // guess: the model, its reflection and its shadow each fill it.
    static constexpr double kPixelCost = 0.6;
    bool coarseShown = false;
    std::uint64_t awaited = 0;
    long wholePictures = 0;
};
