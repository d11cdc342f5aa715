// The size of a printed picture on its page: the picture keeps its aspect ratio and fills the
// page's width or its height, from the page's top-left corner. Pure arithmetic for the view's
// printing and its tests.
#pragma once

struct PictureOnPage {
    int width = 0; // device pixels; both 0 when there is nothing to draw
    int height = 0;
};

// The destination size of a pictureWidth x pictureHeight picture on a pageWidth x pageHeight
// page. When the page is at least as tall for its width as the picture, the picture takes the
// page's width, otherwise its height; the other side is truncated toward zero. A page or a
// picture without a positive width and height gives 0 x 0.
PictureOnPage FitPictureToPage(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight);
