/*
 * Makes the application icon and the small images from XPM pictures compiled into the program,
 * each small one paired with a copy twice its size for scaled screens.
 */
#include "app/AppIcons.h"

#include "../../res/icons/properties_wnd.xpm"
#include "../../res/icons/triglance.xpm"

#include <wx/image.h>

#include <vector>

wxIcon AppIcon()
{
    return wxIcon(triglance_xpm);
}

wxBitmapBundle PaneIcon()
{
    return SmallImageBundle(properties_wnd_xpm);
}

wxBitmapBundle SmallImageBundle(const char* const* xpm)
{
    const wxBitmap small(xpm);
    const wxImage image = small.ConvertToImage();
    // Each pixel becomes four: the edges stay as crisp as drawn.
    const wxBitmap doubled(
        image.Scale(image.GetWidth() * 2, image.GetHeight() * 2, wxIMAGE_QUALITY_NEAREST));
    // The bundle holds both sizes, and the toolkit chooses between them by the screen's scale.
    return wxBitmapBundle::FromBitmaps(small, doubled);
}
