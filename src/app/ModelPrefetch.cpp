#include "app/ModelPrefetch.h"

#include "stl/LoadModelLikeDocument.h"
#include "stl/zuCoarseMesh.h"
#include "stl/zuMesh.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <new>
#include <system_error>
#include <vector>

namespace
{

// Shared by the worker, which writes the progress, and the interface thread, which reads it
// and may ask to stop.
struct Shared {
    std::atomic<int> stage{0};
    std::atomic<double> done{0.0};
    std::atomic<bool> cancel{false};

    static bool Callback(void* context, zuReadSTL::Stage stage, double done)
    {
        auto* self = static_cast<Shared*>(context);
        self->stage.store(stage == zuReadSTL::Stage::read ? 0 : 1, std::memory_order_relaxed);
        self->done.store(done, std::memory_order_relaxed);
        return !self->cancel.load(std::memory_order_relaxed);
    }
};

using Prefetched = ModelPrefetch::Model;

std::string g_prefetchPath;
std::future<Prefetched> g_prefetch;
std::shared_ptr<Shared> g_shared;
// Cancelled reads still running: they end at their next progress report.
std::vector<std::future<Prefetched>> g_cancelled;

// The same file however the path was written (relative, with "." or "..").
std::string Normal(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

void ForgetEndedCancels()
{
    std::erase_if(g_cancelled, [](const std::future<Prefetched>& read) {
        return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

} // namespace

namespace ModelPrefetch
{

void Start(const std::string& path)
{
    Cancel();
    ForgetEndedCancels();
    g_prefetchPath = Normal(path);
    g_shared = std::make_shared<Shared>();
    g_prefetch = std::async(std::launch::async, [path, shared = g_shared] {
        Prefetched result;
        result.reader = std::make_unique<zuReadSTL>();
        result.reader->SetProgress(&Shared::Callback, shared.get());
        result.loaded =
            LoadModelLikeDocument(path.c_str(), *result.reader, &result.failure, &result.note);
        result.reader->SetProgress(nullptr, nullptr);
        if (result.reader->facetCount > 0 && !shared->cancel) {
            shared->stage = 2;
            shared->done = 0.0;
            try {
                auto model = std::make_shared<LoadedModel>();
                model->mesh = result.reader->TakeMesh();
                try {
                    model->coarse = zuCoarseLevels(*model->mesh);
                } catch (const std::bad_alloc&) {
                    // Without copies every frame is whole.
                }
                result.model = std::move(model);
            } catch (const std::bad_alloc&) {
                // No model: the view shows nothing of it.
            }
        }
        return result;
    });
}

bool Pending(const std::string& path)
{
    return g_prefetch.valid() && Normal(path) == g_prefetchPath;
}

bool WaitFor(std::chrono::milliseconds wait)
{
    return !g_prefetch.valid() || g_prefetch.wait_for(wait) == std::future_status::ready;
}

Status Progress()
{
    if (!g_shared)
        return {};
    return {g_shared->stage.load(std::memory_order_relaxed),
            g_shared->done.load(std::memory_order_relaxed)};
}

void Cancel()
{
    if (g_shared)
        g_shared->cancel = true;
    if (g_prefetch.valid())
        g_cancelled.push_back(std::move(g_prefetch));
    g_prefetchPath.clear();
    g_shared.reset();
}

Model Take(const std::string& path)
{
    if (!Pending(path))
        return {};
    Model result = g_prefetch.get();
    g_prefetchPath.clear();
    g_shared.reset();
    return result;
}

void Discard()
{
    if (g_prefetch.valid())
        g_prefetch.get();
    g_prefetchPath.clear();
    g_shared.reset();
    // A cancelled read ends at its next report; its memory goes with it.
    g_cancelled.clear();
}

} // namespace ModelPrefetch
