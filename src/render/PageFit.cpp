#include "render/PageFit.h"

PictureOnPage FitPictureToPage(int pageWidth, int pageHeight, int w, int h)
{
    if (pageWidth <= 0 || pageHeight <= 0 || w <= 0 || h <= 0)
        return {};
    const double pictureRatio = static_cast<double>(h) / w;
    // The stretched side never exceeds the page's own, so the products fit an int.
    if (static_cast<double>(pageHeight) / pageWidth >= pictureRatio)
        return {pageWidth, static_cast<int>(pageWidth * pictureRatio)};
    return {static_cast<int>(pageHeight * (static_cast<double>(w) / h)), pageHeight};
}
