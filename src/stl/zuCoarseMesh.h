// Coarse copies of a model, for the pictures drawn while it turns: its vertices clustered on a
// grid of cubic cells, each cell's vertices merged into their mean, the facets that keep three
// cells kept once (a facet and its twin of the opposite winding, as on a thin plate, both).
// The outline stays within about half a cell of the model's, whatever its shape; the work is
// linear in the facets and needs no weld.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "stl/zuMesh.h"

// The model's vertices and facets as the clustering reads them: positions by vertex index, and
// each facet's three vertex indices in drawing order with its normal (used where the coarse
// facet has no area of its own to give one).
struct zuClusterSource {
    int vertexCount = 0;
    int facetCount = 0;
    std::function<void(int vertex, float out[3])> position;
    std::function<void(int facet, int corners[3], float normal[3])> facet;
};

// The source clustered with gridCells cells along the longest side of its box (1 to 1024).
// Throws std::bad_alloc.
std::shared_ptr<zuMesh> zuClusterMesh(const zuClusterSource& source, int gridCells);

// The source on the finest grid of at most maxGrid cells whose mesh has at most maxFacets facets
// (the coarsest tried is 8 cells); nullptr for a source without facets. Throws std::bad_alloc.
std::shared_ptr<zuMesh> zuCoarseMesh(const zuClusterSource& source, int maxFacets, int maxGrid);

// A mesh read as a cluster source.
zuClusterSource zuClusterSourceOf(const zuMesh& mesh);

// The coarse copies a model is drawn from while it turns, coarsest first: about a quarter of the
// facets of the next finer one, from the finest grid the cell table allows down; only copies
// with fewer than half the model's facets. None for a model too small to need them.
// Throws std::bad_alloc.
std::vector<std::shared_ptr<const zuMesh>> zuCoarseLevels(const zuMesh& mesh);
