// The outline of a set of a mesh's edges: the chains they form, each drawn with fewer, longer
// lines. A chain runs from an end or a fork (a vertex of one edge, or of three or more) to the
// next, or round a loop; along it every vertex closer than a tolerance to the last one kept is
// left out, so that the outline stays within the tolerance of the edges. Ends and forks are
// always kept. A hole's rim of 500,000 tiny edges becomes a few thousand lines; edges longer
// than the tolerance stay as they are.
#pragma once

#include <cstdint>
#include <vector>

class zuMesh;

// The tolerance: this share of the diagonal of the mesh's box (below a pixel for a model that
// fills a window of a few thousand pixels).
constexpr double kOutlineShare = 1.0 / 4096;

// ends: pairs of the mesh's vertex indices, each edge once. Returns pairs of vertex indices of
// the mesh again (lower first not promised). Throws std::bad_alloc.
std::vector<std::int32_t> zuOutlineEdges(const zuMesh& mesh, const std::vector<std::int32_t>& ends);
