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

    int vertexIndex[3] = {0, 0, 0}; // 0-based, in drawing order
    int reserved = 0;
    zuPoint3 cornerNormals[3] = {};
    zuPoint3 normal = {}; // the file's normal scaled to unit length, or zero
    double area = 0.0;    // of the triangle as read, before welding
};
