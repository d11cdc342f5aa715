// An owning array of polygons, the polygon part of a face. Copies copy every
// polygon and its indices.
#pragma once

#include <vector>

#include "platform/CObject.h"
#include "scene/COPGLPolygon.h"

class COPGLPolygonList : public CObject
{
    DECLARE_SERIAL(COPGLPolygonList)
  public:
    COPGLPolygonList() = default;
    COPGLPolygonList(const COPGLPolygonList& other);
    COPGLPolygonList& operator=(const COPGLPolygonList& other);

    // Replaces the list by n default polygons, each then given the type,
    // indices (deep copy) and normal of source[i] when source is given.
    // n <= 0 empties the list and frees its storage.
    void SetPolygons(int n, const COPGLPolygon* source);

    int count() const { return static_cast<int>(polygons.size()); }

    void Serialize(CArchive& ar) override;

    // Empty, with no storage, when there are none.
    std::vector<COPGLPolygon> polygons;
};
