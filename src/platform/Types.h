// Small value types shared by the settings, the scene and the renderer.
#pragma once

#include <cstdint>

// A colour as 0x00BBGGRR: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned RedOf(std::uint32_t color)
{
    return color & 0xFFu;
}
constexpr unsigned GreenOf(std::uint32_t color)
{
    return (color >> 8) & 0xFFu;
}
constexpr unsigned BlueOf(std::uint32_t color)
{
    return (color >> 16) & 0xFFu;
}
constexpr unsigned TopByteOf(std::uint32_t color)
{
    return (color >> 24) & 0xFFu;
}
