// zuWeldCells: the weld's search for close vertices inside one large bucket. The bucket's
// vertices are put into cells four times the tolerance wide over x, y and z; a representative
// looks only at the later positions in the cells that can hold a vertex within the tolerance.
// Representatives of one bucket lie at least the tolerance apart, so every vertex is looked at
// by a bounded number of them, whatever the input. Scratch space is kept between buckets.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stl/zuPointView.h"

class zuWeldCells
{
  public:
    explicit zuWeldCells(double tolerance);

    // bucket holds the bucket's vertex indices in weld order in the low 32 bits of each item
    // (the high 32 bits are scratch here). Walks the positions in order; each vertex a still
    // its own representative (rep[a] == a) claims every later vertex b of the bucket with
    // zuWeldDistance(a, b) < tolerance (rep[b] = a, the last claim wins): the same claims as
    // comparing every later position. Vertices that are not finite take no part.
    template <class T>
    void Claim(uint64_t* bucket, size_t size, zuPointView<T> vertices, int32_t* rep);

    // After Claim: the positions after p, in order, whose vertices are still their own
    // representatives and lie closer than the tolerance to the vertex at p.
    template <class T>
    void LaterRepresentatives(const uint64_t* bucket, size_t p, zuPointView<T> vertices,
                              std::vector<uint32_t>& out);

    // No two vertices further apart than this along any axis are closer than the tolerance.
    double Reach() const { return reach; }

  private:
    struct Cell {
        double key[3];
        uint64_t hash;
        uint32_t begin; // first position not yet passed by the walk
        uint32_t end;   // the next cell's positions start here
    };

    // Cell coordinate of one axis value before rounding down, and the key of its cell (see
    // the .cpp for the rounding argument).
    double CellCoordinate(double value) const;
    double AxisKey(double value) const;
    // The axis keys of every cell that can hold a value within reach of value; returns
    // how many were written to keys.
    int NeighbourKeys(double value, double* keys) const;
    // The slot of key, or the empty slot where it would go. A slot holds the cell index + 1
    // (0: empty) and, above it, the low half of the key's hash, so that most probes of a
    // neighbour without vertices never touch the cell array.
    uint64_t* FindSlot(const double key[3], uint64_t hash);
    void ResizeSlots(size_t count);
    void Insert(size_t cell);
    // False when no cell has this hash's occupancy bit: a lookup that needs no slot.
    bool MayBeOccupied(uint64_t hash) const;
    struct Neighbour {
        double key[3];
        uint64_t hash;
    };
    // Lists the cells to look at for a representative at v and asks for their occupancy early.
    int Prepare(const zuPoint3& v, Neighbour* out);
    // Lets the representative at position p claim from the prepared cells.
    template <class T>
    void Visit(uint64_t* bucket, size_t p, const Neighbour* neighbour, int count,
               zuPointView<T> vertices, int32_t* rep);
    template <class T> void Build(uint64_t* bucket, size_t size, zuPointView<T> vertices);

    double tolerance;
    double inverseCellSize;
    double reach;
    std::vector<Cell> cells;
    std::vector<uint64_t> slots; // a power of two long
    int slotShift = 64;
    std::vector<uint64_t> occupied; // a bit per hash prefix of the cells present
    int occupiedShift = 64;
    std::vector<uint32_t> positions;   // per cell, its bucket positions in ascending order
    std::vector<Neighbour> neighbours; // of this representative and the next
};
