#include "app/ModelInspection.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace
{

// How much nicer than the rest of the viewer the inspector's thread runs: the frames, the
// whole picture of a big model and the floor's shadow all come first. The threads the figures
// start inherit it.
constexpr int kNicer = 10;

void RunNicer()
{
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, now + kNicer);
}

} // namespace

std::shared_ptr<const ModelInspection> InspectModel(std::shared_ptr<const LoadedModel> model,
                                                    const std::atomic<bool>* cancel)
{
    if (!model || !model->mesh)
        return nullptr;
    auto inspection = std::make_shared<ModelInspection>();
    auto edges = std::make_shared<zuMeshEdges>();
    std::optional<zuMeshFigures> figures = zuMeasureMesh(*model->mesh, cancel, 0, edges.get());
    if (!figures)
        return nullptr;
    EdgeOverlay::MakeOutline(*model->mesh, *edges);
    inspection->figures = *figures;
    inspection->edgeLines.push_back({model->mesh, std::move(edges)});
    for (const std::shared_ptr<const zuMesh>& copy : model->coarse) {
        auto copyEdges = std::make_shared<zuMeshEdges>();
        if (!zuMeasureMesh(*copy, cancel, 0, copyEdges.get()))
            return nullptr;
        EdgeOverlay::MakeOutline(*copy, *copyEdges);
        inspection->edgeLines.push_back({copy, std::move(copyEdges)});
    }
    inspection->model = std::move(model);
    return inspection;
}

ModelInspector::ModelInspector(Done done) : done(std::move(done)) {}

ModelInspector::~ModelInspector()
{
    Stop();
}

void ModelInspector::Stop()
{
    cancel = true;
    if (thread.joinable())
        thread.join();
    cancel = false;
}

void ModelInspector::Start(std::shared_ptr<const LoadedModel> model)
{
    Stop();
    try {
        thread = std::thread([this, model] {
            RunNicer();
            std::shared_ptr<const ModelInspection> inspection;
            try {
                inspection = InspectModel(model, &cancel);
                if (!inspection && cancel)
                    return;
            } catch (const std::bad_alloc&) {
                // Told as a model without figures.
            }
            done(model, std::move(inspection));
        });
    } catch (const std::system_error&) {
        // No thread to be had: the model stays without figures.
        done(model, nullptr);
    }
}
