// The facets of a model read and not yet welded, as a source for its coarse copies: every
// corner its own vertex until the weld.
#pragma once

#include "stl/zuCoarseMesh.h"
#include "stl/zuReadSTL.h"

class zuReadFacets : public zuFacetSource
{
  public:
    explicit zuReadFacets(const zuReadSTL& reader) : reader(reader) {}
    int FacetCount() const override;
    void CornerRun(int first, int count, float* corners) const override;
    void Normal(int facet, float normal[3]) const override;
    bool Bounds(float min[3], float max[3]) const override;

  private:
    const zuReadSTL& reader;
};
