// Feeds arbitrary bytes to the archive reader: objects of any archivable class (the scene
// classes, the material image, the camera and window records) one after another, as from a
// stream of known size and as from a pipe. Every failure must be a CArchiveException; every
// object read must be usable and archive again to bytes that read back to the same bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/CArchive.h"
#include "render/COPGLImageData.h"
#include "render/COPGLViewInfo.h"
#include "render/COPGLWindowInfo.h"
#include "scene/COPGLElementList.h"
#include "scene/COPGLFace.h"
#include "scene/COPGLLine.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Each class registers itself from its own object file; naming them links them all in.
const CRuntimeClass* const kClasses[] = {
    RUNTIME_CLASS(COPGLVertex3D),    RUNTIME_CLASS(COPGLPolygon),   RUNTIME_CLASS(COPGLPolygonList),
    RUNTIME_CLASS(COPGLElement),     RUNTIME_CLASS(COPGLFace),      RUNTIME_CLASS(COPGLLine),
    RUNTIME_CLASS(COPGLElementList), RUNTIME_CLASS(COPGLImageData), RUNTIME_CLASS(COPGLViewInfo),
    RUNTIME_CLASS(COPGLWindowInfo),
};

// A stream that cannot tell its size, as a pipe.
class PipeLikeStream : public CMemoryArchiveStream
{
  public:
    using CMemoryArchiveStream::CMemoryArchiveStream;
    std::uint64_t Remaining() const override { return unknownSize; }
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// What the loaders promise about a face: drawing may index with what it holds.
void CheckFace(const COPGLFace& face)
{
    const int points = face.vertices.count();
    Check(face.vertices.coords.size() == 3 * static_cast<std::size_t>(points));
    Check(face.normals.count() <= 1 || face.normals.count() == points);
    for (const COPGLPolygon& polygon : face.polygons.polygons) {
        const int* indices = polygon.indices();
        Check(polygon.indexCount() >= 0 && (polygon.indexCount() == 0 || indices));
        for (int i = 0; i < polygon.indexCount(); ++i)
            Check(indices[i] >= 0 && indices[i] < points);
    }
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    (void)face.GetMaxDepth(identity);
    const COPGLFace copy(face);
    Check(copy.vertices.coords == face.vertices.coords &&
          copy.polygons.count() == face.polygons.count());
}

void Exercise(CObject& object)
{
    if (object.IsKindOf(RUNTIME_CLASS(COPGLFace))) {
        CheckFace(static_cast<COPGLFace&>(object));
    } else if (object.IsKindOf(RUNTIME_CLASS(COPGLElementList))) {
        auto& list = static_cast<COPGLElementList&>(object);
        float low[3], high[3];
        (void)list.GetBounds(low, high);
        for (const std::unique_ptr<COPGLElement>& element : list.elements) {
            Check(element != nullptr);
            if (element->GetElementType() == OPGL_TYPE_FACE)
                CheckFace(*static_cast<COPGLFace*>(element.get()));
        }
    } else if (object.IsKindOf(RUNTIME_CLASS(COPGLImageData))) {
        const auto& image = static_cast<COPGLImageData&>(object);
        const std::uint64_t bytes = image.PixelByteCount();
        std::uint32_t sum = 0;
        for (std::uint64_t i = 0; i < bytes; ++i)
            sum += image.pixels[i];
        (void)sum;
    }
}

Bytes Store(const CObject& object)
{
    CMemoryArchiveStream stream;
    CArchive ar(stream, CArchive::store);
    ar.WriteObject(&object);
    return stream.Bytes();
}

// What was read archives again, and those bytes read back to an object that archives the same.
void RoundTrip(const CObject& object)
{
    const Bytes first = Store(object);
    CMemoryArchiveStream stream(first);
    CArchive ar(stream, CArchive::load);
    std::unique_ptr<CObject> again;
    try {
        again.reset(ar.ReadObject(nullptr));
    } catch (const CArchiveException&) {
        __builtin_trap();
    }
    Check(again != nullptr && again->GetRuntimeClass() == object.GetRuntimeClass());
    Check(Store(*again) == first);
}

void ReadAll(CArchiveStream& stream)
{
    CArchive ar(stream, CArchive::load);
    // A few objects in a row share the archive's table of classes seen.
    for (int n = 0; n < 4; ++n) {
        std::unique_ptr<CObject> object;
        try {
            object.reset(ar.ReadObject(nullptr));
        } catch (const CArchiveException&) {
            return;
        }
        if (!object)
            continue;
        Exercise(*object);
        RoundTrip(*object);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const CRuntimeClass* runtimeClass : kClasses)
        Check(CRuntimeClass::FromName(runtimeClass->className) == runtimeClass);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Bytes bytes(data, data + size);
    CMemoryArchiveStream sized(bytes);
    ReadAll(sized);
    PipeLikeStream pipe(bytes);
    ReadAll(pipe);
    return 0;
}
