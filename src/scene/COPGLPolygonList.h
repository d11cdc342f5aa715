// An owning array of polygons, the polygon part of a face. Copies copy every
// polygon and its indices.
#pragma once

#include "platform/CObject.h"
#include "scene/COPGLPolygon.h"

class COPGLPolygonList : public CObject
{
    DECLARE_SERIAL(COPGLPolygonList)
  public:
    COPGLPolygonList() = default;
    COPGLPolygonList(const COPGLPolygonList& other);
    COPGLPolygonList& operator=(const COPGLPolygonList& other);
    ~COPGLPolygonList() override;

    // Replaces the list by n default polygons, each then given the type,
    // indices (deep copy) and normal of source[i] when source is given.
    // n <= 0 empties the list.
    void SetPolygons(int n, const COPGLPolygon* source);

    void Serialize(CArchive& ar) override;

    int count = 0;
    COPGLPolygon* polygons = nullptr; // count entries; nullptr when count is 0
};
