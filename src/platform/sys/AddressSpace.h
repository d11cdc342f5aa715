// Whether the process can still take a stretch of address space. Mesa's software rasteriser
// (and the compiler it runs for each new state) allocates while it draws without checking
// whether it got the memory: under an address-space limit a frame that starts without enough
// room ends the program inside the driver. A frame is started only when its room can be had.
#pragma once

#include <cstddef>

// True when bytes of address space could be mapped now; the trial mapping is given back at once
// (it holds no pages, so it costs no memory).
bool AddressSpaceAvailable(std::size_t bytes);
