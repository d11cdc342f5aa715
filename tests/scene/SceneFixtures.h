// Small scenes for the scene tests: faces from point and index lists.
#pragma once

#include <initializer_list>
#include <vector>

#include "scene/COPGLElementList.h"
#include "scene/COPGLFace.h"
#include "scene/COPGLLine.h"

// Lets tests write each point as {x, y, z} inside an initializer list.
struct Point {
    float x, y, z;
};

inline void SetPoints(COPGLVertex3D& target, std::initializer_list<Point> points)
{
    // Flattens the points into x, y, z triples for SetVertices; an empty list gives count zero,
    // which empties the target.
    std::vector<float> flat;
    for (const Point& p : points)
        flat.insert(flat.end(), {p.x, p.y, p.z});
    target.SetVertices(static_cast<int>(points.size()), flat.data());
}

inline void SetPolygon(COPGLPolygon& polygon, int type, std::initializer_list<int> indices,
                       Point normal = {0.0f, 0.0f, 1.0f})
{
    polygon.type = type;
    // The index count comes from the list; an empty list leaves the polygon with no indices.
    polygon.SetIndices(static_cast<int>(indices.size()), std::data(indices));
    polygon.normal[0] = normal.x;
    polygon.normal[1] = normal.y;
    polygon.normal[2] = normal.z;
}

// A face of the given points with one polygon.
inline COPGLFace MakeFace(std::initializer_list<Point> points, int type,
                          std::initializer_list<int> indices)
{
    COPGLFace face;
    SetPoints(face.vertices, points);
    // One default polygon is made first and then filled in place.
    face.polygons.SetPolygons(1, nullptr);
    SetPolygon(face.polygons.polygons[0], type, indices);
    return face;
}
