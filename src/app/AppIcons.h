// The application icon (main window, About box), the parameter pane's small icon, and the
// bundle a small toolbar image makes for every screen scale.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/icon.h>

wxIcon AppIcon();
wxBitmapBundle PaneIcon();
// A 16-pixel picture (XPM), with a copy of twice its size whose pixels are doubled: on a
// scaled (HiDPI) screen the toolkit picks it instead of blurring the small one.
wxBitmapBundle SmallImageBundle(const char* const* xpm);
