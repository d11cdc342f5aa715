#include "render/PageFit.h"

#include <algorithm>

PictureOnPage FitPictureToPage(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight)
{
    if (pageWidth <= 0 || pageHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    const double pageRatio = static_cast<double>(pageHeight) / pageWidth;
    const double pictureRatio = static_cast<double>(pictureHeight) / pictureWidth;
    PictureOnPage fit;
    // The clamps only absorb rounding: each product is at most the page's other side.
    if (pageRatio >= pictureRatio) {
        fit.width = pageWidth;
        fit.height = static_cast<int>(std::min<double>(pageWidth * pictureRatio, pageHeight));
    } else {
        fit.height = pageHeight;
        fit.width = static_cast<int>(std::min<double>(
            pageHeight * (static_cast<double>(pictureWidth) / pictureHeight), pageWidth));
    }
    return fit;
}
