// Little-endian decoding of the fixed-size fields of the binary formats we read (binary STL,
// material images, archives), independent of the machine's own byte order.
#pragma once

#include <bit>
#include <cstdint>

inline uint16_t ReadLittleEndianUInt16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadLittleEndianUInt32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t ReadLittleEndianInt32(const unsigned char* p)
{
    return static_cast<int32_t>(ReadLittleEndianUInt32(p));
}

inline float ReadLittleEndianFloat(const unsigned char* p)
{
    return std::bit_cast<float>(ReadLittleEndianUInt32(p));
}
