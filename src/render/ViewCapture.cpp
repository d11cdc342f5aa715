#include "render/ViewCapture.h"

#include "render/BmpWriter.h"
#include "render/COPGLImageData.h"
#include "render/COPGLRender.h"

#include <memory>

namespace
{

void ClearOuts(int* outWidth, int* outHeight)
{
    if (outWidth != nullptr)
        *outWidth = 0;
    if (outHeight != nullptr)
        *outHeight = 0;
}

// A picture whose rows are not a multiple of 4 pixels would pack into a
// malformed BMP; refuse it rather than hand it on.
unsigned char* Pack(std::unique_ptr<COPGLImageData> image, int* outWidth, int* outHeight,
                    Failure* failure)
{
    if (image == nullptr)
        return nullptr;
    if (!image->HasPixels() || image->width % 4 != 0) {
        Fail(failure, "capture", "the view", "no picture of a width that is a multiple of 4");
        return nullptr;
    }
    unsigned char* packed = PackBmpImage(image.release(), outWidth, outHeight);
    if (packed == nullptr)
        FailOutOfMemory(failure, "capture", "the view", "the packed picture");
    return packed;
}

unsigned char* NothingToCapture(Failure* failure)
{
    Fail(failure, "capture", "the view", "its window is too small for a picture");
    return nullptr;
}

} // namespace

unsigned char* CaptureForClipboard(COPGLRender& render, int clientWidth, int clientHeight,
                                   int* outWidth, int* outHeight, Failure* failure)
{
    ClearOuts(outWidth, outHeight);
    const int width = clientWidth / 4 * 4;
    // Width 0 would mean "the whole viewport", which is not a multiple of 4.
    if (width <= 0 || clientHeight <= 0)
        return NothingToCapture(failure);
    return Pack(render.CaptureImage(width, clientHeight, failure), outWidth, outHeight, failure);
}

unsigned char* CaptureForPrint(COPGLRender& render, int clientWidth, int clientHeight,
                               int* outWidth, int* outHeight, Failure* failure)
{
    ClearOuts(outWidth, outHeight);
    const int width = clientWidth / 4 * 8;
    if (width <= 0 || clientHeight <= 0)
        return NothingToCapture(failure);
    return Pack(render.RenderOffscreen(width, clientHeight * 2, 0.0, failure), outWidth, outHeight,
                failure);
}
