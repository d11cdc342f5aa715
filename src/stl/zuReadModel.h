// zuReadModel: the model the reader builds, between reading and the mesh. Its points are the
// distinct corners until the weld (a mesh names every vertex once in each facet that uses it)
// and the welded vertices afterwards: a binary file's floats, or doubles from text. Each facet
// has three point ids in drawing order and, once known, a normal. A binary model's normals
// are read back from the file after the weld (zuBinaryNormals), so that the weld's scratch
// space and the normals are never held together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sys/LargeArray.h"
#include "stl/zuPoint3.h"

class zuMesh;
class zuBinaryNormals;
class zuTwoThreads;
struct zuWeldResult;
template <class T> class zuPointTable;

class zuReadModel
{
  public:
    // Until the weld, the top bit of a facet's first id tells that the file's second and third
    // corners were swapped to follow its normal: corner k of the file is at slot kSlot[flip][k].
    static constexpr int32_t kSwapped = INT32_MIN;
    static constexpr int kSlot[2][3] = {{0, 1, 2}, {0, 2, 1}};

    // Large steps are shared with threads' second thread.
    explicit zuReadModel(zuTwoThreads& threads);
    ~zuReadModel();
    zuReadModel(const zuReadModel&) = delete;
    zuReadModel& operator=(const zuReadModel&) = delete;

    // A model read from a binary file: its distinct corners and how many corners each stands
    // for (counted up to 255), the ids of facets facets (each id below the points'
    // count), of which flipped were turned to follow their normal, and where its normals are
    // read back from.
    void TakeBinary(LargeArray<float> points, std::size_t pointCount, LargeArray<uint8_t> corners,
                    LargeArray<int32_t> ids, std::size_t facets, std::size_t flipped,
                    std::unique_ptr<zuBinaryNormals> normals);
    // Adds a facet of doubles with its normal, the way a binary file's facets are taken;
    // false when it is degenerate, or when this model is not built facet by facet.
    bool AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                  const zuPoint3& fileNormal);

    // Welds; progress gets the share done and returns false to stop, which leaves the model
    // as it was (false returned). A binary model's normals are read at the end; true with
    // NormalsError() set when the file no longer gave them (the model is then empty).
    bool Weld(double tolerance, const std::function<bool(double)>& progress);

    std::size_t FacetCount() const { return facets; }
    // Facets read whose second and third corners were swapped to follow their file normal.
    std::size_t FlippedFacets() const { return flipped; }
    // Until the mesh is made: a facet's corners in drawing order, and its unit normal (the one
    // kept from text; a binary file's are read only after the weld, so its corners' own).
    void Facet(std::size_t facet, float corners[9], float normal[3]) const;
    // The corners alone, as Facet gives them, of count facets from first on: nine floats each.
    void CornerRun(std::size_t first, std::size_t count, float* corners) const;
    // Corners until the weld, vertices after it.
    std::size_t VertexCount() const { return welded ? pointCount : 3 * facets; }
    bool Bounds(zuPoint3& min, zuPoint3& max) const;

    // The mesh, made on the first call; an empty one when the normals could not be read.
    // Throws std::bad_alloc.
    const std::shared_ptr<zuMesh>& Mesh();
    // The mesh handed over, the model emptied.
    std::shared_ptr<zuMesh> TakeMesh();
    // Stands for a mesh made elsewhere.
    void SetMesh(std::shared_ptr<zuMesh> made);
    // The mesh comes without normals: none are read back or kept.
    void ForgoNormals();
    bool NormalsForgone() const { return normalsForgone; }
    // errno of a failed reading of the normals, 0 when none failed.
    int NormalsError() const { return normalsError; }

  private:
    template <class T>
    bool WeldPoints(LargeArray<T>& points, double tolerance,
                    const std::function<bool(double)>& progress);
    // Gives the facets their new indices and drops those that collapse.
    void MapFacets(const zuWeldResult& result);
    // Every corner becomes a vertex of its own.
    template <class T> void Expand(LargeArray<T>& points);
    template <class T> bool PointBounds(const T* points, zuPoint3& min, zuPoint3& max) const;
    // The points found by the table become the model's own.
    void SettleTable();
    // Removes the facets listed (ascending), keeping the others' order.
    void RemoveFacets(const std::vector<std::size_t>& dropped);
    // Reads the normals still missing; false (the model emptied) when the file no longer
    // gives them.
    bool CompleteNormals();
    void Empty();

    zuTwoThreads& threads;
    LargeArray<float> floatPoints;
    LargeArray<double> doublePoints;
    bool doubles = true;
    std::size_t pointCount = 0;
    LargeArray<uint8_t> corners; // until the weld: how many corners each point stands for
    LargeArray<int32_t> ids;
    std::size_t facets = 0;
    std::size_t flipped = 0;
    LargeArray<float> normals;
    bool welded = false;
    std::unique_ptr<zuPointTable<double>> table;
    std::unique_ptr<zuBinaryNormals> pendingNormals;
    std::shared_ptr<zuMesh> mesh;
    int normalsError = 0;
    bool normalsForgone = false;
};
