/*
 * Owns and fills the renderer's pixel block. Allocate, LoadMgi and the loading half of Serialize
 * each get a new block from AllocatePixelBlock first, and only then free the old block and set the
 * fields, so a failure leaves the image as it was. AllocatePixelBlock enforces the limit that
 * SetAllocationLimit sets for all images. LoadMgi weighs a file's declared size against its real
 * length, SaveBmp hands the block to the BMP writer, and Serialize stores width, height, alpha
 * flag and byte count ahead of the raw bytes, checking them again on load.
 */
#include "render/COPGLImageData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "platform/CArchive.h"
#include "platform/sys/LittleEndian.h"
#include "platform/sys/RegularFile.h"
#include "render/BmpWriter.h"

IMPLEMENT_SERIAL(COPGLImageData, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{

// Shared by every image; there is no limit until SetAllocationLimit sets one.
std::uint64_t g_allocationLimit = std::numeric_limits<std::uint64_t>::max();

// Zero-filled so that pixels a short file or archive does not supply are black; calloc
// leaves untouched pages unmapped, so a large declared size costs nothing until used.
unsigned char* AllocatePixelBlock(std::uint64_t bytes)
{
    // Zero bytes also gives null, so callers skip this call for empty images instead of treating
    // null as failure.
    if (bytes == 0 || bytes > g_allocationLimit || bytes > std::numeric_limits<std::size_t>::max())
        return nullptr;
    return static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(bytes), 1));
}

std::uint64_t BlockSize(int w, int h, int alpha)
{
    // A 640 x 480 image is 921600 bytes without alpha; any nonzero alpha means 4 bytes per pixel.
    return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * (alpha ? 4u : 3u);
}

} // namespace

COPGLImageData::~COPGLImageData()
{
    std::free(pixels);
}

// The moved-from image is left 0 x 0 without a block, so its destructor frees nothing.
COPGLImageData::COPGLImageData(COPGLImageData&& other) noexcept
    : width(std::exchange(other.width, 0)), height(std::exchange(other.height, 0)),
      hasAlpha(std::exchange(other.hasAlpha, 0)), pixels(std::exchange(other.pixels, nullptr))
{
}

COPGLImageData& COPGLImageData::operator=(COPGLImageData&& other) noexcept
{
    // Without this check, a self-move would free the block and then keep the freed pointer.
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
    // A zero-sized image keeps a null block, which AllocatePixelBlock would otherwise report as
    // failure.
    if (bytes > 0) {
        block = AllocatePixelBlock(bytes);
        if (!block)
            return false;
    }
    // The old block is freed only once the new one exists, so a failed allocation keeps the old
    // image.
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
    // Null pixels count as none even when width and height are set, as after a load whose count
    // was 0.
    if (!pixels || width <= 0 || height <= 0)
        return 0;
    return BlockSize(width, height, hasAlpha);
}

bool COPGLImageData::LoadMgi(const char* path, Failure* failure)
{
    if (!path)
        return Fail(failure, "read", "a material image", "no path");
    // A FIFO or device named like the image would block or never end.
    std::FILE* file = OpenRegularFile(path, failure);
    if (!file)
        return false;
    // Closes the file on every return below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    unsigned char header[4];
    if (std::fread(header, 1, sizeof header, file) != sizeof header)
        return Fail(failure, "read", path, "shorter than the 4-byte header");
    // The 16-bit fields cap the image at 65535 x 65535, so bytes stays under 13 GB.
    const int w = ReadLittleEndianUInt16(header);
    const int h = ReadLittleEndianUInt16(header + 2);
    const std::uint64_t bytes = BlockSize(w, h, 0);
    struct stat status {
    };
    // If fstat fails, the file counts as empty, so only an image whose whole block fits the
    // allowed missing tail can load.
    const std::uint64_t fileSize =
        ::fstat(::fileno(file), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    const std::uint64_t present = fileSize > sizeof header ? fileSize - sizeof header : 0;
    // A 1000 x 1000 header declares 3000000 bytes, of which 375000 may be missing, so a file needs
    // at least 2625000 pixel bytes.
    if (bytes > present + MgiMissingTailAllowed(bytes))
        return Fail(failure, "read", path,
                    "the file holds " + std::to_string(present) + " of the " +
                        std::to_string(bytes) + " pixel bytes its header declares");
    unsigned char* block = nullptr;
    if (bytes > 0) {
        block = AllocatePixelBlock(bytes);
        if (!block)
            return FailOutOfMemory(failure, "read", path, "its pixels");
        // A short read leaves the rest of the block zero.
        std::fread(block, 1, static_cast<std::size_t>(bytes), file);
    }

    std::free(pixels);
    pixels = block;
    width = w;
    height = h;
    hasAlpha = 0;
    return true;
}

std::uint64_t MgiMissingTailAllowed(std::uint64_t declaredBytes)
{
    // Small images get the floor: a 30 x 30 RGB image (2700 bytes) may lack its whole block.
    return std::max<std::uint64_t>(kMgiMissingTailFloor, declaredBytes / 8);
}

bool COPGLImageData::SaveBmp(const char* path, Failure* failure) const
{
    // A null path gets past this check only with pixels, and WriteBmpPixels then reports it.
    if (!pixels || width <= 0 || height <= 0)
        return Fail(failure, "write", path ? path : "", "no picture to write");
    // Written straight from RGB or RGBA rows: no copy without the alpha is needed.
    return WriteBmpPixels(path, width, height, pixels, BytesPerPixel(), failure);
}

void COPGLImageData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::uint64_t bytes = PixelByteCount();
        // The count field is 32 bits; dropping the pixels silently would lose the image.
        if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw CArchiveException(CArchiveException::badData,
                                    "COPGLImageData: too many pixels to archive");
        // Order is width, height, alpha flag (0 or 1), byte count, then the raw block; the loader
        // reads them back in the same order.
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
    // A count of 0 is accepted with any size and gives a w x h image without pixels, which
    // PixelByteCount reports as 0.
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
        // If the read throws, the new block is freed, and the image keeps its old state because
        // nothing is assigned until after the read.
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
