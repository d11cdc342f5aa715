#include "render/ShadowPictureWorker.h"

#include "render/TriangleParts.h"
#include "scene/COPGLFace.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <system_error>
#include <vector>

namespace
{

// Each face's shadow goes out in parts, as the view draws its faces; smaller ones here hold
// less of the rasteriser's memory at the same speed.
constexpr std::size_t kShadowPartTriangles = std::size_t{1} << 14;

} // namespace

struct ShadowPictureWorker::Resources {
    OSMesaContext context = nullptr;
    bool stateSet = false;
    std::vector<unsigned char> colour;
    // One part's corner positions, filled afresh for each part.
    std::vector<float> corners;

    ~Resources()
    {
        if (context != nullptr)
            OSMesaDestroyContext(context);
    }
};

std::unique_ptr<ShadowPictureWorker> ShadowPictureWorker::Create()
{
    if (std::thread::hardware_concurrency() < 2)
        return nullptr;
    std::unique_ptr<ShadowPictureWorker> worker;
    try {
        worker.reset(new ShadowPictureWorker);
        worker->thread = std::thread([w = worker.get()] { w->Run(); });
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::system_error&) {
        return nullptr;
    }
    return worker;
}

ShadowPictureWorker::ShadowPictureWorker() = default;

ShadowPictureWorker::~ShadowPictureWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

void ShadowPictureWorker::Post(const ShadowJob& next, bool wantPicture,
                               const float nextProjection[16], const float nextModelView[16])
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        posted.job = next;
        std::copy(nextProjection, nextProjection + 16, posted.projection);
        std::copy(nextModelView, nextModelView + 16, posted.modelView);
        posted.wantPicture = wantPicture;
        if (wantPicture)
            pictureDone = false;
        jobPosted = true;
    }
    changed.notify_all();
}

void ShadowPictureWorker::Prepare(const ShadowJob& next)
{
    constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Post(next, false, identity, identity);
}

void ShadowPictureWorker::Start(const ShadowJob& next, const float nextProjection[16],
                                const float nextModelView[16])
{
    Post(next, true, nextProjection, nextModelView);
}

void ShadowPictureWorker::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !jobPosted && !jobRunning; });
}

bool ShadowPictureWorker::Wait(ReducedPicture& out)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto pictureAhead = [this] { return jobPosted && posted.wantPicture; };
    changed.wait(lock, [&] { return pictureDone || (!jobRunning && !pictureAhead()); });
    if (!pictureDone)
        return false;
    pictureDone = false;
    out = std::move(picture);
    picture = ReducedPicture();
    return drawn;
}

void ShadowPictureWorker::Run()
{
    Task task;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return jobPosted || stopping; });
            if (stopping)
                break;
            std::swap(task, posted);
            jobPosted = false;
            jobRunning = true;
        }
        ReducedPicture drawnPicture;
        const bool ok = Draw(task, drawnPicture);
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobRunning = false;
            if (task.wantPicture) {
                drawn = ok;
                picture = std::move(drawnPicture);
                pictureDone = true;
            }
        }
        changed.notify_all();
    }
    if (resources && resources->context != nullptr) {
        // The buffers go with the context; nothing stays current on this thread.
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    }
    resources.reset();
}

bool ShadowPictureWorker::Draw(const Task& task, ReducedPicture& out)
{
    const ShadowJob& job = task.job;
    const int w = job.width;
    const int h = job.height;
    if (w <= 0 || h <= 0)
        return false;
    try {
        if (!resources)
            resources = std::make_unique<Resources>();
        resources->colour.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Resources& r = *resources;
    if (r.context == nullptr) {
        // OSMesa directly, not the platform's window port: the port keeps one record of the
        // current context for the whole program, and this context is current on this thread
        // only. No depth buffer: the shadow is drawn without a depth test.
        r.context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
        if (r.context == nullptr)
            return false;
    }
    if (!OSMesaMakeCurrent(r.context, r.colour.data(), GL_UNSIGNED_BYTE, w, h))
        return false;
    if (!r.stateSet) {
        // What the view's context holds when it draws the shadow.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        r.stateSet = true;
    }
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(task.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(task.modelView);
    // Getting ready, one triangle of each face builds the drawing code the picture will need.
    const std::size_t limit = task.wantPicture ? SIZE_MAX : 1;
    bool drawn = true;
    const bool pictured = RenderShadowPicture(
        job,
        [&r, &drawn, &job, limit](const COPGLFace& face) {
            drawn = DrawTrianglePositions(face, r.corners, kShadowPartTriangles, nullptr, limit,
                                          job.positionScale) &&
                    drawn;
        },
        out);
    return pictured && drawn;
}
