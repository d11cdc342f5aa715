#include "scene/COPGLElementList.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/CArchive.h"
#include "scene/COPGLLine.h"

IMPLEMENT_SERIAL(COPGLElementList, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{

// An element in an archive takes at least a class back-reference and the
// four element fields.
constexpr std::uint64_t minElementBytes = 4 + 16;

struct Points {
    int count = 0;
    const float* coords = nullptr;
};

// The kind comes from GetElementType; the checked cast also links the line
// class, and with it its registration for archives, into every program that
// uses lists.
Points PointsOf(const COPGLElement* element)
{
    if (!element)
        return {};
    switch (element->GetElementType()) {
    case OPGL_TYPE_FACE:
        if (const auto* face = dynamic_cast<const COPGLFace*>(element))
            return {face->PointCount(), face->PointCoords()};
        return {};
    case OPGL_TYPE_LINE:
        if (const auto* line = dynamic_cast<const COPGLLine*>(element))
            return {line->points.count, line->points.coords};
        return {};
    default:
        return {};
    }
}

} // namespace

COPGLElementList::~COPGLElementList()
{
    RemoveAll();
}

void COPGLElementList::AddFaces(int n, const COPGLFace* faces)
{
    if (n <= 0 || !faces)
        return;
    // Copies are made before the list changes, so a failed copy leaves it as it was.
    std::vector<std::unique_ptr<COPGLFace>> copies;
    copies.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        copies.push_back(std::make_unique<COPGLFace>(faces[i]));

    auto** grown = new COPGLElement*[static_cast<std::size_t>(count) + n];
    for (int i = 0; i < count; ++i)
        grown[i] = elements[i];
    for (int i = 0; i < n; ++i)
        grown[count + i] = copies[i].release();
    delete[] elements;
    elements = grown;
    count += n;
}

void COPGLElementList::AddFace(std::unique_ptr<COPGLFace> face)
{
    AddElement(std::move(face));
}

void COPGLElementList::AddElement(std::unique_ptr<COPGLElement> element)
{
    if (!element)
        return;
    auto** grown = new COPGLElement*[static_cast<std::size_t>(count) + 1];
    for (int i = 0; i < count; ++i)
        grown[i] = elements[i];
    grown[count] = element.release();
    delete[] elements;
    elements = grown;
    ++count;
}

void COPGLElementList::RemoveAll()
{
    for (int i = 0; i < count; ++i)
        delete elements[i];
    delete[] elements;
    elements = nullptr;
    count = 0;
}

bool COPGLElementList::GetBounds(float minimum[3], float maximum[3]) const
{
    bool any = false;
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    for (int e = 0; e < count; ++e) {
        const Points points = PointsOf(elements[e]);
        if (!points.coords)
            continue;
        for (int i = 0; i < points.count; ++i) {
            const float* p = points.coords + 3 * static_cast<std::size_t>(i);
            for (int k = 0; k < 3; ++k) {
                if (!any || p[k] < low[k])
                    low[k] = p[k];
                if (!any || p[k] > high[k])
                    high[k] = p[k];
            }
            any = true;
        }
    }
    if (!any)
        return false;
    for (int k = 0; k < 3; ++k) {
        minimum[k] = low[k];
        maximum[k] = high[k];
    }
    return true;
}

void COPGLElementList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = elements && count > 0 ? count : 0;
        ar << n;
        for (int i = 0; i < n; ++i)
            ar.WriteObject(elements[i]);
        return;
    }
    std::int32_t n;
    ar >> n;
    if (n < 0)
        throw CArchiveException(CArchiveException::badData, "negative element count");
    ar.EnsureAvailable(minElementBytes * static_cast<std::uint64_t>(n));
    // The list keeps what it read; until everything has arrived it keeps its
    // old elements.
    std::vector<std::unique_ptr<COPGLElement>> loaded;
    loaded.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        loaded.push_back(ar.ReadObjectOf<COPGLElement>());

    auto** fresh = n > 0 ? new COPGLElement*[static_cast<std::size_t>(n)] : nullptr;
    for (int i = 0; i < n; ++i)
        fresh[i] = loaded[i].release();
    RemoveAll();
    elements = fresh;
    count = n;
}
