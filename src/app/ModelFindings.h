// What the viewer works out about a model once it is on show: its figures and the edges drawn
// over it, of the model and of each coarse copy it is drawn from while it turns. Worked out by a
// ModelExaminer on a thread of its own, after the model's first picture and at a lower
// priority than anything that draws, so that no picture waits for it; the document keeps the
// result beside the model and never changes it.
#pragma once

#include "app/LoadedModel.h"
#include "render/EdgeOverlay.h"
#include "stl/zuMeshFigures.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct ModelFindings {
    // The model it belongs to.
    std::shared_ptr<const LoadedModel> model;
    zuMeshFigures figures;
    // The model's lines first, then those of its coarse copies in their order.
    std::vector<MeshEdgeLines> edgeLines;
};

// Works model out; nothing once *cancel is set. Throws std::bad_alloc.
std::shared_ptr<const ModelFindings> ExamineModel(std::shared_ptr<const LoadedModel> model,
                                                  const std::atomic<bool>* cancel = nullptr);

class ModelExaminer
{
  public:
    // done is called on the examiner's thread when a model was worked out, with the model
    // and the result (null when there was not enough memory for it); not for one given up.
    using Done = std::function<void(std::shared_ptr<const LoadedModel> model,
                                    std::shared_ptr<const ModelFindings> findings)>;

    explicit ModelExaminer(Done done);
    ~ModelExaminer();
    ModelExaminer(const ModelExaminer&) = delete;
    ModelExaminer& operator=(const ModelExaminer&) = delete;

    // Starts working out model, giving up the one under way.
    void Start(std::shared_ptr<const LoadedModel> model);
    // Gives up the model under way and waits until its thread has ended (a few milliseconds).
    void Stop();

  private:
    Done done;
    std::atomic<bool> cancel{false};
    std::thread thread;
};
