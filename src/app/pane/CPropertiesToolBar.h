// The small toolbar at the top of the parameter pane: open, copy, BMP output and preview, with
// our own 16 x 16 images and the commands' tooltips and prompts. Its buttons' commands and
// update queries go to its parent, the pane, which asks the active document. Owned by the pane.
#pragma once

#include <wx/toolbar.h>

class CPropertiesToolBar : public wxToolBar
{
  public:
    CPropertiesToolBar(wxWindow* parent, wxWindowID id);
};
