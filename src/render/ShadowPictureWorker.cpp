#include "render/ShadowPictureWorker.h"

#include "render/TriangleBatch.h"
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

// Each face's shadow goes out in parts, as the view draws its batches; smaller ones here hold
// less of the rasteriser's memory at the same speed.
constexpr std::size_t kPartIndices = std::size_t{3} << 14;

} // namespace

struct ShadowPictureWorker::Resources {
    OSMesaContext context = nullptr;
    bool stateSet = false;
    std::vector<unsigned char> colour;
    // A face's positions and triangle corners in buffers of the worker's context, with the
    // number of the geometry they were built from: a face refilled in place gets new ones.
    struct FaceBuffers {
        const COPGLFace* face = nullptr;
        std::uint64_t geometry = 0;
        GLuint positions = 0;
        GLuint corners = 0;
        std::size_t indexCount = 0;
    };
    std::vector<FaceBuffers> faces;

    ~Resources()
    {
        if (context != nullptr)
            OSMesaDestroyContext(context);
    }

    static void Delete(FaceBuffers& buffers)
    {
        glDeleteBuffers(1, &buffers.positions);
        glDeleteBuffers(1, &buffers.corners);
        buffers.positions = buffers.corners = 0;
    }

    static bool Build(const ShadowJob::Caster& caster, FaceBuffers& out)
    {
        const COPGLFace& face = *caster.face;
        out.face = &face;
        out.geometry = caster.geometry;
        std::size_t triangles = 0;
        ForEachDrawableTriangle(face,
                                [&triangles](const COPGLPolygon&, const int*) { ++triangles; });
        out.indexCount = triangles * 3;
        ClearGLErrors();
        glGenBuffers(1, &out.positions);
        glGenBuffers(1, &out.corners);
        glBindBuffer(GL_ARRAY_BUFFER, out.positions);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(static_cast<std::size_t>(face.vertices.count) * 3 *
                                             sizeof(float)),
                     face.vertices.coords, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.corners);
        glBufferData(
            GL_ELEMENT_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(std::max<std::size_t>(out.indexCount, 1) * sizeof(GLuint)),
            nullptr, GL_STATIC_DRAW);
        bool filled = false;
        if (glGetError() == GL_NO_ERROR) {
            if (auto* index =
                    static_cast<GLuint*>(glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY))) {
                ForEachDrawableTriangle(face, [&index](const COPGLPolygon&, const int* corner) {
                    index[0] = static_cast<GLuint>(corner[0]);
                    index[1] = static_cast<GLuint>(corner[1]);
                    index[2] = static_cast<GLuint>(corner[2]);
                    index += 3;
                });
                filled = glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_TRUE;
            }
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        filled = filled && glGetError() == GL_NO_ERROR;
        if (!filled) {
            Delete(out);
            ClearGLErrors();
        }
        return filled;
    }

    // Buffers for every face of the job, and none for faces gone; false when they could
    // not all be had.
    bool Hold(const std::vector<ShadowJob::Caster>& wanted)
    {
        std::vector<FaceBuffers> kept;
        try {
            kept.reserve(wanted.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
        bool complete = true;
        for (const ShadowJob::Caster& caster : wanted) {
            auto found = std::find_if(faces.begin(), faces.end(), [&caster](const FaceBuffers& b) {
                return b.face == caster.face && b.geometry == caster.geometry;
            });
            if (found != faces.end()) {
                kept.push_back(*found);
                found->positions = found->corners = 0;
                continue;
            }
            FaceBuffers built;
            if (!Build(caster, built)) {
                complete = false;
                break;
            }
            kept.push_back(built);
        }
        for (FaceBuffers& old : faces)
            Delete(old);
        faces.swap(kept);
        return complete;
    }

    // Draws the first indexLimit corners of face's triangles (all by default).
    void DrawShadowOf(const COPGLFace& face, std::size_t indexLimit = SIZE_MAX) const
    {
        const auto found = std::find_if(faces.begin(), faces.end(),
                                        [&face](const FaceBuffers& b) { return b.face == &face; });
        if (found == faces.end())
            return;
        glBindBuffer(GL_ARRAY_BUFFER, found->positions);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, found->corners);
        const std::size_t count = std::min(found->indexCount, indexLimit);
        DrawInParts(count, kPartIndices, [](std::size_t first, std::size_t n) {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first * sizeof(GLuint)));
        });
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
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
    if (!r.Hold(job.casters))
        return false;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(task.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(task.modelView);
    // Getting ready, one triangle of each face builds the drawing code the picture will need.
    const std::size_t corners = task.wantPicture ? SIZE_MAX : 3;
    return RenderShadowPicture(
        job, [&r, corners](const COPGLFace& face) { r.DrawShadowOf(face, corners); }, out);
}
