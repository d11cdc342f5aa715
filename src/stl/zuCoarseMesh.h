// Coarse copies of a model, for the pictures drawn while it turns and before its weld has ended:
// its corners clustered on a grid of cubic cells, each cell's corners merged into their mean,
// the facets that keep three cells kept once (a facet and its twin of the opposite winding, as
// on a thin plate, both). The outline stays within about half a cell of the model's, whatever
// its shape; the work is one pass over the facets and needs no weld.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "stl/zuMesh.h"

// Facets as the clustering reads them: three corner positions in drawing order, and a normal
// for the few whose coarse facet has no area of its own to give one.
class zuFacetSource
{
  public:
    virtual ~zuFacetSource() = default;
    virtual int FacetCount() const = 0;
    // The corners of count facets from first on: x, y, z of each facet's three corners, nine
    // floats a facet. Asked for a run at a time: one call a facet would cost more than its use.
    virtual void CornerRun(int first, int count, float* corners) const = 0;
    virtual void Normal(int facet, float normal[3]) const = 0;
    // The box around every corner; false without facets.
    virtual bool Bounds(float min[3], float max[3]) const = 0;
};

// A welded mesh as a facet source.
class zuMeshFacets : public zuFacetSource
{
  public:
    explicit zuMeshFacets(const zuMesh& mesh) : mesh(mesh) {}
    int FacetCount() const override { return mesh.FacetCount(); }
    void CornerRun(int first, int count, float* corners) const override;
    void Normal(int facet, float normal[3]) const override;
    bool Bounds(float min[3], float max[3]) const override;

  private:
    const zuMesh& mesh;
};

// The source clustered with gridCells cells along the longest side of its box (1 to 1024; a
// finer grid than the cell table allows is made coarser). Throws std::bad_alloc.
std::shared_ptr<zuMesh> zuClusterMesh(const zuFacetSource& source, int gridCells);

// The source clustered as zuClusterMesh does, then, while the copy has more than maxFacets
// facets, again on grids of half as many cells, each from the copy before (a grid of one cell
// keeps none). A soup of large facets, each across many cells, keeps nearly all of them on every
// grid but the coarsest. Throws std::bad_alloc.
std::shared_ptr<zuMesh> zuClusterMeshWithin(const zuFacetSource& source, int gridCells,
                                            long maxFacets);

// The coarse copies a model is drawn from while it turns, coarsest first: each about a quarter
// of the facets of the next finer one, from the finest grid down; only copies with fewer than
// half the model's facets; the last, coarsest one of fewer than 2,000 facets only where the
// copies before it stayed large. None for a model too small to need them: few facets that
// fill the picture only a few times over. Throws std::bad_alloc.
std::vector<std::shared_ptr<const zuMesh>> zuCoarseLevels(const zuMesh& mesh);

// The same copies from facets as read, before the weld: the corners fall into the cells the
// welded model's would (the weld moves a corner by no more than its tolerance, far below a
// cell), so the copies serve the welded model too and its weld need not wait for them. None
// for a source with fewer facets than copies are made for by their number alone. copyMade,
// when given, is told each copy as soon as it is made, finest first (whether or not it is one
// of the copies kept), before the next coarser one is made from it. Throws std::bad_alloc.
using zuCopyMade = std::function<void(const std::shared_ptr<const zuMesh>& copy)>;
std::vector<std::shared_ptr<const zuMesh>>
zuCoarseLevelsBeforeWeld(const zuFacetSource& source, const zuCopyMade& copyMade = {});

// The mesh's facets' area over the square of its box's longest side: about how many times a
// frame of the model, fitted to the view, fills a square of the view's shorter side (a sphere
// about 3, a thin plate about 2, a soup of large facets across its box thousands). 0 for a
// mesh without extent.
double zuFillShare(const zuMesh& mesh);
