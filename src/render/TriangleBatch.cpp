#include "render/TriangleBatch.h"

#include "platform/GLWindowPort.h"
#include "scene/COPGLFace.h"
#include "stl/zuLargeBlock.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{

constexpr std::size_t kFloatsPerCorner = 6;

struct BlockFree {
    void operator()(float* block) const { zuFreeBlock(block); }
};

// Buffers whose face went away while their context was not current, by context serial.
std::vector<std::pair<std::uint64_t, GLuint>> g_retiredBuffers;

struct BatchedTriangles {
    BatchedTriangles() = default;
    BatchedTriangles(const BatchedTriangles&) = delete;
    BatchedTriangles& operator=(const BatchedTriangles&) = delete;
    ~BatchedTriangles()
    {
        // Which context is current now is unknown: the next draw in each owner deletes them.
        for (const Upload& upload : uploads) {
            try {
                g_retiredBuffers.emplace_back(upload.context, upload.buffer);
            } catch (const std::bad_alloc&) {
                // The buffer lives on until its context goes.
            }
        }
    }

    std::uint64_t serial = 0;
    // Every polygon of the face is a triangle (what the batch draws is then the whole face).
    bool onlyTriangles = false;
    const float* sourceCoords = nullptr;
    int sourcePoints = 0;
    int sourcePolygons = 0;
    std::size_t cornerCount = 0;
    float lastNormal[3] = {0.0f, 0.0f, 0.0f};
    // The corners in our memory, for contexts without buffer objects. Per corner its normal
    // then its position: one interleaved stream. A large model's array comes in huge pages,
    // or filling it costs more in page faults than in copying.
    std::unique_ptr<float, BlockFree> corners;
    struct Upload {
        std::uint64_t context;
        GLuint buffer;
    };
    std::vector<Upload> uploads;
};

// The triangles the polygons' indices make room for, and whether every polygon is a triangle.
std::size_t TriangleSlots(const COPGLFace& face, bool* onlyTriangles)
{
    std::size_t triangles = 0;
    bool all = true;
    for (int i = 0; i < face.polygons.count; ++i) {
        const COPGLPolygon& polygon = face.polygons.polygons[i];
        triangles += static_cast<std::size_t>(std::max(polygon.indexCount, 0) / 3);
        all = all && polygon.type == OPGL_TRIANGLES;
    }
    *onlyTriangles = all;
    return triangles;
}

// Writes the corners to out (room for TriangleSlots triangles); returns how many.
std::size_t WriteCorners(const COPGLFace& face, float* out)
{
    float* const begin = out;
    const float* coords = face.vertices.coords;
    ForEachDrawableTriangle(face, [&out, coords](const COPGLPolygon& polygon, const int* corner) {
        for (int c = 0; c < 3; ++c) {
            const float* p = coords + static_cast<std::size_t>(corner[c]) * 3;
            out[0] = polygon.normal[0];
            out[1] = polygon.normal[1];
            out[2] = polygon.normal[2];
            out[3] = p[0];
            out[4] = p[1];
            out[5] = p[2];
            out += kFloatsPerCorner;
        }
    });
    return static_cast<std::size_t>(out - begin) / kFloatsPerCorner;
}

bool IsCurrent(const BatchedTriangles& batch, const COPGLFace& face)
{
    return batch.sourceCoords == face.vertices.coords &&
           batch.sourcePoints == face.vertices.count && batch.sourcePolygons == face.polygons.count;
}

BatchedTriangles* BatchOf(const COPGLFace& face)
{
    auto* batch = static_cast<BatchedTriangles*>(face.drawCache.get());
    // A face refilled in place gets new arrays; rebuild rather than draw stale corners.
    if (batch != nullptr && IsCurrent(*batch, face))
        return batch;
    face.drawCache.reset();
    try {
        auto built = std::make_shared<BatchedTriangles>();
        static std::atomic<std::uint64_t> lastSerial{0};
        built->serial = ++lastSerial;
        built->sourceCoords = face.vertices.coords;
        built->sourcePoints = face.vertices.count;
        built->sourcePolygons = face.polygons.count;
        built->cornerCount = TriangleSlots(face, &built->onlyTriangles) * 3;
        if (face.polygons.count > 0) {
            const float* last = face.polygons.polygons[face.polygons.count - 1].normal;
            std::copy(last, last + 3, built->lastNormal);
        }
        face.drawCache = built;
        return built.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Buffer objects came with OpenGL 1.5.
bool ContextHasBuffers()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr)
        return false;
    char* end = nullptr;
    const long major = std::strtol(version, &end, 10);
    const long minor = (end != nullptr && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
    return major > 1 || (major == 1 && minor >= 5);
}

// Fills a new buffer of the current context with the corners; 0 when the driver has no
// memory for it.
GLuint UploadCorners(const COPGLFace& face, BatchedTriangles& batch)
{
    const std::size_t bytes = batch.cornerCount * kFloatsPerCorner * sizeof(float);
    if (bytes == 0 || bytes > static_cast<std::size_t>(PTRDIFF_MAX))
        return 0;
    ClearGLErrors();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0)
        return 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    bool filled = false;
    if (batch.corners) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), batch.corners.get(),
                     GL_STATIC_DRAW);
        filled = glGetError() == GL_NO_ERROR;
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
        if (glGetError() == GL_NO_ERROR) {
            if (auto* mapped = static_cast<float*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY))) {
                batch.cornerCount = WriteCorners(face, mapped);
                filled = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!filled) {
        glDeleteBuffers(1, &buffer);
        ClearGLErrors();
        return 0;
    }
    return buffer;
}

GLuint BufferFor(const COPGLFace& face, BatchedTriangles& batch, std::uint64_t context)
{
    for (const BatchedTriangles::Upload& upload : batch.uploads)
        if (upload.context == context)
            return upload.buffer;
    try {
        batch.uploads.reserve(batch.uploads.size() + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const GLuint buffer = UploadCorners(face, batch);
    if (buffer != 0) {
        batch.uploads.push_back({context, buffer});
        // The driver holds the corners now.
        batch.corners.reset();
    }
    return buffer;
}

const float* CornersInMemory(const COPGLFace& face, BatchedTriangles& batch)
{
    if (!batch.corners) {
        try {
            batch.corners.reset(static_cast<float*>(
                zuAllocateZeroed(batch.cornerCount * kFloatsPerCorner * sizeof(float))));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        // Skipped triangles only leave the tail unused.
        batch.cornerCount = WriteCorners(face, batch.corners.get());
    }
    return batch.corners.get();
}

// base: the corners' address in our memory, or 0 for the start of the bound buffer.
void DrawCorners(std::uintptr_t base, std::size_t corners)
{
    constexpr GLsizei stride = kFloatsPerCorner * sizeof(float);
    glEnableClientState(GL_NORMAL_ARRAY);
    constexpr std::size_t part = std::size_t{3} << 16; // whole triangles
    DrawInParts(corners, part, [base](std::size_t first, std::size_t n) {
        const std::uintptr_t at = base + first * kFloatsPerCorner * sizeof(float);
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(at));
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(at + 3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n));
    });
    glDisableClientState(GL_NORMAL_ARRAY);
}

} // namespace

bool IsBatchable(const COPGLFace& face)
{
    // Only such faces get a batch: a current one spares the walk over every polygon, which
    // a frame would otherwise pay in each of its passes.
    if (face.normals.count != 0)
        return false;
    const auto* batch = static_cast<const BatchedTriangles*>(face.drawCache.get());
    if (batch != nullptr && IsCurrent(*batch, face))
        return batch->onlyTriangles;
    for (int i = 0; i < face.polygons.count; ++i)
        if (face.polygons.polygons[i].type != OPGL_TRIANGLES)
            return false;
    return true;
}

std::uint64_t TriangleBatchSerial(const COPGLFace& face, bool* onlyTriangles)
{
    const BatchedTriangles* batch = BatchOf(face);
    if (onlyTriangles != nullptr)
        *onlyTriangles = batch != nullptr && batch->onlyTriangles;
    return batch != nullptr ? batch->serial : 0;
}

void ClearGLErrors()
{
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void DrawInParts(std::size_t count, std::size_t part,
                 const std::function<void(std::size_t first, std::size_t n)>& draw)
{
    for (std::size_t first = 0; first < count; first += part) {
        const std::size_t n = std::min(part, count - first);
        draw(first, n);
        if (first + n < count)
            glFlush();
    }
}

void ReleaseRetiredBatchBuffers()
{
    const std::uint64_t context = GLCurrentContextSerial();
    if (context == 0)
        return;
    auto mine = std::stable_partition(g_retiredBuffers.begin(), g_retiredBuffers.end(),
                                      [context](const auto& r) { return r.first != context; });
    for (auto it = mine; it != g_retiredBuffers.end(); ++it)
        glDeleteBuffers(1, &it->second);
    g_retiredBuffers.erase(mine, g_retiredBuffers.end());
}

bool DrawTriangleBatch(const COPGLFace& face)
{
    BatchedTriangles* batch = BatchOf(face);
    if (batch == nullptr)
        return false;
    const std::uint64_t context = GLCurrentContextSerial();
    GLuint buffer = 0;
    if (context != 0 && ContextHasBuffers()) {
        ReleaseRetiredBatchBuffers();
        buffer = BufferFor(face, *batch, context);
    }
    if (buffer != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Offsets into the bound buffer, as the array calls take them.
        DrawCorners(0, batch->cornerCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        const float* corners = CornersInMemory(face, *batch);
        if (corners == nullptr)
            return false;
        DrawCorners(reinterpret_cast<std::uintptr_t>(corners), batch->cornerCount);
    }
    // Leave the current normal where the per-polygon path leaves it.
    glNormal3fv(batch->lastNormal);
    return true;
}
