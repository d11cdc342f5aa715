#include "render/BmpWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "render/COPGLImageData.h"

namespace
{

// The BMP size fields are 32 bits; anything larger cannot be described.
constexpr std::uint64_t kMaxBmpFileSize = std::numeric_limits<std::uint32_t>::max();

void PutU16(unsigned char* at, unsigned value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutU32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t PixelBlockSize(int width, int height)
{
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3u;
}

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<unsigned char, FreeDeleter>;

} // namespace

int BmpRowPixels(int width)
{
    if (width <= 0)
        return 0;
    // Rows are cut to a multiple of 4 pixels, or widened by one when that is nearer;
    // a picture narrower than 4 still gets one row of 4 rather than an empty file.
    switch (width % 4) {
    case 0:
        return width;
    case 3:
        return width + 1;
    default:
        return width < 4 ? 4 : width - width % 4;
    }
}

void FillBmpHeader(unsigned char* header, int width, int height)
{
    const auto imageSize = static_cast<std::uint32_t>(PixelBlockSize(width, height));
    std::memset(header, 0, kBmpHeaderSize);
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header + 2, kBmpHeaderSize + imageSize);
    PutU32(header + 10, kBmpHeaderSize);
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<std::uint32_t>(width));
    PutU32(header + 22, static_cast<std::uint32_t>(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, imageSize);
}

bool WriteBmpFile(const char* path, int width, int height, const unsigned char* rgb)
{
    if (!path || !rgb || width <= 0 || height <= 0)
        return false;
    const int n = BmpRowPixels(width);
    const std::uint64_t blockSize = PixelBlockSize(n, height);
    if (kBmpHeaderSize + blockSize > kMaxBmpFileSize)
        return false;

    unsigned char header[kBmpHeaderSize];
    FillBmpHeader(header, n, height);
    Block block(static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(blockSize))));
    if (!block)
        return false;

    const std::size_t sourceRow = static_cast<std::size_t>(width) * 3;
    const int copied = n < width ? n : width;
    unsigned char* to = block.get();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgb + sourceRow * static_cast<std::size_t>(y);
        for (int x = 0; x < n; ++x, to += 3) {
            // Extra columns repeat the row's last pixel.
            const unsigned char* from =
                row + 3 * static_cast<std::size_t>(x < copied ? x : width - 1);
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }

    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                   std::fwrite(block.get(), 1, static_cast<std::size_t>(blockSize), file) ==
                       static_cast<std::size_t>(blockSize);
    // Buffered bytes only reach the disk at close, so its failure is a write failure too.
    if (std::fclose(file) != 0)
        written = false;
    return written;
}

unsigned char* PackBmpImage(COPGLImageData* image, int* outWidth, int* outHeight)
{
    const std::unique_ptr<COPGLImageData> owned(image);
    if (outWidth)
        *outWidth = 0;
    if (outHeight)
        *outHeight = 0;
    if (!image || image->width < 0 || image->height < 0)
        return nullptr;

    const int w = image->width;
    const int h = image->height;
    const std::uint64_t blockSize = PixelBlockSize(w, h);
    if (blockSize > 0 && !image->pixels)
        return nullptr;
    if (kBmpHeaderSize + blockSize > kMaxBmpFileSize)
        return nullptr;
    auto* packed = static_cast<unsigned char*>(
        std::calloc(static_cast<std::size_t>(kBmpHeaderSize + blockSize), 1));
    if (!packed)
        return nullptr;

    FillBmpHeader(packed, w, h);
    const int step = image->BytesPerPixel();
    const std::uint64_t count = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    const unsigned char* from = image->pixels;
    unsigned char* to = packed + kBmpHeaderSize;
    for (std::uint64_t i = 0; i < count; ++i, from += step, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
    if (outWidth)
        *outWidth = w;
    if (outHeight)
        *outHeight = h;
    return packed;
}
