#include "app/ModelPrefetch.h"

#include "render/FramePlanner.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuCoarseMesh.h"
#include "stl/zuMesh.h"
#include "stl/zuReadFacets.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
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
    std::mutex previewMutex;
    std::condition_variable previewChanged;
    std::shared_ptr<const LoadedModel> preview;
    bool previewShown = false;
    // A picture published that no wait for the read has woken for yet; the read has ended (its
    // result is about to be handed over).
    bool previewFresh = false;
    bool ended = false;
    // The coarse copies made from the facets as read, when they were (the worker's own).
    std::vector<std::shared_ptr<const zuMesh>> coarse;
    bool coarseMade = false;

    static bool Callback(void* context, zuReadSTL::Stage stage, double done)
    {
        auto* self = static_cast<Shared*>(context);
        self->stage.store(stage == zuReadSTL::Stage::read ? 0 : 1, std::memory_order_relaxed);
        self->done.store(done, std::memory_order_relaxed);
        return !self->cancel.load(std::memory_order_relaxed);
    }
};

using Prefetched = ModelPrefetch::Model;

std::atomic<long long> g_previewFrom{1000000};
std::atomic<bool> g_holdAfterPreview{false};
constexpr std::chrono::seconds kLongestHold{30};
// The coarse picture before the weld when no copy to turn with has a quarter of the facets or
// fewer: the grid it starts from, halved until it has.
constexpr int kPreviewGrid = 128;
constexpr std::chrono::seconds kPreviewWait{1};

void MakePreview(const zuReadSTL& reader, Shared& shared)
{
    // Tests that hold the weld back until the load is cancelled.
    const auto hold = [&shared](std::unique_lock<std::mutex>& lock) {
        if (g_holdAfterPreview)
            shared.previewChanged.wait_for(lock, kLongestHold, [&shared] {
                return shared.cancel.load(std::memory_order_relaxed);
            });
    };
    if (reader.facetCount < g_previewFrom) {
        std::unique_lock<std::mutex> lock(shared.previewMutex);
        hold(lock);
        return;
    }
    try {
        const long quarter = reader.facetCount / 4;
        const long firstFrame = std::min(quarter, FramePlanner::FirstCoarseFacets());
        bool published = false;
        const auto publish = [&shared, &published](std::shared_ptr<const zuMesh> mesh) {
            auto preview = std::make_shared<LoadedModel>();
            preview->mesh = std::move(mesh);
            std::lock_guard<std::mutex> lock(shared.previewMutex);
            shared.preview = std::move(preview);
            published = true;
            // Whoever waits for the read sees the picture at once.
            shared.previewFresh = true;
            shared.previewChanged.notify_all();
        };
        // The copies the model turns with are made here, from the facets as read: the weld then
        // need not wait for them after it. The picture is the one the model's first frames
        // would be drawn from while it turned (and never more than a quarter of its facets),
        // shown as soon as it is made while the coarser ones are made from it; a soup of large
        // facets, whose copies all keep more, is clustered on its own.
        const zuReadFacets facets(reader);
        shared.coarse = zuCoarseLevelsBeforeWeld(
            facets, [&publish, &published, firstFrame](const std::shared_ptr<const zuMesh>& copy) {
                if (!published && copy->FacetCount() <= firstFrame)
                    publish(copy);
            });
        shared.coarseMade = true;
        if (!published) {
            std::shared_ptr<const zuMesh> mesh;
            for (const std::shared_ptr<const zuMesh>& copy : shared.coarse)
                if (copy->FacetCount() <= quarter)
                    mesh = copy;
            if (!mesh)
                mesh = zuClusterMeshWithin(facets, kPreviewGrid, quarter);
            if (!mesh)
                return;
            publish(std::move(mesh));
        }
        std::unique_lock<std::mutex> lock(shared.previewMutex);
        // The weld waits until the picture is on show (or a moment, when nobody shows it): the
        // person then sees it before the model replaces it, and can cancel meanwhile.
        shared.previewChanged.wait_for(lock, kPreviewWait, [&shared] {
            return shared.previewShown || shared.cancel.load(std::memory_order_relaxed);
        });
        hold(lock);
    } catch (const std::bad_alloc&) {
        // The model comes whole once welded, as for a small file.
    }
}

std::string g_prefetchPath;
std::chrono::steady_clock::time_point g_startedAt;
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
    g_startedAt = std::chrono::steady_clock::now();
    g_shared = std::make_shared<Shared>();
    g_prefetch = std::async(std::launch::async, [path, shared = g_shared] {
        Prefetched result;
        result.reader = std::make_unique<zuReadSTL>();
        result.reader->SetProgress(&Shared::Callback, shared.get());
        int flippedFacets = 0;
        result.loaded = LoadModelLikeDocument(
            path.c_str(), *result.reader, &result.failure, &result.note,
            [&shared](const zuReadSTL& read) { MakePreview(read, *shared); }, &flippedFacets);
        result.reader->SetProgress(nullptr, nullptr);
        if (result.reader->facetCount > 0 && !shared->cancel) {
            shared->stage = 2;
            shared->done = 0.0;
            try {
                auto model = std::make_shared<LoadedModel>();
                model->ascii = result.reader->LastFormat() == zuReadSTL::Format::ascii;
                std::shared_ptr<zuMesh> mesh = result.reader->TakeMesh();
                mesh->SetFlippedFacets(flippedFacets);
                model->mesh = std::move(mesh);
                try {
                    model->coarse = shared->coarseMade ? std::move(shared->coarse)
                                                       : zuCoarseLevels(*model->mesh);
                } catch (const std::bad_alloc&) {
                    // Without copies every frame is whole.
                }
                result.model = std::move(model);
            } catch (const std::bad_alloc&) {
                // No model: the view shows nothing of it.
            }
        }
        {
            std::lock_guard<std::mutex> lock(shared->previewMutex);
            shared->ended = true;
        }
        shared->previewChanged.notify_all();
        return result;
    });
}

bool Pending(const std::string& path)
{
    return g_prefetch.valid() && Normal(path) == g_prefetchPath;
}

std::chrono::steady_clock::time_point StartedAt()
{
    return g_startedAt;
}

bool WaitFor(std::chrono::milliseconds wait)
{
    if (!g_prefetch.valid())
        return true;
    if (g_shared) {
        // Woken early by a coarse picture to take (once), or by the read's end.
        std::unique_lock<std::mutex> lock(g_shared->previewMutex);
        g_shared->previewChanged.wait_for(lock, wait,
                                          [] { return g_shared->previewFresh || g_shared->ended; });
        g_shared->previewFresh = false;
        if (!g_shared->ended)
            return g_prefetch.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // The result follows the read's end at once.
    g_prefetch.wait();
    return true;
}

Status Progress()
{
    if (!g_shared)
        return {};
    return {g_shared->stage.load(std::memory_order_relaxed),
            g_shared->done.load(std::memory_order_relaxed)};
}

std::shared_ptr<const LoadedModel> TakePreview()
{
    if (!g_shared)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_shared->previewMutex);
    return std::move(g_shared->preview);
}

void HoldWeldAfterPreview(bool hold)
{
    g_holdAfterPreview = hold;
}

long long SetPreviewFrom(long long facets)
{
    return g_previewFrom.exchange(facets);
}

void PreviewShown()
{
    if (!g_shared)
        return;
    {
        std::lock_guard<std::mutex> lock(g_shared->previewMutex);
        g_shared->previewShown = true;
    }
    g_shared->previewChanged.notify_all();
}

void Cancel()
{
    if (g_shared) {
        {
            std::lock_guard<std::mutex> lock(g_shared->previewMutex);
            g_shared->cancel = true;
        }
        g_shared->previewChanged.notify_all();
    }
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
