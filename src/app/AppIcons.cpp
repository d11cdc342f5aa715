#include "app/AppIcons.h"

#include "../../res/icons/properties_wnd.xpm"
#include "../../res/icons/triglance.xpm"

wxIcon AppIcon()
{
    return wxIcon(triglance_xpm);
}

wxBitmap PaneIcon()
{
    return wxBitmap(properties_wnd_xpm);
}
