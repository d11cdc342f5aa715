// Where a printed picture goes on its page: the page arithmetic of the printout as a pure
// function, so that it can be checked without a printer.
#pragma once

// The size the picture is stretched to on the page, in the page's device pixels.
struct PictureOnPage {
    int width = 0;
    int height = 0;
};

// Fits a picture of w x h into a page of pageWidth x pageHeight keeping its aspect ratio: it
// takes the full page width when the page is at least as tall for its width as the picture,
// otherwise the full page height; the other side is truncated toward zero. A page or picture
// without area gives 0 x 0.
PictureOnPage FitPictureToPage(int pageWidth, int pageHeight, int w, int h);
