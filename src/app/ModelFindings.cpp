#include "app/ModelFindings.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace
{

// The examiner's thread runs only on a processor the rest of the viewer leaves idle: the
// frames, the whole picture of a big model and the floor's shadow all come first, and a lower
// priority alone still left the figures a good share of two cores while the first whole
// picture was drawn. The threads the figures start inherit it. Where the idle class cannot be
// had, the thread runs at a nicer priority instead.
constexpr int kNicer = 10;

void RunWhenIdle()
{
    const sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0)
        return;
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, now + kNicer);
}

} // namespace

std::shared_ptr<const ModelFindings> ExamineModel(std::shared_ptr<const LoadedModel> model,
                                                  const std::atomic<bool>* cancel)
{
    if (!model || !model->mesh)
        return nullptr;
    auto findings = std::make_shared<ModelFindings>();
    auto edges = std::make_shared<zuMeshEdges>();
    std::optional<zuMeshFigures> figures = EdgeOverlay::FindLines(*model->mesh, cancel, *edges);
    if (!figures)
        return nullptr;
    findings->figures = *figures;
    findings->edgeLines.push_back({model->mesh, std::move(edges)});
    for (const std::shared_ptr<const zuMesh>& copy : model->coarse) {
        auto copyEdges = std::make_shared<zuMeshEdges>();
        if (!EdgeOverlay::FindLines(*copy, cancel, *copyEdges))
            return nullptr;
        findings->edgeLines.push_back({copy, std::move(copyEdges)});
    }
    findings->model = std::move(model);
    return findings;
}

ModelExaminer::ModelExaminer(Done done) : done(std::move(done)) {}

ModelExaminer::~ModelExaminer()
{
    Stop();
}

void ModelExaminer::Stop()
{
    cancel = true;
    if (thread.joinable())
        thread.join();
    cancel = false;
}

void ModelExaminer::Start(std::shared_ptr<const LoadedModel> model)
{
    Stop();
    try {
        thread = std::thread([this, model] {
            RunWhenIdle();
            std::shared_ptr<const ModelFindings> findings;
            try {
                findings = ExamineModel(model, &cancel);
                if (!findings && cancel)
                    return;
            } catch (const std::bad_alloc&) {
                // Told as a model without figures.
            }
            done(model, std::move(findings));
        });
    } catch (const std::system_error&) {
        // No thread to be had: the model stays without figures.
        done(model, nullptr);
    }
}
