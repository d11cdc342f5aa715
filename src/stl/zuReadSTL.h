// zuReadSTL: reads one ASCII or binary STL file into a vertex array and a facet array, and
// welds coincident vertices into an indexed mesh. The reader owns both arrays and frees them
// in its destructor; one reader serves one load.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "stl/zuSTLPolygon.h"

class zuBinaryChain;
class zuMesh;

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

    // The model as read (and welded) in its compact form; the reader holds no model afterwards.
    // Throws std::bad_alloc.
    std::shared_ptr<zuMesh> TakeMesh();

    // Bounding box of the vertices in use; false when there are none.
    bool Bounds(zuPoint3& min, zuPoint3& max) const;

    // The tolerance a document welds with: requested, but never more than 1e-5 of the
    // diagonal of the vertices' bounding box, so models stored in metres keep their detail.
    double WeldTolerance(double requested) const;

    // Which path the last Read took (none: the file could not be read).
    Format LastFormat() const { return format; }
    // The facet count the first header of the last binary Read gives (read as unsigned), -1
    // when that Read was not binary or the file had no header.
    long long PromisedFacets() const { return promisedFacets; }
    // errno of the read that failed during the last Read (EISDIR or EINVAL for a file that
    // is not a regular one), 0 when every read succeeded.
    int ReadError() const { return readError; }

    // Progress of Read and WeldVertices, told now and then with the share done (0 to 1) of the
    // stage. The callback returns false to stop: Read keeps the facets read so far, the weld
    // leaves the model as it was, and Cancelled() is true. Without a callback nothing is told.
    enum class Stage { read, weld };
    using ProgressCallback = bool (*)(void* context, Stage stage, double done);
    void SetProgress(ProgressCallback callback, void* context)
    {
        progress = callback;
        progressContext = context;
    }
    bool Cancelled() const { return cancelled; }

    int vertexCount = 0;
    int vertexCapacity = 0;
    zuPoint3* vertices = nullptr;
    int facetCount = 0;
    int facetCapacity = 0;
    zuSTLPolygon* facets = nullptr;

  private:
    int ReadBinary(zuBinaryChain& chain, int64_t records);
    int ReadAscii(const char* path, std::FILE* file);
    // Tells the callback (there must be one); false when it asked to stop.
    bool Report(Stage stage, double done);
    void GrowVertices(int capacity);
    // Moves the records to storage for capacity facets; the new slots are default records
    // when constructAll, else untouched memory until a record is put there.
    void GrowFacets(int capacity, bool constructAll);
    static void DestroyFacets(zuSTLPolygon* array, int constructed);

    Format format = Format::none;
    int readError = 0;
    long long promisedFacets = -1;
    ProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    bool cancelled = false;
    int facetsConstructed = 0; // slots of facets that hold a record, used or freed by the weld
};
