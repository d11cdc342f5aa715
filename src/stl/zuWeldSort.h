// The weld's keys and sorting: a vertex's bucket is its distance from the origin in steps of
// the tolerance, and a large bucket is walked in the order of x rounded down to float. Items
// are 64-bit words, a key in the high half above a vertex index.
#pragma once

#include <cstddef>
#include <cstdint>

class zuTwoThreads;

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

// Sorts n items by their high halves, keeping equal ones in the order they come: radix passes
// from the lowest digit of the high halves' spread up, through scratch room for n items, each
// pass shared between two threads when threads are given and it pays (the first half's items
// go first among equals). Returns where the sorted items are, items or scratch.
uint64_t* zuSortByHigh(uint64_t* items, uint64_t* scratch, std::size_t n, zuTwoThreads* threads);
