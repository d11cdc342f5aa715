// Counts live heap blocks of this test program, so tests can see that an
// operation frees what it replaces and that a failed load leaks nothing.
#pragma once

// Blocks allocated by operator new / new[] and not yet freed.
long LiveAllocations();
