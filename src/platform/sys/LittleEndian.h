// Little-endian fields of the binary formats we read and write (binary STL, material images,
// archives, the picture stream), independent of the machine's own byte order.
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

inline uint64_t ReadLittleEndianUInt64(const unsigned char* p)
{
    return static_cast<uint64_t>(ReadLittleEndianUInt32(p)) |
           (static_cast<uint64_t>(ReadLittleEndianUInt32(p + 4)) << 32);
}

inline void WriteLittleEndianUInt32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void WriteLittleEndianUInt64(unsigned char* p, uint64_t value)
{
    WriteLittleEndianUInt32(p, static_cast<uint32_t>(value));
    WriteLittleEndianUInt32(p + 4, static_cast<uint32_t>(value >> 32));
}
