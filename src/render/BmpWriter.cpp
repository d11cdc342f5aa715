/*
 * Builds 24-bit bottom-up BMP output in two ways. WriteBmpPixels writes the header and then
 * converts and writes one row at a time through a ReplacingFile, committing only after the last
 * row. PackBmpImage converts a whole captured image into one in-memory byte vector. Both share
 * FillBmpHeader and swap each pixel's first and third bytes into BMP's blue, green, red order.
 * WriteBmpFile is the 3-byte case of WriteBmpPixels, and only this file path reshapes rows to the
 * width BmpRowPixels gives.
 */
#include "render/BmpWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/sys/ReplacingFile.h"
#include "render/COPGLImageData.h"

namespace
{

// The BMP size fields are 32 bits; anything larger cannot be described.
constexpr std::uint64_t kMaxBmpFileSize = std::numeric_limits<std::uint32_t>::max();

// Little-endian, low byte first, as BMP stores its fields; only the low 16 bits of value are kept.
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

// Computed in 64 bits so that two large ints cannot overflow before the size checks: 40000 x 40000
// gives 4800000000, over the 32-bit limit.
std::uint64_t PixelBlockSize(int width, int height)
{
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3u;
}

} // namespace

// Worked cases: width 6 (remainder 2) is cut to 4, width 7 is widened to 8, width 9 is cut to 8,
// and width 2 becomes 4.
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
    // The narrowing cast is exact because both callers first reject any header plus pixel block
    // over the 32-bit limit.
    const auto imageSize = static_cast<std::uint32_t>(PixelBlockSize(width, height));
    std::memset(header, 0, kBmpHeaderSize);
    header[0] = 'B';
    header[1] = 'M';
    // Offset 2 holds the whole file size and offset 10 the offset of the pixels, right after the
    // 54 header bytes.
    PutU32(header + 2, kBmpHeaderSize + imageSize);
    PutU32(header + 10, kBmpHeaderSize);
    // A 40-byte info header follows; a positive height means bottom row first, and compression at
    // offset 30 stays 0 from the memset.
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<std::uint32_t>(width));
    PutU32(header + 22, static_cast<std::uint32_t>(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, imageSize);
}

bool WriteBmpFile(const char* path, int width, int height, const unsigned char* rgb,
                  Failure* failure)
{
    return WriteBmpPixels(path, width, height, rgb, 3, failure);
}

bool WriteBmpPixels(const char* path, int width, int height, const unsigned char* pixels,
                    int bytesPerPixel, Failure* failure)
{
    if (!path)
        return Fail(failure, "write", "a BMP file", "no path");
    if (!pixels || width <= 0 || height <= 0)
        return Fail(failure, "write", path, "no picture to write");
    // The file holds n pixels per row, not width, so the size check and the header both use the
    // reshaped length.
    const int n = BmpRowPixels(width);
    if (kBmpHeaderSize + PixelBlockSize(n, height) > kMaxBmpFileSize)
        return Fail(failure, "write", path, "too large for a BMP file");

    unsigned char header[kBmpHeaderSize];
    FillBmpHeader(header, n, height);
    std::vector<unsigned char> row;
    try {
        // One row buffer is reused for every row, so memory stays at n x 3 bytes whatever the
        // height.
        row.resize(static_cast<std::size_t>(n) * 3);
    } catch (const std::bad_alloc&) {
        return FailOutOfMemory(failure, "write", path, "a row of the picture");
    }
    ReplacingFile file;
    // Any return from here on skips Commit, so the old file stays in place.
    if (!file.Open(path, 0666, failure) || !file.Write(header, sizeof header, failure))
        return false;
    const std::size_t step = static_cast<std::size_t>(bytesPerPixel);
    // Source rows stay width pixels apart; the reshaping only changes what is written.
    const std::size_t sourceRow = static_cast<std::size_t>(width) * step;
    // When the row is cut, only the first n pixels are read; when it is widened, pixel width - 1
    // is repeated, so width 7 with n 8 reads pixel 6 at x = 7.
    const int copied = n < width ? n : width;
    for (int y = 0; y < height; ++y) {
        const unsigned char* source = pixels + sourceRow * static_cast<std::size_t>(y);
        unsigned char* to = row.data();
        for (int x = 0; x < n; ++x, to += 3) {
            // Extra columns repeat the row's last pixel.
            const unsigned char* from =
                source + step * static_cast<std::size_t>(x < copied ? x : width - 1);
            // A fourth (alpha) byte is never read; step moves past it.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
        if (!file.Write(row.data(), row.size(), failure))
            return false;
    }
    return file.Commit(failure);
}

PackedBmp PackBmpImage(std::unique_ptr<COPGLImageData> image)
{
    PackedBmp packed;
    // Negative sizes give an empty result, while a 0 x 0 image passes and packs to a bare 54-byte
    // header.
    if (!image || image->width < 0 || image->height < 0)
        return packed;
    const int w = image->width;
    const int h = image->height;
    const std::uint64_t blockSize = PixelBlockSize(w, h);
    if ((blockSize > 0 && !image->pixels) || kBmpHeaderSize + blockSize > kMaxBmpFileSize)
        return packed;
    try {
        packed.bytes.resize(static_cast<std::size_t>(kBmpHeaderSize + blockSize));
    } catch (const std::bad_alloc&) {
        // A failed allocation becomes an empty result rather than an exception.
        return packed;
    }
    FillBmpHeader(packed.bytes.data(), w, h);
    const int step = image->BytesPerPixel();
    const std::uint64_t count = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    const unsigned char* from = image->pixels;
    unsigned char* to = packed.bytes.data() + kBmpHeaderSize;
    for (std::uint64_t i = 0; i < count; ++i, from += step, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
    // Width and height are set only on success, so an empty result also reads 0 x 0.
    packed.width = w;
    packed.height = h;
    return packed;
}
