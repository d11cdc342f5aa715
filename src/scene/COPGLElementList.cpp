#include "scene/COPGLElementList.h"

#include <cstddef>
#include <iterator>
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
            return {line->points.count(), line->points.coords.data()};
        return {};
    default:
        return {};
    }
}

} // namespace

void COPGLElementList::AddFaces(int n, const COPGLFace* faces)
{
    if (n <= 0 || !faces)
        return;
    // Copies are made before the list changes, and moving them in either
    // finds room for all or changes nothing, so a failed copy or allocation
    // leaves the list as it was.
    std::vector<std::unique_ptr<COPGLFace>> copies;
    copies.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        copies.push_back(std::make_unique<COPGLFace>(faces[i]));
    elements.insert(elements.end(), std::make_move_iterator(copies.begin()),
                    std::make_move_iterator(copies.end()));
}

void COPGLElementList::AddFace(std::unique_ptr<COPGLFace> face)
{
    AddElement(std::move(face));
}

void COPGLElementList::AddElement(std::unique_ptr<COPGLElement> element)
{
    if (element)
        elements.push_back(std::move(element));
}

void COPGLElementList::RemoveAll()
{
    std::vector<std::unique_ptr<COPGLElement>>().swap(elements);
}

bool COPGLElementList::GetBounds(float minimum[3], float maximum[3]) const
{
    bool any = false;
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    for (const std::unique_ptr<COPGLElement>& element : elements) {
        const Points points = PointsOf(element.get());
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
        ar << std::int32_t(count());
        for (const std::unique_ptr<COPGLElement>& element : elements)
            ar.WriteObject(element.get());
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
    elements.swap(loaded);
}
