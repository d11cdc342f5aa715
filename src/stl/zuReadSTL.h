// zuReadSTL: reads one ASCII or binary STL file into a vertex array and a facet array, and
// welds coincident vertices into an indexed mesh. The reader owns both arrays and frees them
// in its destructor; one reader serves one load.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

#include "stl/zuSTLPolygon.h"

class zuBinaryChain;

class zuReadSTL
{
  public:
    enum class Format { none, binary, ascii };

    // Counts stay below INT_MAX with three vertices per facet.
    static constexpr int kMaxFacets = INT_MAX / 3 - 1;

    zuReadSTL() = default;
    zuReadSTL(const zuReadSTL&) = delete;
    zuReadSTL& operator=(const zuReadSTL&) = delete;
    virtual ~zuReadSTL();

    // Reads the model from file, a regular file the caller opened for reading on path
    // (UTF-8; kept for the text reader's messages). Read takes the file over and closes it in
    // every case; it reads through it and never opens the path again. Returns facetCount
    // (0: nothing usable); ReadError tells a file that could not be read from one without
    // facets.
    int Read(const char* path, std::FILE* file);

    // Merges vertices closer than tolerance and drops facets that collapse; returns facetCount.
    int WeldVertices(double tolerance);

    // Returns the new facet's index, or -1 for a degenerate triangle (nothing is added).
    int AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                 const zuPoint3& fileNormal);
    int AddVertex(const zuPoint3& point);
    int AddPolygon(const zuSTLPolygon& polygon);

    // Grows the arrays to at least these capacities in one step, so a large model is not
    // copied again and again by the small growth steps. The reserved slots cost no memory
    // until they are used; a facet slot holds a record only from then on.
    void Reserve(int vertexSlots, int facetSlots);

    // Bounding box of the vertices in use; false when there are none.
    bool Bounds(zuPoint3& min, zuPoint3& max) const;

    // The tolerance a document welds with: requested, but never more than 1e-5 of the
    // diagonal of the vertices' bounding box, so models stored in metres keep their detail.
    double WeldTolerance(double requested) const;

    // Which path the last Read took (none: the file could not be read).
    Format LastFormat() const { return format; }
    // errno of the read that failed during the last Read (EISDIR or EINVAL for a file that
    // is not a regular one), 0 when every read succeeded.
    int ReadError() const { return readError; }

    int vertexCount = 0;
    int vertexCapacity = 0;
    zuPoint3* vertices = nullptr;
    int facetCount = 0;
    int facetCapacity = 0;
    zuSTLPolygon* facets = nullptr;

  private:
    int ReadBinary(zuBinaryChain& chain, int64_t records);
    int ReadAscii(const char* path, std::FILE* file);
    void GrowVertices(int capacity);
    // Moves the records to storage for capacity facets; the new slots are default records
    // when constructAll, else untouched memory until a record is put there.
    void GrowFacets(int capacity, bool constructAll);
    static void DestroyFacets(zuSTLPolygon* array, int constructed);

    Format format = Format::none;
    int readError = 0;
    int facetsConstructed = 0; // slots of facets that hold a record, used or freed by the weld
};
