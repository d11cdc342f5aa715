#include "render/ViewCapture.h"

#include "render/BmpWriter.h"
#include "render/COPGLImageData.h"
#include "render/COPGLRender.h"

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
unsigned char* Pack(COPGLImageData* image, int* outWidth, int* outHeight)
{
    if (image == nullptr)
        return nullptr;
    if (!image->HasPixels() || image->width % 4 != 0) {
        delete image;
        return nullptr;
    }
    return PackBmpImage(image, outWidth, outHeight);
}

} // namespace

unsigned char* CaptureForClipboard(COPGLRender& render, int clientWidth, int clientHeight,
                                   int* outWidth, int* outHeight)
{
    ClearOuts(outWidth, outHeight);
    const int width = clientWidth / 4 * 4;
    // Width 0 would mean "the whole viewport", which is not a multiple of 4.
    if (width <= 0 || clientHeight <= 0)
        return nullptr;
    return Pack(render.CaptureImage(width, clientHeight), outWidth, outHeight);
}

unsigned char* CaptureForPrint(COPGLRender& render, int clientWidth, int clientHeight,
                               int* outWidth, int* outHeight)
{
    ClearOuts(outWidth, outHeight);
    const int width = clientWidth / 4 * 8;
    if (width <= 0 || clientHeight <= 0)
        return nullptr;
    return Pack(render.RenderOffscreen(width, clientHeight * 2, 0.0), outWidth, outHeight);
}
