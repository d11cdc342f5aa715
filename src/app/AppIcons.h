// The application icon (main window, About box) and the parameter pane's small icon.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

wxIcon AppIcon();
wxBitmap PaneIcon();
