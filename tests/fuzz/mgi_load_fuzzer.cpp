// Feeds arbitrary bytes to the material image reader (.mgi: 16-bit width and height, then RGB
// rows). A load that succeeds must hold exactly what the file supplies and zeros after it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "render/COPGLImageData.h"

namespace
{
// A few bytes may declare 65535 x 65535 pixels (12.9 GB); without a cap every such input
// spends a second or more in the allocator and the run learns nothing. Above the cap the
// load takes its allocation-failure path instead. The cap is four times the inputs' longest
// length, so every image an input can fill is still loaded.
constexpr std::uint64_t kAllocationCap = 1u << 20;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    COPGLImageData::SetAllocationLimit(kAllocationCap);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInputFile input(data, size);
    if (input.path().empty())
        return 0;
    COPGLImageData image;
    if (!image.LoadMgi(input.path().c_str())) {
        // A failed load leaves the image as it was; an empty size has nothing to fail on.
        const bool emptySize = size >= 4 && ((data[0] | data[1]) == 0 || (data[2] | data[3]) == 0);
        if (image.width != 0 || image.height != 0 || image.pixels || emptySize)
            __builtin_trap();
        return 0;
    }
    if (size < 4 || image.width != (data[0] | data[1] << 8) ||
        image.height != (data[2] | data[3] << 8) || image.hasAlpha != 0)
        __builtin_trap();
    const std::uint64_t bytes = static_cast<std::uint64_t>(image.width) * image.height * 3;
    if (image.PixelByteCount() != bytes || (bytes > 0) != image.HasPixels())
        __builtin_trap();
    const std::uint64_t supplied = std::min<std::uint64_t>(size - 4, bytes);
    if (supplied > 0 && std::memcmp(image.pixels, data + 4, supplied) != 0)
        __builtin_trap();
    for (std::uint64_t i = supplied; i < bytes; ++i)
        if (image.pixels[i] != 0)
            __builtin_trap();
    return 0;
}
