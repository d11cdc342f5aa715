// zuMeshFigures: what a welded model measures and where its surface is broken (size, counts,
// shells, area, volume, and the edges that keep it from being closed), worked out once from a
// zuMesh by zuMeasureMesh and kept beside it. A plain record; it holds no part of the mesh.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "stl/zuMesh.h"

// How the figures count:
// - A facet is degenerate when the cross product (p1 - p0) x (p2 - p0) of its welded corners,
//   in double precision from their floats, is 1e-13 long or less, or, for corners within 1 of
//   the origin in every coordinate, 1e-13 times the square of their largest coordinate or
//   less: the reader's own test for a triangle without area (zuFacetGeometry::SpansArea).
//   Degenerate facets count among the facets and add to the area (next to nothing) and the
//   volume, but have no edges and belong to no shell.
// - An edge is an unordered pair of welded vertex indices that are the ends of a side of a
//   non-degenerate facet. A facet runs along each of its three edges in the order of its
//   corners (0 to 1, 1 to 2, 2 to 0). Every edge counts once, by the facets that run along it:
//     one facet: an open edge;
//     two facets running in opposite directions: a sound edge;
//     two facets running in the same direction: an inconsistent edge;
//     three or more facets, whatever their directions: a non-manifold edge (only that).
// - Closed: there is at least one edge, and every edge is sound.
// - A shell is a set of non-degenerate facets joined through shared edges: any edge with two
//   or more facets joins them all, sound or not; facets that meet only at a corner are not
//   joined. A facet that shares no edge is a shell of its own.
// - Area: the sum of every facet's area. Volume: the sum of the signed volumes of the
//   tetrahedra from the bounding box's centre to every facet, positive when the windings face
//   outwards (negative for a model turned inside out); a volume only when closed.
// - Flipped facets: those whose file normal pointed more than 90 degrees away from their
//   corners' winding as written; the reader counts them (zuMesh::FlippedFacets).
struct zuMeshFigures {
    int facets = 0;
    int vertices = 0;
    // The bounding box in the precision the file was read in; all zero without vertices.
    zuPoint3 min{0, 0, 0};
    zuPoint3 max{0, 0, 0};
    int shells = 0;
    double area = 0.0;
    double volume = 0.0; // the signed sum; a volume only when closed
    bool closed = false;
    std::int64_t edges = 0;
    std::int64_t openEdges = 0;
    std::int64_t nonManifoldEdges = 0;
    std::int64_t inconsistentEdges = 0;
    int degenerateFacets = 0;
    int flippedFacets = 0;

    // The bounding box's extent in x, y and z.
    zuPoint3 Size() const { return {max.x - min.x, max.y - min.y, max.z - min.z}; }
};

// The edges worth drawing over a model, found with its figures: only those, as pairs of the
// mesh's vertex indices (lower first), in the order of their lower vertex.
// - flagged: the edges that keep the model from being closed (open, non-manifold and
//   inconsistent ones, as counted above);
// - creases: edges of exactly two facets whose planes meet at more than kCreaseDegrees: the
//   angle between the two facets' normals from their welded corners, one of them turned over
//   when both run the same way along the edge (a flat pair is never a crease, however wound).
struct zuMeshEdges {
    static constexpr double kCreaseDegrees = 30.0;
    std::vector<std::int32_t> flagged;
    std::vector<std::int32_t> creases;
    // The flagged edges' outline (zuOutlineEdges), when it was made: fewer lines to draw.
    std::vector<std::int32_t> flaggedOutline;

    std::size_t FlaggedCount() const { return flagged.size() / 2; }
    std::size_t CreaseCount() const { return creases.size() / 2; }
};

// Measures mesh on up to threads threads (0: one per core). Returns nothing once *cancel (when
// given) has become true, so a load that is no longer wanted stops within a few milliseconds.
// Needs about 8 bytes a facet while it runs and nothing afterwards. With edges given, also
// fills it (8 bytes more for each edge it keeps). Throws std::bad_alloc.
std::optional<zuMeshFigures> zuMeasureMesh(const zuMesh& mesh,
                                           const std::atomic<bool>* cancel = nullptr,
                                           int threads = 0, zuMeshEdges* edges = nullptr);
