// The renderer's plain image buffer: width, height and RGB or RGBA pixels, bottom row
// first, no padding between rows. The image owns its pixel block (malloc/calloc, freed
// with free by Clear and the destructor); copies are refused, moves hand the block over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/CObject.h"
#include "platform/sys/Failure.h"

// A .mgi file may lack the end of its pixel block (those pixels read as black), but not more
// than an eighth of it or 4 KiB, whichever is more: a short header must not make a tiny file
// claim gigabytes.
constexpr std::uint64_t kMgiMissingTailFloor = 4096;
std::uint64_t MgiMissingTailAllowed(std::uint64_t declaredBytes);

class COPGLImageData : public CObject
{
    DECLARE_SERIAL(COPGLImageData)

  public:
    COPGLImageData() = default;
    ~COPGLImageData() override;
    COPGLImageData(const COPGLImageData&) = delete;
    COPGLImageData& operator=(const COPGLImageData&) = delete;
    COPGLImageData(COPGLImageData&& other) noexcept;
    COPGLImageData& operator=(COPGLImageData&& other) noexcept;

    // Replaces the image with w x h zero-filled pixels of 4 (alpha nonzero) or 3 bytes.
    // A zero-sized image keeps no pixel block. False, image unchanged, when a size is
    // negative or the block cannot be allocated.
    bool Allocate(int w, int h, int alpha);
    // Back to 0 x 0 without pixels.
    void Clear();

    bool HasPixels() const { return pixels != nullptr; }
    int BytesPerPixel() const { return hasAlpha ? 4 : 3; }
    // width x height x BytesPerPixel(), or 0 without pixels.
    std::uint64_t PixelByteCount() const;

    // Reads a .mgi file (16-bit width, 16-bit height, RGB rows). True when the header
    // was read and the image replaced; pixels the file is too short for are zero. Only a
    // regular file is read, and one far shorter than its header declares is refused (see
    // MgiMissingTailAllowed). False, image unchanged and the reason in *failure, otherwise.
    bool LoadMgi(const char* path, Failure* failure = nullptr);
    // Writes the image as a 24-bit BMP file, as WriteBmpFile does; false without pixels.
    bool SaveBmp(const char* path, Failure* failure = nullptr) const;

    void Serialize(CArchive& ar) override;

    // Largest pixel block Allocate will ask for; lets tests exercise the failure of a
    // huge declared size without allocating it. Returns the previous limit.
    static std::uint64_t SetAllocationLimit(std::uint64_t bytes);

    int width = 0;
    int height = 0;
    int hasAlpha = 0;
    unsigned char* pixels = nullptr;
};
