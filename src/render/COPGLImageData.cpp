#include "render/COPGLImageData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/CArchive.h"
#include "render/BmpWriter.h"

IMPLEMENT_SERIAL(COPGLImageData, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{

std::uint64_t g_allocationLimit = std::numeric_limits<std::uint64_t>::max();

// Zero-filled so that pixels a short file or archive does not supply are black; calloc
// leaves untouched pages unmapped, so a large declared size costs nothing until used.
unsigned char* AllocatePixelBlock(std::uint64_t bytes)
{
    if (bytes == 0 || bytes > g_allocationLimit || bytes > std::numeric_limits<std::size_t>::max())
        return nullptr;
    return static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(bytes), 1));
}

std::uint64_t BlockSize(int w, int h, int alpha)
{
    return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * (alpha ? 4u : 3u);
}

} // namespace

COPGLImageData::~COPGLImageData()
{
    std::free(pixels);
}

COPGLImageData::COPGLImageData(COPGLImageData&& other) noexcept
    : width(std::exchange(other.width, 0)), height(std::exchange(other.height, 0)),
      hasAlpha(std::exchange(other.hasAlpha, 0)), pixels(std::exchange(other.pixels, nullptr))
{
}

COPGLImageData& COPGLImageData::operator=(COPGLImageData&& other) noexcept
{
    if (this != &other) {
        std::free(pixels);
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        hasAlpha = std::exchange(other.hasAlpha, 0);
        pixels = std::exchange(other.pixels, nullptr);
    }
    return *this;
}

std::uint64_t COPGLImageData::SetAllocationLimit(std::uint64_t bytes)
{
    return std::exchange(g_allocationLimit, bytes);
}

bool COPGLImageData::Allocate(int w, int h, int alpha)
{
    if (w < 0 || h < 0)
        return false;
    const std::uint64_t bytes = BlockSize(w, h, alpha);
    unsigned char* block = nullptr;
    if (bytes > 0) {
        block = AllocatePixelBlock(bytes);
        if (!block)
            return false;
    }
    std::free(pixels);
    pixels = block;
    width = w;
    height = h;
    hasAlpha = alpha ? 1 : 0;
    return true;
}

void COPGLImageData::Clear()
{
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
    hasAlpha = 0;
}

std::uint64_t COPGLImageData::PixelByteCount() const
{
    if (!pixels || width <= 0 || height <= 0)
        return 0;
    return BlockSize(width, height, hasAlpha);
}

bool COPGLImageData::LoadMgi(const char* path)
{
    if (!path)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char header[4];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        std::fclose(file);
        return false;
    }
    const int w = header[0] | (header[1] << 8);
    const int h = header[2] | (header[3] << 8);
    const std::uint64_t bytes = BlockSize(w, h, 0);
    unsigned char* block = nullptr;
    if (bytes > 0) {
        block = AllocatePixelBlock(bytes);
        if (!block) {
            std::fclose(file);
            return false;
        }
        // A short read leaves the rest of the block zero.
        std::fread(block, 1, static_cast<std::size_t>(bytes), file);
    }
    std::fclose(file);

    std::free(pixels);
    pixels = block;
    width = w;
    height = h;
    hasAlpha = 0;
    return true;
}

bool COPGLImageData::SaveBmp(const char* path) const
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    if (!hasAlpha)
        return WriteBmpFile(path, width, height, pixels);

    const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
    if (count * 3 > std::numeric_limits<std::size_t>::max())
        return false;
    auto* rgb = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(count * 3)));
    if (!rgb)
        return false;
    const unsigned char* from = pixels;
    unsigned char* to = rgb;
    for (std::uint64_t i = 0; i < count; ++i, from += 4, to += 3)
        std::memcpy(to, from, 3);
    const bool written = WriteBmpFile(path, width, height, rgb);
    std::free(rgb);
    return written;
}

void COPGLImageData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::uint64_t bytes = PixelByteCount();
        // The count field is 32 bits; dropping the pixels silently would lose the image.
        if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw CArchiveException(CArchiveException::badData,
                                    "COPGLImageData: too many pixels to archive");
        ar << static_cast<std::int32_t>(width) << static_cast<std::int32_t>(height)
           << static_cast<std::int32_t>(hasAlpha) << static_cast<std::int32_t>(bytes);
        if (bytes > 0)
            ar.Write(pixels, static_cast<std::size_t>(bytes));
        return;
    }

    std::int32_t w = 0, h = 0, alpha = 0, count = 0;
    ar >> w >> h >> alpha >> count;
    // Readers take width x height pixels from the block, so a count that disagrees with
    // the fields would leave them reading past its end.
    const std::uint64_t expected = w > 0 && h > 0 ? BlockSize(w, h, alpha) : 0;
    if (w < 0 || h < 0 || count < 0 || (count > 0 && static_cast<std::uint64_t>(count) != expected))
        throw CArchiveException(CArchiveException::badData,
                                "COPGLImageData: pixel count does not match its size");
    unsigned char* block = nullptr;
    if (count > 0) {
        ar.EnsureAvailable(expected);
        block = AllocatePixelBlock(expected);
        if (!block)
            throw CArchiveException(CArchiveException::badData,
                                    "COPGLImageData: pixel block cannot be allocated");
        try {
            ar.Read(block, static_cast<std::size_t>(expected));
        } catch (...) {
            std::free(block);
            throw;
        }
    }
    std::free(pixels);
    pixels = block;
    width = w;
    height = h;
    hasAlpha = alpha ? 1 : 0;
}
