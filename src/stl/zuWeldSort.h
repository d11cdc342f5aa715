// The weld's keys and sorting: a vertex's bucket is its distance from the origin in steps of
// the tolerance, and a large bucket is walked in the order of x rounded down to float. Items
// are 64-bit words, a key in the high half above a vertex index.
#pragma once

#include <cstddef>
#include <cstdint>

// The low 32 bits of round(distance / tolerance), computed without converting an
// out-of-range double to an integer.
uint32_t zuBucketKey(double distance, double tolerance);

// Order-preserving bits of x rounded down to float, so that the bits' order never overstates x.
uint32_t zuOrderedFloorBits(double x);
double zuFloatFromOrderedBits(uint32_t ordered);

// In-place MSD radix sort (American flag sort) of items by their bits from lowestShift up, a
// byte at a time from bit `shift` down. Runs equal in those bits up to tieLimit long are then
// ordered by the whole value; longer ones are left as they come, for a caller that orders
// them further. Needs no scratch array.
void zuRadixSort(uint64_t* items, std::size_t n, std::size_t tieLimit, int lowestShift,
                 int shift = 56);

// Moves the items into groups by their byte at `shift` (bits above it all equal), and writes
// where each of the 256 groups ends. The first step of zuRadixSort, for callers that share the
// groups out.
void zuRadixPartition(uint64_t* items, std::size_t n, int shift, std::size_t end[256]);
