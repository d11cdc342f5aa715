// zuPoint3 and zuSTLPolygon: a point of three doubles, and one facet of a read STL model
// naming three vertices of the reader's vertex array. Plain records; zuReadSTL owns the arrays.
#pragma once

struct zuPoint3 {
    double x, y, z;
};

class zuSTLPolygon
{
  public:
    zuSTLPolygon() = default;
    zuSTLPolygon(const zuSTLPolygon&) = default;
    zuSTLPolygon& operator=(const zuSTLPolygon&) = default;
    virtual ~zuSTLPolygon() = default;

    // One normal per corner. The reader gives every corner the facet's normal, so they are
    // not stored: a million-facet model keeps 72 MB less.
    const zuPoint3& cornerNormals(int /*corner*/) const { return normal; }

    int vertexIndex[3] = {0, 0, 0}; // 0-based, in drawing order
    int reserved = 0;
    // The file's normal scaled to unit length; without one, that of the corners.
    zuPoint3 normal = {};
    double area = 0.0; // of the triangle as read, before welding
};
