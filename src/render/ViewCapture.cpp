#include "render/ViewCapture.h"

#include "render/BmpWriter.h"
#include "render/COPGLImageData.h"
#include "render/COPGLRender.h"

#include <memory>
#include <utility>

namespace
{

// A picture whose rows are not a multiple of 4 pixels would pack into a
// malformed BMP; refuse it rather than hand it on.
PackedBmp Pack(std::unique_ptr<COPGLImageData> image, Failure* failure)
{
    if (image == nullptr)
        return {};
    if (!image->HasPixels() || image->width % 4 != 0) {
        Fail(failure, "capture", "the view", "no picture of a width that is a multiple of 4");
        return {};
    }
    PackedBmp packed = PackBmpImage(std::move(image));
    if (!packed)
        FailOutOfMemory(failure, "capture", "the view", "the packed picture");
    return packed;
}

PackedBmp NothingToCapture(Failure* failure)
{
    Fail(failure, "capture", "the view", "its window is too small for a picture");
    return {};
}

} // namespace

PackedBmp CaptureForClipboard(COPGLRender& render, int clientWidth, int clientHeight,
                              Failure* failure)
{
    const int width = clientWidth / 4 * 4;
    // Width 0 would mean "the whole viewport", which is not a multiple of 4.
    if (width <= 0 || clientHeight <= 0)
        return NothingToCapture(failure);
    return Pack(render.CaptureImage(width, clientHeight, failure), failure);
}

PackedBmp CaptureForPrint(COPGLRender& render, int clientWidth, int clientHeight, Failure* failure)
{
    const int width = clientWidth / 4 * 8;
    if (width <= 0 || clientHeight <= 0)
        return NothingToCapture(failure);
    return Pack(render.RenderOffscreen(width, clientHeight * 2, 0.0, failure), failure);
}
