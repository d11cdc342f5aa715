// zuReadSTL: reads one ASCII or binary STL file into a vertex array and a facet array, and
// welds coincident vertices into an indexed mesh. The reader owns both arrays and frees them
// in its destructor; one reader serves one load.
#pragma once

#include <cstdio>

#include "stl/zuSTLPolygon.h"

class zuReadSTL
{
  public:
    enum class Format { none, binary, ascii };

    zuReadSTL() = default;
    zuReadSTL(const zuReadSTL&) = delete;
    zuReadSTL& operator=(const zuReadSTL&) = delete;
    virtual ~zuReadSTL();

    // Reads path (UTF-8). The caller has opened file on it in binary mode; Read closes it in
    // every case and reopens the path itself. Returns facetCount (0: nothing usable).
    int Read(const char* path, std::FILE* file);

    // Merges vertices closer than tolerance and drops facets that collapse; returns facetCount.
    int WeldVertices(double tolerance);

    // Returns the new facet's index, or -1 for a degenerate triangle (nothing is added).
    int AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                 const zuPoint3& fileNormal);
    int AddVertex(const zuPoint3& point);
    int AddPolygon(const zuSTLPolygon& polygon);

    // Grows the arrays to at least these capacities in one step, so a large model is not
    // copied again and again by the small growth steps.
    void Reserve(int vertexSlots, int facetSlots);

    // Bounding box of the vertices in use; false when there are none.
    bool Bounds(zuPoint3& min, zuPoint3& max) const;

    // The tolerance a document welds with: requested, but never more than 1e-5 of the
    // diagonal of the vertices' bounding box, so models stored in metres keep their detail.
    double WeldTolerance(double requested) const;

    // Which path the last Read took (none: the file could not be reopened).
    Format LastFormat() const { return format; }

    int vertexCount = 0;
    int vertexCapacity = 0;
    zuPoint3* vertices = nullptr;
    int facetCount = 0;
    int facetCapacity = 0;
    zuSTLPolygon* facets = nullptr;

  private:
    int ReadBinary(const char* path, long long fileSize);
    int ReadAscii(const char* path, long long fileSize);
    void GrowVertices(int capacity);
    void GrowFacets(int capacity);
    static void DestroyFacets(zuSTLPolygon* array, int capacity);

    Format format = Format::none;
};
