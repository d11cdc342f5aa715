/*
 * Presents the reader's facets through the zuFacetSource interface by forwarding each call to
 * zuReadSTL. Bounds narrows the reader's double box to floats.
 */
#include "stl/zuReadFacets.h"

int zuReadFacets::FacetCount() const
{
    return reader.facetCount;
}

void zuReadFacets::CornerRun(int first, int count, float* corners) const
{
    reader.ReadCornerRun(first, count, corners);
}

void zuReadFacets::Normal(int facet, float normal[3]) const
{
    // The reader gives corners and normal together, so the corners land in a scratch buffer that
    // is then dropped.
    float corners[9];
    reader.ReadFacet(facet, corners, normal);
}

bool zuReadFacets::Bounds(float min[3], float max[3]) const
{
    zuPoint3 low, high;
    if (!reader.Bounds(low, high))
        return false;
    min[0] = static_cast<float>(low.x);
    min[1] = static_cast<float>(low.y);
    min[2] = static_cast<float>(low.z);
    max[0] = static_cast<float>(high.x);
    max[1] = static_cast<float>(high.y);
    max[2] = static_cast<float>(high.z);
    return true;
}
